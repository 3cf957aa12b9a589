/*
 * Tests the file operations against a fresh temporary directory that each test gets in SetUp and
 * that TearDown empties and removes. Write and Read go through stdio, apart from the code under
 * test, so the checks see what the file system actually holds. Each test drives one function
 * through its success path and its Win32 error codes, read back with GetLastError.
 */
#include "fileops.h"

#include "filefind.h"
#include "lasterror.h"
#include "winerror.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileOps : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so afterwards the array holds the new
        // directory's name.
        char pattern[] = "/tmp/qelfileopsXXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }

    void TearDown() override
    {
        // Only the names the tests use are removed; unlink and rmdir of a name a test did not make
        // simply fail, and their results are ignored.
        for (const char *name : {"a.bin", "b.bin", "ro.bin", "w*?.bin"})
            unlink(Path(name).c_str());
        // The deeper directory goes before its parent, since rmdir removes only empty directories,
        // and dir_ goes last for the same reason.
        for (const char *name : {"sub/deeper", "sub"})
            rmdir(Path(name).c_str());
        rmdir(dir_.c_str());
    }

    std::string Path(const char *name) const { return dir_ + "/" + name; }

    void Write(const char *name, const std::string &bytes)
    {
        FILE *file = fopen(Path(name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }

    std::string Read(const char *name) const
    {
        std::string bytes;
        FILE *file = fopen(Path(name).c_str(), "rb");
        if (file == nullptr)
            return "<none>";
        int c;
        while ((c = fgetc(file)) != EOF)
            bytes += static_cast<char>(c);
        fclose(file);
        return bytes;
    }

    std::string dir_;
};

TEST_F(FileOps, CopyKeepsContentsAndLastWriteTime)
{
    // 200000 bytes is more than CopyContents' 64K buffer, so the copy needs several read and write
    // rounds.
    Write("a.bin", std::string(200000, 'q'));
    // The first entry is the access time, the second the modification time, here with 500
    // nanoseconds.
    struct timespec times[2] = {{1000000000, 0}, {1000000000, 500}};
    ASSERT_EQ(utimensat(AT_FDCWD, Path("a.bin").c_str(), times, 0), 0);
    // An existing target with other contents, which the copy with failIfExists FALSE must replace.
    Write("b.bin", "old");
    ASSERT_TRUE(CopyFileA(Path("a.bin").c_str(), Path("b.bin").c_str(), FALSE));
    EXPECT_EQ(Read("b.bin"), std::string(200000, 'q'));
    struct stat status;
    ASSERT_EQ(stat(Path("b.bin").c_str(), &status), 0);
    // Only whole seconds are compared.
    EXPECT_EQ(status.st_mtim.tv_sec, 1000000000);
}

TEST_F(FileOps, CopyRefusesToReplaceWhenAskedAndNeverEmptiesItsSource)
{
    Write("a.bin", "source");
    Write("b.bin", "target");
    // With failIfExists TRUE the existing target makes the call fail and keeps its contents.
    EXPECT_FALSE(CopyFileA(Path("a.bin").c_str(), Path("b.bin").c_str(), TRUE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_EXISTS));
    EXPECT_EQ(Read("b.bin"), "target");
    // Copying a file onto itself is refused before the target is opened with truncation, so the
    // source still reads "source".
    EXPECT_FALSE(CopyFileA(Path("a.bin").c_str(), Path("a.bin").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(Read("a.bin"), "source");
    EXPECT_FALSE(CopyFileA(Path("none").c_str(), Path("b.bin").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // A directory as source fails the regular-file check.
    EXPECT_FALSE(CopyFileA(dir_.c_str(), Path("b.bin").c_str(), FALSE));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

TEST_F(FileOps, DeleteRemovesFilesOnly)
{
    Write("a.bin", "x");
    EXPECT_TRUE(DeleteFileA(Path("a.bin").c_str()));
    EXPECT_EQ(Read("a.bin"), "<none>");
    // A second delete of the same name finds nothing.
    EXPECT_FALSE(DeleteFileA(Path("a.bin").c_str()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // unlink refuses a directory; the error code is not checked here.
    EXPECT_FALSE(DeleteFileA(dir_.c_str()));
}

TEST_F(FileOps, CreateDirectoryMakesOneLevel)
{
    // The parent "sub" does not exist yet, so this fails with ERROR_PATH_NOT_FOUND.
    EXPECT_FALSE(CreateDirectoryA(Path("sub/deeper").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_TRUE(CreateDirectoryA(Path("sub").c_str(), nullptr));
    EXPECT_TRUE(CreateDirectoryA(Path("sub/deeper").c_str(), nullptr));
    // A name already taken by a directory gives ERROR_ALREADY_EXISTS.
    EXPECT_FALSE(CreateDirectoryA(Path("sub").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ALREADY_EXISTS));
}

TEST_F(FileOps, AttributesTellDirectoriesAndReadOnlyFiles)
{
    Write("a.bin", "x");
    Write("ro.bin", "x");
    // 0444 clears the owner's write bit, which is what READONLY is read from.
    chmod(Path("ro.bin").c_str(), 0444);
    EXPECT_EQ(GetFileAttributesA(dir_.c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(GetFileAttributesA(Path("a.bin").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesA(Path("ro.bin").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
    // A missing entry in an existing folder is ERROR_FILE_NOT_FOUND, while a missing folder on the
    // way below is ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(GetFileAttributesA(Path("none").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(GetFileAttributesA(Path("none/x").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
}

// The load commands tell an unchanged program file by its own last-write time, and names
// may hold the characters that a search takes as wildcards.
TEST_F(FileOps, ExtendedAttributesGiveTheEntrysOwnTimesAndSize)
{
    // '*' and '?' are ordinary characters in a Linux file name, so this file holds them literally.
    Write("w*?.bin", "12345");
    Write("a.bin", "x");
    // Modification time 1500000000 seconds and 250 nanoseconds.
    struct timespec times[2] = {{1000000000, 0}, {1500000000, 250}};
    ASSERT_EQ(utimensat(AT_FDCWD, Path("w*?.bin").c_str(), times, 0), 0);
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExA(Path("w*?.bin").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    uint64_t written = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                       data.ftLastWriteTime.dwLowDateTime;
    // FILETIME counts 100-nanosecond ticks from 1601, 11644473600 seconds before the Unix epoch;
    // 250 nanoseconds truncate to 2 ticks.
    EXPECT_EQ(written, (1500000000ull + 11644473600ull) * 10000000ull + 2u);
    WIN32_FIND_DATAA found;
    // Here the same text is a search pattern, and it matches the file; the found entry must carry
    // the same last-write time as GetFileAttributesExA gives.
    HANDLE search = FindFirstFileA(Path("w*?.bin").c_str(), &found);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    EXPECT_EQ(found.ftLastWriteTime.dwLowDateTime, data.ftLastWriteTime.dwLowDateTime);
    FindClose(search);

    ASSERT_TRUE(GetFileAttributesExA(dir_.c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(data.dwFileAttributes, static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY));
    EXPECT_EQ(data.nFileSizeLow, 0u);
    // No entry is literally named "w*", so the call fails even though a search with that pattern
    // would match.
    EXPECT_FALSE(GetFileAttributesExA(Path("w*").c_str(), GetFileExInfoStandard, &data));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // A NULL buffer is refused with ERROR_INVALID_PARAMETER.
    EXPECT_FALSE(GetFileAttributesExA(Path("a.bin").c_str(), GetFileExInfoStandard, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

} // namespace
