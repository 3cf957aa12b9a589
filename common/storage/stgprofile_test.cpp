/*
 * Tests the storage profile against in-memory storages and a file from the StorageWrapperTest
 * fixture: the layout of sections and entries, round trips, defaults for missing or short values,
 * deletion, binary blocks, and how the root is attached, detached and opened inside another
 * storage.
 */
#include "stgprofile.h"

#include "testing/stgwrappertesting.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

using Profile::CStgProfile;

using StorageProfiles = StorageWrapperTest;

TEST_F(StorageProfiles, SectionsAreSubStoragesAndEntriesStreams)
{
    IStorage *root = NewMemoryStorage();
    {
        CStgProfile profile(root);
        EXPECT_TRUE(profile.WriteString("Compiler", "Main", "main"));
        EXPECT_TRUE(profile.WriteDWORD("Compiler", "Level", 2, Profile::PROFILE_STYLE_DECIMAL));
        EXPECT_TRUE(profile.WriteString(nullptr, "Top", "x"));
        EXPECT_TRUE(profile.WriteBinary("", "Block", "\x01\x02", 2));
    }
    // Both the NULL and the empty section put their entries straight into the root, beside the one
    // sub-storage made for "Compiler".
    EXPECT_EQ(ElementNames(root), (std::vector<std::u16string>{u"Top", u"Block", u"dCompiler"}));
    IStorage *section = nullptr;
    ASSERT_EQ(root->OpenStorage(u"Compiler", nullptr, kStgOpenRW, nullptr, 0, &section), S_OK);
    // "main" is four UTF-16 characters plus a zero character: 5 × 2 = 10 bytes.
    EXPECT_EQ(ReadStream(section, u"Main"), std::string("m\0a\0i\0n\0\0\0", 10));
    // The decimal style leaves no trace: 2 is stored as its four little-endian bytes.
    EXPECT_EQ(ReadStream(section, u"Level"), std::string("\x02\0\0\0", 4));
    section->Release();
    EXPECT_EQ(ReadStream(root, u"Block"), "\x01\x02");
    root->Release();
}

TEST_F(StorageProfiles, ValuesRoundTripThroughAFile)
{
    std::string path = PathOf("project.stg");
    {
        CStgProfile profile;
        ASSERT_TRUE(profile.Open(path.c_str(), TRUE, nullptr));
        EXPECT_TRUE(profile.WriteLong("BinaryFiles", "Number", 3, 10));
        EXPECT_TRUE(profile.WriteString("BinaryFiles", "FullPath", "/work/app.elf"));
        EXPECT_TRUE(profile.WriteBool("BinaryFiles", "AskForLoad", TRUE, 0));
        // Committed before the first profile ends; the second profile then opens the same file
        // without create.
        EXPECT_TRUE(profile.Commit());
    }
    CStgProfile profile;
    ASSERT_TRUE(profile.Open(path.c_str(), FALSE, nullptr));
    DWORD number = 0;
    EXPECT_TRUE(profile.GetLong("BinaryFiles", "Number", 1, &number));
    EXPECT_EQ(number, 3u);
    char text[261];
    EXPECT_TRUE(profile.GetString("BinaryFiles", "FullPath", "", text, sizeof text));
    EXPECT_STREQ(text, "/work/app.elf");
    BOOL ask = FALSE;
    EXPECT_TRUE(profile.GetBool("BinaryFiles", "AskForLoad", FALSE, &ask));
    EXPECT_TRUE(ask);
}

TEST_F(StorageProfiles, ReadingAMissingEntryGivesTheDefaultAndCreatesNothing)
{
    IStorage *root = NewMemoryStorage();
    CStgProfile profile(root);
    DWORD number = 0;
    EXPECT_TRUE(profile.GetDWORD("Nowhere", "Number", 17, &number));
    EXPECT_EQ(number, 17u);
    char text[8];
    EXPECT_TRUE(profile.GetString("Nowhere", "Text", "default", text, sizeof text));
    EXPECT_STREQ(text, "default");
    // Reads pass create FALSE to Section, so the missing "Nowhere" section is not made.
    EXPECT_TRUE(ElementNames(root).empty());
    root->Release();
}

TEST_F(StorageProfiles, TheDefaultIsCutToTheBufferAndTerminated)
{
    IStorage *root = NewMemoryStorage();
    CStgProfile profile(root);
    char text[6];
    memset(text, '#', sizeof text);
    // Only 4 of the 6 bytes are offered: "lon" and a zero fill bytes 0 to 3, and byte 4 keeps its
    // '#'.
    EXPECT_TRUE(profile.GetString("S", "Text", "longer than the buffer", text, 4));
    EXPECT_STREQ(text, "lon");
    EXPECT_EQ(text[4], '#');
    EXPECT_TRUE(profile.GetString("S", "Text", nullptr, text, 4));
    EXPECT_STREQ(text, "");
    // A size of 0 leaves no room for the zero, so the call fails instead of giving a default.
    EXPECT_FALSE(profile.GetString("S", "Text", "x", text, 0));
    root->Release();
}

TEST_F(StorageProfiles, AShortEntryGivesTheDefault)
{
    IStorage *root = NewMemoryStorage();
    IStorage *section = nullptr;
    ASSERT_EQ(root->CreateStorage(u"S", kStgCreate, 0, 0, &section), S_OK);
    WriteStream(section, u"Three", "\x01\x02\x03");
    WriteStream(section, u"Empty", "");
    section->Release();
    CStgProfile profile(root);
    DWORD number = 0;
    // Three bytes cannot fill a DWORD, so the default 99 comes back.
    EXPECT_TRUE(profile.GetDWORD("S", "Three", 99, &number));
    EXPECT_EQ(number, 99u);
    char text[8];
    EXPECT_TRUE(profile.GetString("S", "Empty", "empty", text, sizeof text));
    EXPECT_STREQ(text, "empty");
    root->Release();
}

TEST_F(StorageProfiles, DeletingAnEntryOfAMissingSectionMakesTheSection)
{
    IStorage *root = NewMemoryStorage();
    CStgProfile profile(root);
    // FALSE because the entry is missing, yet the section has been made on the way.
    EXPECT_FALSE(profile.DeleteEntry("AnimateQueue", "RunningPeriod"));
    EXPECT_EQ(ElementNames(root), std::vector<std::u16string>{u"dAnimateQueue"});
    profile.WriteLong("AnimateQueue", "HoldedPeriod", 5, 10);
    profile.WriteLong(nullptr, "Top", 5, 10);
    EXPECT_TRUE(profile.DeleteEntry("AnimateQueue", "HoldedPeriod"));
    EXPECT_TRUE(profile.DeleteEntry("", "Top"));
    EXPECT_TRUE(profile.DeleteSection("AnimateQueue"));
    // The section is gone after the first delete, so the second has nothing to destroy.
    EXPECT_FALSE(profile.DeleteSection("AnimateQueue"));
    EXPECT_TRUE(ElementNames(root).empty());
    root->Release();
}

TEST_F(StorageProfiles, BinaryBlocksAreWrittenButNotRead)
{
    IStorage *root = NewMemoryStorage();
    CStgProfile profile(root);
    char block[3] = {1, 2, 3};
    EXPECT_TRUE(profile.WriteBinary("S", "Block", block, sizeof block));
    EXPECT_FALSE(profile.GetBinary("S", "Block", block, sizeof block));
    EXPECT_FALSE(profile.WriteBinary("S", "Block", block, -1));
    root->Release();
}

TEST_F(StorageProfiles, TheRootIsAttachedDetachedAndTakenFromAnObject)
{
    IStorage *root = NewMemoryStorage();
    CStgProfile profile;
    EXPECT_FALSE(profile.AttachUnknown(nullptr));
    ASSERT_TRUE(profile.AttachUnknown(root));
    EXPECT_TRUE(profile.IsOpen());
    // Reference trace: the test's own reference plus the one QueryInterface added make two; Detach
    // hands one back, released next, and Attach then Release add and drop one more, leaving the
    // test's own for the last line.
    IStorage *detached = profile.Detach();
    EXPECT_EQ(detached, root);
    EXPECT_FALSE(profile.IsOpen());
    detached->Release(); // the reference that AttachUnknown took
    EXPECT_TRUE(profile.Attach(root));
    profile.Release();
    // After Release the profile holds no root, so writes fail.
    EXPECT_FALSE(profile.WriteString("S", "E", "x"));

    IStream *stream = nullptr;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, &stream), S_OK);
    // A stream gives no IStorage through QueryInterface, so nothing is attached.
    EXPECT_FALSE(profile.AttachUnknown(stream));
    stream->Release();
    root->Release();
}

TEST_F(StorageProfiles, ASubStorageOfAnotherStorageServesAsRoot)
{
    IStorage *root = NewMemoryStorage();
    CStgProfile profile;
    // With a parent, "Symbol" becomes a sub-storage of root and serves as the profile's root.
    ASSERT_TRUE(profile.Open("Symbol", TRUE, root));
    EXPECT_TRUE(profile.WriteString("History", "History0", "main"));
    profile.Release();
    CStgProfile again;
    // Without create, a missing sub-storage cannot be opened.
    EXPECT_FALSE(again.Open("Other", FALSE, root));
    ASSERT_TRUE(again.Open("Symbol", FALSE, root));
    CString text;
    // This CString overload comes from CProfile.
    EXPECT_TRUE(again.GetString("History", "History0", "", text, 257));
    EXPECT_STREQ(text, "main");
    again.Release();
    root->Release();
}

} // namespace
