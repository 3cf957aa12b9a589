/*
 * Tests the read-only file mapping calls on a temporary file, which each test fills and opens for
 * reading through OpenWith. The tests check that a view is a snapshot that outlives the file and
 * mapping handles and survives truncation of the file. They also check that memory reused from a
 * released view holds only the new file's bytes, and that empty files, oversized or writable
 * requests, named mappings and wrong handles are refused.
 */
#include "filemapping.h"

#include "fileio.h"
#include "lasterror.h"
#include "winerror.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

class FileMapping : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qelmapXXXXXX";
        // Only the unique name is kept; the descriptor is closed, and OpenWith reopens the file by
        // name.
        int descriptor = mkstemp(pattern);
        ASSERT_GE(descriptor, 0);
        close(descriptor);
        path_ = pattern;
    }

    void TearDown() override { unlink(path_.c_str()); }

    HANDLE OpenWith(const std::string &bytes)
    {
        FILE *file = fopen(path_.c_str(), "wb");
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
        // Rewrites the file with `bytes` and returns CreateFileA's read handle for it.
        return CreateFileA(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    }

    std::string path_;
};

TEST_F(FileMapping, AViewHoldsTheWholeFileAndOutlivesBothHandles)
{
    HANDLE file = OpenWith("program bytes");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY | SEC_COMMIT, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    const char *view = static_cast<const char *>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    // Both handles are closed before the view is read, since the view's memory was filled with a
    // copy of the bytes.
    CloseHandle(mapping);
    CloseHandle(file);
    EXPECT_EQ(std::string(view, 13), "program bytes");
    EXPECT_TRUE(UnmapViewOfFile(view));
    // The address is no live view any more, so releasing it again fails.
    EXPECT_FALSE(UnmapViewOfFile(view));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(FileMapping, AFileShortenedAfterMappingIsStillReadSafely)
{
    std::string bytes(100000, 'x');
    HANDLE file = OpenWith(bytes);
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    const char *view = static_cast<const char *>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(truncate(path_.c_str(), 0), 0);
    // The view was read from the file when it was made, so its last byte stays readable after the
    // file is cut to 0 bytes.
    EXPECT_EQ(view[99999], 'x');
    UnmapViewOfFile(view);
    CloseHandle(mapping);
    CloseHandle(file);
}

TEST_F(FileMapping, AViewMappedAfterAnotherWasLetGoHoldsItsOwnFileOnly)
{
    auto map = [this](const std::string &bytes) {
        HANDLE file = OpenWith(bytes);
        HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
        const char *view = static_cast<const char *>(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0));
        CloseHandle(mapping);
        CloseHandle(file);
        return view;
    };
    const char *first = map(std::string(100000, 'a'));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(UnmapViewOfFile(first));
    // Of about the same size, as a reloaded program is: the memory may be the same, the
    // bytes are the new file's, and nothing of the old one lies past its end.
    const char *second = map(std::string(95000, 'b'));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(std::string(second, 95000), std::string(95000, 'b'));
    // With 100000 bytes kept and 95000 asked for, the 5000 extra bytes are within an eighth of
    // 95000 (11875), so the released memory can be reused, and MapViewOfFile's memset zeroes the
    // 5000 bytes past the new view's end.
    if (second == first) {
        EXPECT_EQ(std::string(second + 95000, 5000), std::string(5000, '\0'));
    }
    const char *third = map(std::string(97000, 'c')); // while the second is still mapped
    ASSERT_NE(third, nullptr);
    // The second view took the kept memory, so nothing is kept and the third view gets fresh
    // memory at another address.
    EXPECT_NE(third, second);
    EXPECT_EQ(std::string(second, 95000), std::string(95000, 'b'));
    EXPECT_EQ(std::string(third, 97000), std::string(97000, 'c'));
    EXPECT_TRUE(UnmapViewOfFile(second));
    EXPECT_FALSE(UnmapViewOfFile(second));
    EXPECT_TRUE(UnmapViewOfFile(third));
}

TEST_F(FileMapping, AnEmptyFileCannotBeMapped)
{
    HANDLE file = OpenWith("");
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_INVALID));
    CloseHandle(file);
}

TEST_F(FileMapping, RequestsBeyondTheFileOrForWritingAreRefused)
{
    HANDLE file = OpenWith("1234");
    // A 5-byte maximum is larger than the 4-byte file.
    EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 5, nullptr), nullptr);
    EXPECT_EQ(CreateFileMappingA(file, nullptr, 0x04 /* PAGE_READWRITE */, 0, 0, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, "named"), nullptr);
    HANDLE mapping = CreateFileMappingA(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    ASSERT_NE(mapping, nullptr);
    // 5 bytes from offset 0 run past the mapping's 4 bytes.
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 5), nullptr);
    // An offset of 65536 lies beyond the 4-byte mapping.
    EXPECT_EQ(MapViewOfFile(mapping, FILE_MAP_READ, 0, 65536, 0), nullptr);
    EXPECT_EQ(MapViewOfFile(mapping, 0x0002 /* FILE_MAP_WRITE */, 0, 0, 0), nullptr);
    // A file handle is not a mapping object, so the lookup fails with ERROR_INVALID_HANDLE.
    EXPECT_EQ(MapViewOfFile(file, FILE_MAP_READ, 0, 0, 0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    CloseHandle(mapping);
    CloseHandle(file);
}

} // namespace
