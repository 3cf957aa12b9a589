/*
 * Checks CFolderBrowseDlg against a scripted user who answers the dialog and records the title and
 * owner it was shown with.
 */
#include "folderbrowse.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The host's answer in the user's place, with what the dialog showed.
struct ScriptedUser {
    const char *answer = nullptr;
    std::string title;
    HWND owner = nullptr;
};

// The handler's answer stands for the user's choice; a NULL answer, the default, makes DoModal
// give NULL as a cancel does.
LPCSTR Answer(void *context, const BROWSEINFOA *info)
{
    auto *user = static_cast<ScriptedUser *>(context);
    user->title = info->lpszTitle;
    user->owner = info->hwndOwner;
    return user->answer;
}

class FolderBrowseDlgTest : public ::testing::Test {
protected:
    void SetUp() override { QelSetFolderBrowseHandler(Answer, &user_); }
    // Removing the handler keeps it, and its pointer into this fixture, from outliving the test.
    void TearDown() override { QelSetFolderBrowseHandler(nullptr, nullptr); }

    ScriptedUser user_;
};

TEST_F(FolderBrowseDlgTest, GivesTheChosenFolderAndShowsTheTitle)
{
    user_.answer = "/var/qel/databases";
    CFolderBrowseDlg dialog("Select database directory", reinterpret_cast<HWND>(3));
    EXPECT_STREQ(dialog.DoModal(), "/var/qel/databases");
    EXPECT_EQ(user_.title, "Select database directory");
    EXPECT_EQ(user_.owner, reinterpret_cast<HWND>(3));
}

TEST_F(FolderBrowseDlgTest, CancelOrAnItemWithoutPathGivesNull)
{
    CFolderBrowseDlg dialog("Select", nullptr);
    EXPECT_EQ(dialog.DoModal(), nullptr);
    // An empty answer stands for an item that has no path.
    user_.answer = "";
    EXPECT_EQ(dialog.DoModal(), nullptr);
}

} // namespace
