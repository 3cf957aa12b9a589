/*
 * Tests Win32Ext::CStorage, Win32Ext::CStream and Win32Ext::CStgEnumerator on compound storages
 * from the StorageWrapperTest fixture: a file under PathOf, or memory storages from
 * NewMemoryStorage, with WriteStream and ReadStream working on raw stream bytes. The cases cover
 * round trips of strings and numbers, short and empty streams, buffer limits, creation modes,
 * reference hand-over, wrappers that hold nothing, and enumeration. A test that keeps the
 * reference from NewMemoryStorage releases it at the end; AShortStreamGivesFalse hands it to the
 * wrapper through Adopt instead.
 */
#include "win32extstorage.h"

#include "testing/stgwrappertesting.h"
#include "win32extstgenum.h"
#include "win32extstream.h"

#include <string>
#include <vector>

namespace {

using Win32Ext::CStatStg;
using Win32Ext::CStgEnumerator;
using Win32Ext::CStorage;
using Win32Ext::CStream;

using NewStorages = StorageWrapperTest;

TEST_F(NewStorages, StringsAndNumbersRoundTripThroughAFile)
{
    std::string path = PathOf("workspace.stg");
    {
        CStorage root;
        ASSERT_TRUE(root.Create(path.c_str(), nullptr, FALSE));
        CStorage section;
        ASSERT_TRUE(section.OpenOrCreate("Section", root.GetStorage()));
        // A text with bytes above 0x7F, which must come back unchanged through the UTF-16 stream.
        EXPECT_TRUE(section.WriteString("Text", "Gr\xfc\xdf" "e"));
        // A value with the top bit set, to show that none of its bits is lost.
        EXPECT_TRUE(section.WriteDWORD("Number", 0x80000001u));
        EXPECT_TRUE(root.Commit());
    }
    // Both wrappers of the block are gone, section first, so the file can be opened again under
    // exclusive sharing.
    CStorage root;
    ASSERT_TRUE(root.Open(path.c_str(), nullptr, TRUE));
    CStorage section;
    ASSERT_TRUE(section.Open("Section", root.GetStorage(), TRUE));
    char text[16] = {};
    EXPECT_TRUE(section.ReadString("Text", text, sizeof text));
    EXPECT_STREQ(text, "Gr\xfc\xdf" "e");
    DWORD number = 0;
    EXPECT_TRUE(section.ReadDWORD("Number", &number));
    EXPECT_EQ(number, 0x80000001u);
    CString name;
    // GetName returns the length: 7 for "Section".
    EXPECT_EQ(section.GetName(name), 7);
    EXPECT_STREQ(name, "Section");
}

TEST_F(NewStorages, AShortStreamGivesFalse)
{
    IStorage *root = NewMemoryStorage();
    // Three bytes, one short of a DWORD.
    WriteStream(root, u"Three", "\x01\x02\x03");
    WriteStream(root, u"Empty", "");
    CStorage storage;
    EXPECT_TRUE(storage.Adopt(root));
    DWORD number = 7;
    EXPECT_FALSE(storage.ReadDWORD("Three", &number));
    EXPECT_FALSE(storage.ReadDWORD("Missing", &number));
    // The last call's result remains: opening the missing key failed with STG_E_FILENOTFOUND.
    EXPECT_EQ(storage.GetLastResult(), STG_E_FILENOTFOUND);
    EXPECT_EQ(number, 7u);
    char text[8] = "keep";
    // An empty stream reads as failure, and the buffer keeps its old text.
    EXPECT_FALSE(storage.ReadString("Empty", text, sizeof text));
    EXPECT_STREQ(text, "keep");
}

TEST_F(NewStorages, AStringWrittenOverALongerOneLeavesItsTailUnread)
{
    IStorage *root = NewMemoryStorage();
    CStorage storage;
    storage.Attach(root);
    CStream stream;
    ASSERT_TRUE(stream.Create("Text", root, FALSE));
    // The second string is written from offset 0 over the first, and the stream keeps its 14
    // bytes: "abcdef" and its zero, 7 characters of 2 bytes each.
    EXPECT_TRUE(stream.WriteString("abcdef"));
    EXPECT_TRUE(stream.WriteString("abc"));
    // The exclusive stream has to be released before ReadStream and the storage can open the same
    // element.
    stream.Release();
    EXPECT_EQ(ReadStream(root, u"Text").size(), 14u);
    char text[16] = {};
    // The read stops at the zero written after "abc", so the leftover "ef" and its zero stay
    // unread.
    EXPECT_TRUE(storage.ReadString("Text", text, sizeof text));
    EXPECT_STREQ(text, "abc");
    // A value written through the storage is a stream made anew.
    EXPECT_TRUE(storage.WriteString("Text", "x"));
    EXPECT_EQ(ReadStream(root, u"Text"), std::string("x\0\0\0", 4));
    root->Release();
}

TEST_F(NewStorages, AStringReadNeverPassesItsBuffer)
{
    IStorage *root = NewMemoryStorage();
    CStorage storage;
    storage.Attach(root);
    storage.WriteString("Text", "abcdefgh");
    char text[6];
    memset(text, '#', sizeof text);
    // Size 4 lets through "abc" and its zero in text[0] to text[3], so text[4] keeps its '#'.
    EXPECT_TRUE(storage.ReadString("Text", text, 4));
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(text[4], '#');
    // Size 0 is refused before the stream is touched.
    EXPECT_FALSE(storage.ReadString("Text", text, 0));

    // Without a terminating zero in the stream the text ends with the data.
    WriteStream(root, u"Bare", std::string("x\0y\0", 4));
    // Two UTF-16 characters with no zero after them still read as "xy".
    EXPECT_TRUE(storage.ReadString("Bare", text, sizeof text));
    EXPECT_STREQ(text, "xy");
    root->Release();
}

TEST_F(NewStorages, AStreamReadsAWholeStringWhenNoSizeIsGiven)
{
    IStorage *root = NewMemoryStorage();
    std::string long_(300, 'L');
    // 300 UTF-16 'L' characters, 600 bytes, with no terminator.
    WriteStream(root, u"Long", std::string(reinterpret_cast<const char *>(std::u16string(300, u'L').c_str()), 600));
    WriteStream(root, u"Empty", "");
    CStream stream;
    ASSERT_TRUE(stream.Open("Long", root, TRUE));
    CString text;
    // Size 0 takes the limit from the stream's length: 300 characters plus one.
    EXPECT_TRUE(stream.ReadString(text, 0));
    EXPECT_STREQ(text, long_.c_str());
    // Open releases the stream held on "Long" before opening "Empty".
    ASSERT_TRUE(stream.Open("Empty", root, FALSE));
    // An empty stream gives FALSE, even though its size limit of 0 characters plus one is taken
    // from its length.
    EXPECT_FALSE(stream.ReadString(text, 0));
    stream.Release();
    root->Release();
}

TEST_F(NewStorages, NumbersAreReadAndWrittenAtTheStart)
{
    IStorage *root = NewMemoryStorage();
    CStream stream;
    ASSERT_TRUE(stream.OpenOrCreate("Number", root));
    // Both writes land at offset 0, so the second overwrites the first.
    EXPECT_TRUE(stream.WriteDWORD(1));
    EXPECT_TRUE(stream.WriteDWORD(0x0A0B0C0D));
    DWORD number = 0;
    EXPECT_TRUE(stream.ReadDWORD(&number));
    EXPECT_EQ(number, 0x0A0B0C0Du);
    ULONG got = 99;
    char byte;
    // ReadDWORD left the position at 4, the end, so a raw read of one byte moves nothing and *got
    // becomes 0.
    EXPECT_FALSE(stream.Read(&byte, 1, &got));
    EXPECT_EQ(got, 0u);
    CString name;
    EXPECT_EQ(stream.GetName(name), 6);
    stream.Release();
    // The bytes of the second value as they lie in memory.
    EXPECT_EQ(ReadStream(root, u"Number"), "\x0D\x0C\x0B\x0A");
    root->Release();
}

TEST_F(NewStorages, CreateFailsOnAnExistingElementOnlyWhenAsked)
{
    IStorage *root = NewMemoryStorage();
    CStorage section;
    ASSERT_TRUE(section.Create("Section", root, TRUE));
    section.WriteDWORD("Value", 1);
    section.Release();

    // The section already exists, so failIfExists gives STG_E_FILEALREADYEXISTS and the wrapper is
    // left holding nothing.
    EXPECT_FALSE(section.Create("Section", root, TRUE));
    EXPECT_EQ(section.GetLastResult(), STG_E_FILEALREADYEXISTS);
    EXPECT_EQ(section.GetStorage(), nullptr);
    // Replacing makes an empty section, so "Value" is gone.
    ASSERT_TRUE(section.Create("Section", root, FALSE));
    DWORD value = 0;
    EXPECT_FALSE(section.ReadDWORD("Value", &value));
    section.Release();

    CStream stream;
    // A stream cannot be created under the name of an existing storage element when failIfExists
    // is set.
    EXPECT_FALSE(stream.Create("Section", root, TRUE));
    EXPECT_EQ(stream.GetLastResult(), STG_E_FILEALREADYEXISTS);
    // A stream needs a parent; without one Open gives FALSE.
    EXPECT_FALSE(stream.Open("Anything", nullptr, FALSE));
    root->Release();
}

TEST_F(NewStorages, OpenOrCreateOpensWhatIsThereAndMakesWhatIsNot)
{
    IStorage *root = NewMemoryStorage();
    CStorage section;
    ASSERT_TRUE(section.OpenOrCreate("Section", root));
    section.WriteDWORD("Value", 5);
    // The same element again, while the wrapper holds it.
    ASSERT_TRUE(section.OpenOrCreate("Section", root));
    DWORD value = 0;
    EXPECT_TRUE(section.ReadDWORD("Value", &value));
    EXPECT_EQ(value, 5u);
    EXPECT_TRUE(section.RenameElement("Value", "Renamed"));
    EXPECT_TRUE(section.DestroyElement("Renamed"));
    // The second destroy finds nothing and fails.
    EXPECT_FALSE(section.DestroyElement("Renamed"));
    section.Release();
    root->Release();
}

TEST_F(NewStorages, AttachAdoptAndDetachHandReferencesOver)
{
    IStorage *root = NewMemoryStorage();
    CStorage storage;
    // Attach refuses NULL.
    EXPECT_FALSE(storage.Attach(nullptr));
    EXPECT_TRUE(storage.Attach(root));
    IStorage *detached = storage.Detach();
    EXPECT_EQ(detached, root);
    EXPECT_EQ(storage.Detach(), nullptr);
    // After Detach the wrapper holds nothing, so Commit fails.
    EXPECT_FALSE(storage.Commit());
    EXPECT_TRUE(storage.Adopt(detached)); // takes over the reference that Attach added
    EXPECT_TRUE(storage.Commit());
    // Releases the reference from NewMemoryStorage; the adopted one goes with the wrapper.
    root->Release();
}

TEST_F(NewStorages, AWrapperWithoutStorageFailsAndCallsNothing)
{
    CStorage storage;
    DWORD value = 3;
    char text[4] = "abc";
    CString name;
    EXPECT_FALSE(storage.ReadDWORD("Key", &value));
    EXPECT_FALSE(storage.WriteString("Key", "x"));
    EXPECT_FALSE(storage.ReadString("Key", text, sizeof text));
    EXPECT_FALSE(storage.DestroyElement("Key"));
    EXPECT_EQ(storage.GetName(name), 0);
    EXPECT_EQ(value, 3u);
    CStream stream;
    // A CStream that holds nothing fails before any seek.
    EXPECT_FALSE(stream.WriteDWORD(1));
    EXPECT_FALSE(stream.ReadString(name, 0));
}

TEST_F(NewStorages, TheEnumeratorFreesEachNameItHeld)
{
    IStorage *root = NewMemoryStorage();
    WriteStream(root, u"Bb", "12");
    WriteStream(root, u"A", "1");
    IEnumSTATSTG *elements = nullptr;
    ASSERT_EQ(root->EnumElements(0, nullptr, 0, &elements), S_OK);
    CStgEnumerator enumerator(elements);
    // The enumerator holds its own reference, so this one can go at once.
    elements->Release();
    CStatStg stat;
    std::vector<std::u16string> names;
    while (enumerator.Next(&stat))
        names.push_back(stat.pwcsName);
    EXPECT_EQ(names, (std::vector<std::u16string>{u"A", u"Bb"}));
    // The end of the enumeration stays as the last result, S_FALSE.
    EXPECT_EQ(enumerator.GetLastResult(), S_FALSE);
    // A NULL record gives FALSE.
    EXPECT_FALSE(enumerator.Next(nullptr));
    root->Release();
}

} // namespace
