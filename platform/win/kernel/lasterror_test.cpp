/*
 * Checks that the last error keeps what was set and is separate for each thread.
 */
#include "lasterror.h"

#include <gtest/gtest.h>
#include <thread>

TEST(LastError, KeepsTheCodeThatWasSet)
{
    SetLastError(1234);
    EXPECT_EQ(GetLastError(), 1234u);
    SetLastError(0);
    EXPECT_EQ(GetLastError(), 0u);
}

TEST(LastError, IsKeptPerThread)
{
    SetLastError(5);
    DWORD seenByOther = 99;
    std::thread other([&] {
        seenByOther = GetLastError();
        SetLastError(7);
    });
    other.join();
    // A new thread starts with 0, and its own 7 never reaches this thread's 5.
    EXPECT_EQ(seenByOther, 0u);
    EXPECT_EQ(GetLastError(), 5u);
}
