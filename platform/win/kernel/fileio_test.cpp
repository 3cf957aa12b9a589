/*
 * Tests the file calls against real files in a fresh temporary folder for each test, made by SetUp
 * and emptied by TearDown. Each test opens files through CreateFileA and checks both the results
 * and the last-error codes. The tests cover reads in pieces up to the end, the codes for missing
 * files and folders, refused directories and pipes, the creation dispositions, delete-on-close,
 * handles that cannot be read, and moves of the file pointer.
 */
#include "fileio.h"

#include "filefind.h"

#include "lasterror.h"
#include "winerror.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileIo : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qelfileioXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }

    void TearDown() override
    {
        // Removes each name a test may have made, so that rmdir, which needs an empty folder, can
        // remove the folder.
        for (const char *name : {"data.bin", "new.bin", "gone.bin", "fifo"})
            unlink(Path(name).c_str());
        rmdir(dir_.c_str());
    }

    std::string Path(const char *name) const { return dir_ + "/" + name; }

    // Writes with the C library rather than through the calls under test, so the file exists
    // before CreateFileA sees it.
    void Write(const char *name, const std::string &bytes)
    {
        FILE *file = fopen(Path(name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }

    bool Exists(const char *name) const
    {
        struct stat status;
        return stat(Path(name).c_str(), &status) == 0;
    }

    std::string dir_;
};

TEST_F(FileIo, ReadsAnExistingFileInPiecesUpToItsEnd)
{
    Write("data.bin", "0123456789");
    HANDLE file = CreateFileA(Path("data.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char buffer[16] = {};
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(file, buffer, 4, &read, nullptr));
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    // The first read left the position at 4, so asking for 16 bytes gets only the 6 that are left,
    // and TRUE.
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(read, 6u);
    EXPECT_EQ(std::string(buffer, 6), "456789");
    // At the end a read succeeds with nothing, as on Windows.
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(read, 0u);
    // Set to 7, so the check proves that GetFileSize writes the high word, which is 0 for a
    // 10-byte file.
    DWORD high = 7;
    EXPECT_EQ(GetFileSize(file, &high), 10u);
    EXPECT_EQ(high, 0u);
    EXPECT_TRUE(CloseHandle(file));
}

TEST_F(FileIo, MissingFilesAndFoldersAreToldApart)
{
    // Cleared, so the codes checked below can only come from the calls.
    SetLastError(0);
    EXPECT_EQ(CreateFileA(Path("none.bin").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // The folder "none" is missing, so the parent check in the error mapping gives
    // ERROR_PATH_NOT_FOUND rather than ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(CreateFileA(Path("none/x.bin").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    Write("data.bin", "x");
    // A path that runs through a regular file fails with ENOTDIR, which also maps to
    // ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(CreateFileA(Path("data.bin/x").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

TEST_F(FileIo, DirectoriesAndPipesAreRefusedWithoutWaiting)
{
    EXPECT_EQ(CreateFileA(dir_.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    // A FIFO with no writer would make a blocking open wait; the non-blocking open returns at
    // once, and the type check refuses it.
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    EXPECT_EQ(CreateFileA(Path("fifo").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(FileIo, DispositionsMakeOrRefuseFilesAsOnWindows)
{
    std::string path = Path("new.bin");
    HANDLE made = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(made, INVALID_HANDLE_VALUE);
    CloseHandle(made);
    // A second CREATE_NEW on the file just made hits O_EXCL and reports ERROR_FILE_EXISTS.
    EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    Write("data.bin", "abc");
    // CREATE_ALWAYS on the 3-byte file truncates it, so its size reads 0.
    HANDLE emptied = CreateFileA(Path("data.bin").c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 0, nullptr);
    ASSERT_NE(emptied, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetFileSize(emptied, nullptr), 0u);
    CloseHandle(emptied);
    // 9 is no disposition, so the switch's default refuses it.
    EXPECT_EQ(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, 9, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // A request with no access rights at all is refused as an invalid parameter before any open.
    EXPECT_EQ(CreateFileA(path.c_str(), 0, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
}

TEST_F(FileIo, DeleteOnCloseLeavesNoFileBehindWhileTheHandleStillReads)
{
    Write("gone.bin", "kept while open");
    HANDLE file = CreateFileA(Path("gone.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The name is already gone while the handle is open, yet the read below still gets all 15
    // bytes.
    EXPECT_FALSE(Exists("gone.bin"));
    char buffer[32];
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(file, buffer, sizeof buffer, &read, nullptr));
    EXPECT_EQ(std::string(buffer, read), "kept while open");
    CloseHandle(file);
}

TEST_F(FileIo, HandlesThatAreNoReadableFileAreRefused)
{
    char buffer[4];
    // Starts at 5, so the check shows that ReadFile zeroes it even when the handle is refused.
    DWORD read = 5;
    EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, buffer, 4, &read, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(GetFileSize(nullptr, nullptr), INVALID_FILE_SIZE);
    // Opened for writing only; ReadFile checks the rights stored with the object and refuses it.
    HANDLE writeOnly = CreateFileA(Path("new.bin").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(writeOnly, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(ReadFile(writeOnly, buffer, 4, &read, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(writeOnly);
}

} // namespace

TEST_F(FileIo, SetFilePointerMovesTheNextReadAndRefusesToSeekBeforeTheStart)
{
    Write("data.bin", "0123456789");
    HANDLE file = CreateFileA(Path("data.bin").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    char buffer[4] = {};
    DWORD read = 0;
    ASSERT_TRUE(ReadFile(file, buffer, 4, &read, nullptr));
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_BEGIN), 0u);
    ASSERT_TRUE(ReadFile(file, buffer, 2, &read, nullptr));
    EXPECT_EQ(std::string(buffer, 2), "01");
    // After the rewind and the read of "01" the position is 2, and moving 3 more gives 5.
    EXPECT_EQ(SetFilePointer(file, 3, nullptr, FILE_CURRENT), 5u);
    // Two bytes before the end of the 10-byte file is 8, so a 4-byte read gets only "89".
    EXPECT_EQ(SetFilePointer(file, -2, nullptr, FILE_END), 8u);
    ASSERT_TRUE(ReadFile(file, buffer, 4, &read, nullptr));
    EXPECT_EQ(std::string(buffer, read), "89");
    LONG high = 0;
    // With a high word given, a move to 4 returns 4 and writes 0 as the new position's high word.
    EXPECT_EQ(SetFilePointer(file, 4, &high, FILE_BEGIN), 4u);
    EXPECT_EQ(high, 0);

    SetLastError(0);
    EXPECT_EQ(SetFilePointer(file, -1, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NEGATIVE_SEEK));
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, 7), INVALID_SET_FILE_POINTER);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(CloseHandle(file));
    // The closed handle is no longer found, so the move fails.
    EXPECT_EQ(SetFilePointer(file, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER);
}
