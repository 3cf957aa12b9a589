/*
 * Checks GetPrimeAtLeast at small requests, where 3 is the floor, and near the 32-bit limit.
 */
#include "primesize.h"

#include <gtest/gtest.h>

namespace {

TEST(PrimeSize, GivesTheFirstOddPrimeNotBelowTheRequest)
{
    EXPECT_EQ(GetPrimeAtLeast(0), 3u);
    EXPECT_EQ(GetPrimeAtLeast(2), 3u);
    EXPECT_EQ(GetPrimeAtLeast(3), 3u);
    EXPECT_EQ(GetPrimeAtLeast(4), 5u);
    EXPECT_EQ(GetPrimeAtLeast(9), 11u);
    EXPECT_EQ(GetPrimeAtLeast(131), 131u);
    EXPECT_EQ(GetPrimeAtLeast(132), 137u);
}

TEST(PrimeSize, HugeRequestsNeitherOverflowNorExhaustMemory)
{
    // 2147483648 is 2^31 and even, so the search starts at 2147483649 and steps by two.
    EXPECT_EQ(GetPrimeAtLeast(2147483648u), 2147483659u);
    EXPECT_EQ(GetPrimeAtLeast(4294967291u), 4294967291u);
    EXPECT_EQ(GetPrimeAtLeast(0xFFFFFFFFu), 4294967291u);
}

} // namespace
