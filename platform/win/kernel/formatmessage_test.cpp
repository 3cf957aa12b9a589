/*
 * Tests FormatMessageA's system texts through both buffer modes and its failures for unknown
 * codes, languages, sources and buffers. It also tests LocalFree on blocks that FormatMessageA
 * allocated. AllocatedText wraps the allocating call and gives the text, or a marker when the call
 * fails.
 */
#include "formatmessage.h"

#include "lasterror.h"
#include "localmemory.h"
#include "winerror.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Primary language neutral with the default sublanguage, 0x400, which the function accepts since
// only the primary part is checked.
const DWORD kNeutralDefault = MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT);

// Size 0 lets the block be sized by the text alone; the block is freed before the copy is
// returned.
std::string AllocatedText(DWORD code, DWORD language = kNeutralDefault)
{
    LPSTR text = nullptr;
    DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, code, language, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    // A length of 0 is the failure value, turned into the marker "<failed>".
    if (length == 0)
        return "<failed>";
    // The copy takes exactly the returned length, so it does not depend on the terminator.
    std::string copy(text, length);
    // LocalFree gives NULL when it frees the block.
    EXPECT_EQ(LocalFree(text), nullptr);
    return copy;
}

TEST(FormatMessage, SystemTextsAreWindowsOwnWithTheirLineEnd)
{
    EXPECT_EQ(AllocatedText(ERROR_FILE_NOT_FOUND), "The system cannot find the file specified.\r\n");
    EXPECT_EQ(AllocatedText(ERROR_SUCCESS), "The operation completed successfully.\r\n");
    EXPECT_EQ(AllocatedText(ERROR_INVALID_WINDOW_HANDLE), "Invalid window handle.\r\n");
    // Language 0 is neutral and finds the text as well.
    EXPECT_EQ(AllocatedText(WAIT_TIMEOUT, 0), "The wait operation timed out.\r\n");
    EXPECT_EQ(AllocatedText(ERROR_ACCESS_DENIED, MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT)), "Access is denied.\r\n");
}

TEST(FormatMessage, EveryCodeTheLayerSetsHasAText)
{
    // Codes this layer sets, each of which must have a table entry.
    for (DWORD code : {ERROR_PATH_NOT_FOUND, ERROR_INVALID_HANDLE, ERROR_NOT_ENOUGH_MEMORY, ERROR_OUTOFMEMORY,
                       ERROR_NO_MORE_FILES, ERROR_SHARING_VIOLATION, ERROR_NOT_SUPPORTED, ERROR_FILE_EXISTS,
                       ERROR_INVALID_PARAMETER, ERROR_INSUFFICIENT_BUFFER, ERROR_MOD_NOT_FOUND,
                       ERROR_ALREADY_EXISTS, ERROR_MORE_DATA, ERROR_NO_MORE_ITEMS, ERROR_INVALID_FLAGS,
                       ERROR_BADKEY, ERROR_CANTOPEN, ERROR_CANTREAD, ERROR_CANTWRITE, ERROR_KEY_DELETED,
                       ERROR_TLW_WITH_WSCHILD, ERROR_CANNOT_FIND_WND_CLASS, ERROR_CLASS_ALREADY_EXISTS,
                       ERROR_RESOURCE_DATA_NOT_FOUND, ERROR_RESOURCE_TYPE_NOT_FOUND, ERROR_RESOURCE_NAME_NOT_FOUND,
                       ERROR_RESOURCE_LANG_NOT_FOUND, ERROR_NOT_ENOUGH_QUOTA}) {
        std::string text = AllocatedText(code);
        // More than two characters means more than a bare line end; "<failed>" does not end in
        // "\r\n", so a failed lookup also fails the next check.
        EXPECT_GT(text.size(), 2u) << code;
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << code;
    }
}

TEST(FormatMessage, CallersBufferTakesTheTextOrTheCallFails)
{
    char buffer[64];
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, buffer,
                                  sizeof buffer, nullptr);
    // 17 characters of "Access is denied." and 2 of the line end.
    EXPECT_EQ(length, 19u);
    EXPECT_STREQ(buffer, "Access is denied.\r\n");

    // Room for the 19 characters but not for the terminator.
    char small[19];
    SetLastError(0);
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_ACCESS_DENIED, 0, small, sizeof small,
                             nullptr),
              0u)
        << "no room for the terminator";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(FormatMessage, UnknownCodesLanguagesAndSourcesFail)
{
    char buffer[256];
    SetLastError(0);
    // A code the test expects to be absent from the table.
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0xFFFF, 0, buffer, sizeof buffer, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
    // A primary language other than neutral or English.
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_SUCCESS, MAKELANGID(0x07, SUBLANG_DEFAULT),
                             buffer, sizeof buffer, nullptr),
              0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_LANG_NOT_FOUND));
    // FROM_STRING is outside the offered flags and fails before the buffer or language are looked
    // at.
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_STRING, "text", 0, 0, buffer, sizeof buffer, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    // A NULL buffer fails even though the code and language are good.
    EXPECT_EQ(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_SUCCESS, 0, nullptr, 0, nullptr), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// LocalFree returns NULL when it frees a block and gives its argument back when it refuses one.
TEST(LocalMemory, OnlyLiveBlocksAreFreed)
{
    LPSTR text = nullptr;
    ASSERT_NE(FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_SUCCESS, 0,
                             reinterpret_cast<LPSTR>(&text), 0, nullptr),
              0u);
    EXPECT_EQ(LocalFree(text), nullptr);
    SetLastError(0);
    // A block already freed is refused with ERROR_INVALID_HANDLE.
    EXPECT_EQ(LocalFree(text), text) << "a second free is refused";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    char own[4];
    // Memory that AllocateLocal did not give out is refused too; the error code is not checked
    // here.
    EXPECT_EQ(LocalFree(own), own);
    // NULL is not treated as a failure.
    EXPECT_EQ(LocalFree(nullptr), nullptr);
}

} // namespace
