/*
 * Tests the host-answered open-file dialog by playing the user with a scripted handler that
 * records each request and answers it. SetUp installs the handler for every test and TearDown
 * removes it, so a test that removes it midway must install it again before it relies on it. Each
 * test builds a request with the fixture's Dialog, scripts the answers, calls GetOpenFileNameA and
 * then checks lpstrFile, the two offsets, nFilterIndex and what the handler saw.
 */
#include "filedialog.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Plays the user: answers with `answer` (null: cancels), or with the next of `answers`
// while there are any, and keeps what the dialog showed.
struct ScriptedUser {
    // Used once `answers` is empty; null cancels the dialog.
    const char *answer = nullptr;
    // Consumed front first, one per dialog shown, so a refused name followed by another answer
    // scripts the dialog asking again.
    std::vector<const char *> answers;
    // Passed to QelSelectFileFilter while the handler answers, which is the only layer function a
    // handler may call.
    DWORD picked = 0; // the filter picked, when not 0
    std::string title;
    std::string initialFile;
    std::string filter; // with its NULs as '|'
    DWORD flags = 0;
    int dialogs = 0;
};

// Records the request, then answers. The literals it returns outlive the call, and the dialog
// copies the text before it returns in any case.
LPCSTR Answer(void *context, const OPENFILENAMEA *dialog)
{
    auto *user = static_cast<ScriptedUser *>(context);
    user->title = dialog->lpstrTitle != nullptr ? dialog->lpstrTitle : "";
    user->initialFile = dialog->lpstrFile;
    user->filter.clear();
    // Walks the filter list: each part ends in its own NUL, and the empty part after the last one
    // stops the loop. The fixture's list gives four parts and "ELF files (*.elf)|*.elf|All files
    // (*.*)|*.*|".
    for (LPCSTR part = dialog->lpstrFilter; part != nullptr && *part != '\0'; part += strlen(part) + 1)
        user->filter += std::string(part) + "|";
    user->flags = dialog->Flags;
    ++user->dialogs;
    if (user->picked != 0)
        QelSelectFileFilter(user->picked);
    // A scripted queue wins over `answer`; once it runs out, every later dialog gets `answer`.
    if (!user->answers.empty()) {
        const char *next = user->answers.front();
        user->answers.erase(user->answers.begin());
        return next;
    }
    return user->answer;
}

class FileDialogTest : public ::testing::Test {
protected:
    void SetUp() override { QelSetFileDialogHandler(Answer, &user_); }
    void TearDown() override { QelSetFileDialogHandler(nullptr, nullptr); }

    // Builds a request with nFilterIndex 0, no initial folder and no default extension. `size`
    // becomes nMaxFile, which may be smaller than the array in order to provoke
    // FNERR_BUFFERTOOSMALL.
    OPENFILENAMEA Dialog(char *file, DWORD size)
    {
        OPENFILENAMEA ofn{};
        ofn.lStructSize = sizeof ofn;
        // The literal's own terminating NUL follows the last explicit one and gives the list its
        // closing empty part.
        ofn.lpstrFilter = "ELF files (*.elf)\0*.elf\0All files (*.*)\0*.*\0";
        ofn.lpstrFile = file;
        ofn.nMaxFile = size;
        ofn.lpstrTitle = "Open corresponding ELF file";
        ofn.Flags = OFN_HIDEREADONLY | OFN_EXPLORER;
        return ofn;
    }

    ScriptedUser user_;
};

TEST_F(FileDialogTest, TheHostSeesTheRequestAndItsAnswerIsTheChosenFile)
{
    user_.answer = "/home/user/app.v2/prog.elf";
    char file[64] = "prog.elf";
    OPENFILENAMEA ofn = Dialog(file, sizeof file);
    // The symbol engine shows the dialog from its worker thread.
    BOOL chosen = FALSE;
    // join() finishes the worker before `chosen` and `user_` are read, so the handler's writes are
    // seen.
    std::thread([&] { chosen = GetOpenFileNameA(&ofn); }).join();
    ASSERT_TRUE(chosen);
    EXPECT_EQ(user_.title, "Open corresponding ELF file");
    EXPECT_EQ(user_.initialFile, "prog.elf");
    EXPECT_EQ(user_.filter, "ELF files (*.elf)|*.elf|All files (*.*)|*.*|");
    EXPECT_EQ(user_.flags, static_cast<DWORD>(OFN_HIDEREADONLY | OFN_EXPLORER));
    EXPECT_STREQ(file, "/home/user/app.v2/prog.elf");
    // "/home/user/app.v2/" is 18 characters, so the name starts at 18. The '.' in "app.v2" lies in
    // the folder, so the extension starts after the name's own '.'.
    EXPECT_STREQ(file + ofn.nFileOffset, "prog.elf");
    EXPECT_STREQ(file + ofn.nFileExtension, "elf");
}

TEST_F(FileDialogTest, TheExtensionIsLookedForInTheFileNameOnly)
{
    char file[64] = "";
    OPENFILENAMEA ofn = Dialog(file, sizeof file);
    user_.answer = "/opt/v1.2/prog";
    ASSERT_TRUE(GetOpenFileName(&ofn));
    // "/opt/v1.2/" is 10 characters. "prog" has no '.', so nFileExtension points at the NUL, 14,
    // even though the folder has one.
    EXPECT_EQ(ofn.nFileOffset, 10);
    EXPECT_EQ(ofn.nFileExtension, strlen(file));
    user_.answer = "/opt/prog.";
    ASSERT_TRUE(GetOpenFileName(&ofn));
    // A name that ends in '.' gives nFileExtension 0 and not the NUL's offset.
    EXPECT_EQ(ofn.nFileOffset, 5);
    EXPECT_EQ(ofn.nFileExtension, 0);
}

TEST_F(FileDialogTest, APathThatDoesNotFitTheBufferFails)
{
    user_.answer = "/tmp/prog.elf"; // 13 characters and the NUL
    char file[14] = "old";
    // nMaxFile 13 leaves no room for the 13 characters plus the NUL, so the call fails and "old"
    // stays. Raising it to 14 fits exactly.
    OPENFILENAMEA ofn = Dialog(file, 13);
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    EXPECT_STREQ(file, "old");
    ofn.nMaxFile = 14;
    EXPECT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_STREQ(file, "/tmp/prog.elf");
}

TEST_F(FileDialogTest, CancellingOrNoHostGivesNoFile)
{
    char file[64] = "prog.elf";
    OPENFILENAMEA ofn = Dialog(file, sizeof file);
    // No answer cancels, and the "" that follows cancels too, yet both reached the handler, which
    // makes the two dialogs counted below.
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    user_.answer = "";
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(user_.dialogs, 2);
    EXPECT_STREQ(file, "prog.elf");

    // With no handler the dialog is cancelled without being shown, so `dialogs` does not grow.
    QelSetFileDialogHandler(nullptr, nullptr);
    EXPECT_FALSE(GetOpenFileNameA(&ofn));

    // A request without a buffer for the answer is not shown.
    QelSetFileDialogHandler(Answer, &user_);
    user_.answer = "/tmp/prog.elf";
    // A null lpstrFile and a null request are refused before any handler runs, which is why the
    // count is still 2. The error is that of the last call.
    ofn.lpstrFile = nullptr;
    EXPECT_FALSE(GetOpenFileNameA(&ofn));
    EXPECT_FALSE(GetOpenFileNameA(nullptr));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_INITIALIZATION));
    EXPECT_EQ(user_.dialogs, 2);
}

TEST_F(FileDialogTest, ANameIsTakenAsTypedInTheInitialFolderWithTheDefaultExtension)
{
    struct Case {
        const char *answer;
        const char *defaultExtension;
        const char *chosen;
    };
    // Relative answers are taken in /work/bin. "sub/../prog.hex" keeps its own extension. "prog."
    // ends in '.' and gets none. An absolute name with no default is kept as it is. An empty
    // default adds nothing to "../prog".
    const Case cases[] = {
        {"prog", "elf", "/work/bin/prog.elf"},
        {"sub/../prog.hex", "elf", "/work/bin/prog.hex"},
        {"prog.", "elf", "/work/bin/prog."},
        {"/abs/prog", nullptr, "/abs/prog"},
        {"../prog", "", "/work/prog"},
    };
    for (const Case &each : cases) {
        char file[64] = "";
        OPENFILENAMEA ofn = Dialog(file, sizeof file);
        ofn.lpstrInitialDir = "/work/bin";
        ofn.lpstrDefExt = each.defaultExtension;
        user_.answer = each.answer;
        ASSERT_TRUE(GetOpenFileNameA(&ofn)) << each.answer;
        EXPECT_STREQ(file, each.chosen) << each.answer;
        // nFilterIndex 0 on the way in comes back as 1.
        EXPECT_EQ(ofn.nFilterIndex, 1u) << "the first filter, as none was picked";
    }
}

TEST_F(FileDialogTest, AMissingFileOrFolderIsAskedForAgainAndTheFilterPickedIsReported)
{
    // mkdtemp gives a fresh folder, and there.elf is made in it so that OFN_FILEMUSTEXIST has a
    // file to find.
    char folder[] = "/tmp/qelfiledialogXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string existing = std::string(folder) + "/there.elf";
    FILE *made = fopen(existing.c_str(), "w");
    ASSERT_NE(made, nullptr);
    fclose(made);

    char file[128] = "";
    OPENFILENAMEA ofn = Dialog(file, sizeof file);
    ofn.lpstrInitialDir = folder;
    ofn.nFilterIndex = 2;
    ofn.Flags |= OFN_FILEMUSTEXIST;
    // "missing.elf" does not exist and the folder is not a file, so both are refused and the
    // dialog asks a third time.
    user_.answers = {"missing.elf", folder, "there.elf"};
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(user_.dialogs, 3) << "a missing file and a folder were refused";
    EXPECT_EQ(file, existing);
    EXPECT_EQ(ofn.nFilterIndex, 2u) << "kept, as none was picked";

    // Refusing the same name twice counts as a cancel, which fails with error 0.
    user_.answers = {"missing.elf", "missing.elf"};
    EXPECT_FALSE(GetOpenFileNameA(&ofn)) << "the user insists on a name the dialog refuses";
    EXPECT_EQ(CommDlgExtendedError(), 0u);

    ofn.Flags = OFN_PATHMUSTEXIST;
    // "nofolder" does not exist, so the first name is refused. The fallback "new.elf" is accepted
    // although the file does not exist, because only its folder must exist.
    user_.answers = {"nofolder/new.elf"};
    user_.answer = "new.elf";
    user_.picked = 2;
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(file, std::string(folder) + "/new.elf") << "a new file in a folder that exists";
    EXPECT_EQ(ofn.nFilterIndex, 2u);
    // Filter 3 is beyond the two-entry list, so the pick is ignored and the index stays 2.
    user_.picked = 3;
    ASSERT_TRUE(GetOpenFileNameA(&ofn));
    EXPECT_EQ(ofn.nFilterIndex, 2u) << "the list has two filters";

    // Removes the file before the folder, since rmdir needs an empty folder.
    remove(existing.c_str());
    rmdir(folder);
}

} // namespace
