/*
 * Checks the case-blind comparisons: letters of either case compare equal, '_' sorts before
 * letters once they are folded to lower case, bytes above 0x7F are neither folded nor treated as
 * signed, and _strnicmp looks at no more than count bytes.
 */
#include "crtstring.h"

#include <gtest/gtest.h>

TEST(CaseBlindCompare, AsciiLettersCompareBlindToCase)
{
    EXPECT_EQ(_stricmp("Hello", "hELLO"), 0);
    EXPECT_LT(_stricmp("apple", "Banana"), 0);
    EXPECT_GT(_stricmp("b", "A"), 0);
    EXPECT_LT(_stricmp("ab", "abc"), 0);
}

TEST(CaseBlindCompare, LettersAreFoldedToLowerCaseBeforeComparing)
{
    // '_' lies between 'Z' and 'a': folding to lower case puts it before the letters.
    EXPECT_LT(_stricmp("_", "A"), 0);
    EXPECT_LT(_stricmp("_", "a"), 0);
}

TEST(CaseBlindCompare, OnlyAsciiIsFolded)
{
    EXPECT_NE(_stricmp("\xC9", "\xE9"), 0);
    // As an unsigned byte 0xE9 is 233, above 'z' at 122; read as a signed char it would be
    // negative and compare below.
    EXPECT_GT(_stricmp("\xE9", "z"), 0) << "bytes compare unsigned";
}

TEST(CaseBlindCompare, LimitedCompareStopsAtTheCount)
{
    EXPECT_EQ(_strnicmp("TrueWord", "trueword and more", 8), 0);
    // The ninth pair is the first string's terminator against a space in the second, so the
    // strings differ there.
    EXPECT_NE(_strnicmp("TrueWord", "trueword and more", 9), 0);
    EXPECT_EQ(_strnicmp("abc", "ABC", 32), 0);
    EXPECT_EQ(_strnicmp("x", "y", 0), 0);
}
