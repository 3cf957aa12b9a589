/*
 * Checks that names share one number in the registered range whatever their case, that a number is
 * the same on every thread, and that missing, empty and overlong names are refused.
 */
#include "registeredmessages.h"

#include "lasterror.h"
#include "winerror.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>

TEST(RegisteredMessages, SameNameGivesTheSameNumberBlindToCase)
{
    UINT number = RegisterWindowMessageA("QELSYMBOLREQUEST");
    EXPECT_GE(number, 0xC000u);
    EXPECT_LE(number, 0xFFFFu);
    EXPECT_EQ(RegisterWindowMessageA("QELSYMBOLREQUEST"), number);
    EXPECT_EQ(RegisterWindowMessageA("QelSymbolRequest"), number);
    EXPECT_NE(RegisterWindowMessageA("QELSYMBOLREQUEST2"), number);
}

TEST(RegisteredMessages, NumbersAreProcessWide)
{
    UINT mine = RegisterWindowMessageA("QelRegisteredAcrossThreads");
    UINT theirs = 0;
    // A second thread using a differently cased name must reach the same process-wide map and get
    // the same number.
    std::thread([&] { theirs = RegisterWindowMessageA("qelregisteredacrossthreads"); }).join();
    EXPECT_EQ(theirs, mine);
}

TEST(RegisteredMessages, MissingEmptyAndOverlongNamesAreRefused)
{
    SetLastError(0);
    EXPECT_EQ(RegisterWindowMessageA(nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(RegisterWindowMessageA(""), 0u);
    // 256 characters is one past the limit and is refused, while 255 on the next line is accepted.
    EXPECT_EQ(RegisterWindowMessageA(std::string(256, 'x').c_str()), 0u);
    EXPECT_NE(RegisterWindowMessageA(std::string(255, 'x').c_str()), 0u);
}
