/*
 * Tests CRegKeyMan against the registry that the EmptyRegistry fixture empties. Each test starts
 * with manager_ holding the branch open for writing. Writes go through the manager, and the checks
 * look either at the raw type and bytes that Raw fetches around the manager or at what the
 * manager's getters return. The tests cover the stored forms, defaults for missing or unfit
 * values, range checks, enumeration indexes that only move forward, deletion results, operations
 * on the open key itself, a closed object, and a round trip through a registry file that is loaded
 * again.
 */
#include "regkeyman.h"

#include "testing/emptyregistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// Every test works below this path under HKEY_LOCAL_MACHINE; Raw and the enumerating objects build
// their paths from it.
constexpr const char *kBranch = "Software\\Tosk\\Qelvane\\Version3";

class RegKeyMan : public EmptyRegistry {
protected:
    void SetUp() override
    {
        EmptyRegistry::SetUp();
        // A writable Open makes the branch in the emptied registry; the test stops here on failure
        // because every later step needs manager_ to hold the key.
        ASSERT_EQ(manager_.Open(HKEY_LOCAL_MACHINE, kBranch, TRUE), 0);
    }

    // The raw value below the branch, as the registry holds it.
    static std::pair<DWORD, std::string> Raw(const char *subkey, const char *name)
    {
        // The subkey is appended after a backslash, so Raw needs a real subkey and cannot read
        // values of the branch itself.
        std::string path = std::string(kBranch) + "\\" + subkey;
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return {0, "<no key>"};
        // 64 bytes covers every value checked here; a larger value makes the query fail and shows
        // up as "<no value>".
        char data[64];
        DWORD size = sizeof data;
        DWORD type = 0;
        LONG result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE *>(data), &size);
        RegCloseKey(key);
        if (result != ERROR_SUCCESS)
            return {0, "<no value>"};
        // size counts every stored byte, so a REG_SZ comes back with its terminating zero; that is
        // why expected texts are given explicit lengths.
        return {type, std::string(data, size)};
    }

    CRegKeyMan manager_;
};

TEST_F(RegKeyMan, OpensOneKeyMakingItWhenWritable)
{
    EXPECT_TRUE(manager_.IsOpen());
    EXPECT_EQ(manager_.Open(HKEY_LOCAL_MACHINE, kBranch, TRUE), -1);
    CRegKeyMan reader;
    EXPECT_EQ(reader.Open(HKEY_LOCAL_MACHINE, "Software\\Missing", FALSE), -1);
    EXPECT_FALSE(reader.IsOpen());
    EXPECT_EQ(reader.Open(nullptr, kBranch, FALSE), -1);
    EXPECT_EQ(reader.Open(HKEY_LOCAL_MACHINE, kBranch, FALSE), 0);
}

TEST_F(RegKeyMan, StoresEachKindOfValueInItsFixedForm)
{
    manager_.WriteString("Paths", "Path", "/opt/qel");
    // "/opt/qel" has 8 characters, and the terminator makes 9 bytes.
    EXPECT_EQ(Raw("Paths", "Path"), std::make_pair(DWORD(REG_SZ), std::string("/opt/qel", 9)));
    manager_.WriteDouble("Numbers", "Scale", 1.5);
    EXPECT_EQ(Raw("Numbers", "Scale").second, std::string("1.500000", 9));
    // 7 is written as 1, four bytes least significant first.
    manager_.WriteBool("Numbers", "Flag", 7);
    EXPECT_EQ(Raw("Numbers", "Flag"), std::make_pair(DWORD(REG_DWORD), std::string("\1\0\0\0", 4)));
    // The brace form has 38 characters, so the REG_SZ holds 39 bytes with its zero.
    const CLSID clsid = {0xEF0E9413, 0xD9B2, 0x11D1, {0xBC, 0x34, 0x00, 0x60, 0x97, 0x12, 0x56, 0x29}};
    manager_.WriteCLSID("Classes", "Server", &clsid);
    EXPECT_EQ(Raw("Classes", "Server").second, std::string("{EF0E9413-D9B2-11D1-BC34-006097125629}", 39));
}

TEST_F(RegKeyMan, WritesSmallNumbersAsTextsInEitherRadixAndReadsBoth)
{
    manager_.WriteLong("Numbers", "Hex", 255, 16);
    manager_.WriteLong("Numbers", "Decimal", 255, 10);
    // Radix 16 on a long uses "0x%08X": 255 becomes "0x000000FF", 10 characters plus the zero;
    // radix 10 gives "255", 4 bytes.
    EXPECT_EQ(Raw("Numbers", "Hex"), std::make_pair(DWORD(REG_SZ), std::string("0x000000FF", 11)));
    EXPECT_EQ(Raw("Numbers", "Decimal").second, std::string("255", 4));
    EXPECT_EQ(manager_.GetLong("Numbers", "Hex", 0), 255);
    EXPECT_EQ(manager_.GetLong("Numbers", "Decimal", 0), 255);
    manager_.WriteByte("Numbers", "Byte", 10, 16);
    EXPECT_EQ(Raw("Numbers", "Byte").second, std::string("0x0A", 5));
    manager_.WriteWord("Numbers", "Word", 10, 16);
    EXPECT_EQ(Raw("Numbers", "Word").second, std::string("0x000A", 7));
    manager_.WriteString("Numbers", "Suffix", "1Ah");
    // The trailing h marks hexadecimal, so "1Ah" reads as 0x1A, 26.
    EXPECT_EQ(manager_.GetByte("Numbers", "Suffix", 0), 0x1A);
}

TEST_F(RegKeyMan, GettersGiveTheDefaultForMissingWrongOrOverlongValues)
{
    manager_.WriteString("Values", "Text", "a text");
    manager_.WriteString("Values", "Twenty", "01234567890123456789");
    manager_.WriteString("Values", "NoNumber", "none");
    manager_.WriteDWORD("Values", "Number", 3);
    EXPECT_EQ(manager_.GetDWORD("Values", "Missing", 9), 9u);
    EXPECT_EQ(manager_.GetDWORD("Missing", "Number", 9), 9u);
    // The value exists but is a REG_SZ, and the type check turns it into the default.
    EXPECT_EQ(manager_.GetDWORD("Values", "Text", 9), 9u);
    // Both defaults come back unchanged, which shows the result is not derived from the text.
    EXPECT_EQ(manager_.GetBool("Values", "Text", TRUE), TRUE);
    EXPECT_EQ(manager_.GetBool("Values", "Text", FALSE), FALSE);
    // "Twenty" is 20 digits, more than the 14 characters a number text may have.
    EXPECT_EQ(manager_.GetByte("Values", "Twenty", 42), 42);
    // Byte getters read texts, so a REG_DWORD counts as unfit.
    EXPECT_EQ(manager_.GetByte("Values", "Number", 42), 42);
    EXPECT_EQ(manager_.GetDouble("Values", "NoNumber", 0.5), 0.5);
    CLSID clsid = GUID_NULL;
    EXPECT_EQ(manager_.GetCLSID("Values", "Text", &clsid), -1);

    // "old" lets the test see that a failed read replaces the output with the default.
    CString text("old");
    EXPECT_EQ(manager_.GetString("Values", "Number", "default", text, 64), -1);
    EXPECT_STREQ(text, "default");
    EXPECT_EQ(manager_.GetString("Values", "Text", "default", text, 4), -1); // "a text" needs 7
    EXPECT_STREQ(text, "default");
    // The default is cut to the caller's buffer.
    char small[8];
    // The 8-byte buffer holds 7 characters and the zero. When this form falls back to the default
    // it returns the buffer itself.
    EXPECT_EQ(manager_.GetString("Values", "Missing", "a default longer than the buffer", small, sizeof small), small);
    EXPECT_STREQ(small, "a defau");
}

TEST_F(RegKeyMan, GetsANumberInRangeOrTheDefault)
{
    manager_.WriteDWORD("Numbers", "Zero", 0);
    manager_.WriteDWORD("Numbers", "Seven", 7);
    manager_.WriteDWORD("Numbers", "MinusOne", 0xFFFFFFFF);
    // 0 is below min 1, so the default 5 comes back.
    EXPECT_EQ(manager_.GetDWORDInRange("Numbers", "Zero", 1, 10, 5), 5);
    EXPECT_EQ(manager_.GetDWORDInRange("Numbers", "Seven", 1, 10, 5), 7);
    // 0xFFFFFFFF is compared as the signed -1, which lies in -5..5. Compared unsigned it would be
    // out of range.
    EXPECT_EQ(manager_.GetDWORDInRange("Numbers", "MinusOne", -5, 5, 0), -1);
    EXPECT_EQ(manager_.GetDWORDInRange("Numbers", "Missing", 1, 10, 5), 5);
}

TEST_F(RegKeyMan, EnumeratesOnceAndNeverGoesBack)
{
    manager_.WriteDWORD("View Server\\Watch", "ViewCat", 1);
    manager_.WriteDWORD("View Server\\Locals", "ViewCat", 1);
    // A null subkey writes on the open branch itself.
    manager_.WriteDWORD(nullptr, "First", 1);
    CRegKeyMan enumerator;
    // A separate read-only object, so its indexes start at 0 and manager_'s indexes stay
    // untouched.
    ASSERT_EQ(enumerator.Open(HKEY_LOCAL_MACHINE, (std::string(kBranch) + "\\View Server").c_str(), FALSE), 0);
    char name[32];
    EXPECT_EQ(enumerator.EnumSubkey(name, sizeof name), 0);
    // Subkeys are expected in name order, not creation order: Watch was made first.
    EXPECT_STREQ(name, "Locals");
    EXPECT_EQ(enumerator.EnumSubkey(name, sizeof name), 0);
    EXPECT_STREQ(name, "Watch");
    // Index 2 is past the end. The failed call still moves the index to 3.
    EXPECT_EQ(enumerator.EnumSubkey(name, sizeof name), -1);
    manager_.WriteDWORD("View Server\\Zeta", "ViewCat", 1); // now at the index just passed
    // Zeta sorts after Watch and takes index 2, but this object asks for index 3.
    EXPECT_EQ(enumerator.EnumSubkey(name, sizeof name), -1);
    CRegKeyMan fresh;
    ASSERT_EQ(fresh.Open(HKEY_LOCAL_MACHINE, (std::string(kBranch) + "\\View Server").c_str(), FALSE), 0);
    int found = 0;
    // A new object starts at 0 and finds Locals, Watch and Zeta.
    while (fresh.EnumSubkey(name, sizeof name) == 0)
        ++found;
    EXPECT_EQ(found, 3);

    DWORD type = 0;
    // The branch itself holds one value, First, so the next call fails and leaves the value index
    // at 2.
    EXPECT_EQ(manager_.EnumValue(name, sizeof name, &type), 0);
    EXPECT_STREQ(name, "First");
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(manager_.EnumValue(name, sizeof name, &type), -1);
    // The subkey forms share the object's indexes: the value index is at 2 now.
    manager_.WriteDWORD("View Server\\Watch", "MultiInst", 1);
    manager_.WriteDWORD("View Server\\Watch", "OpenDirect", 1);
    // Values come in the order they were written (ViewCat, MultiInst, OpenDirect), so index 2 is
    // OpenDirect.
    EXPECT_EQ(manager_.EnumValueOf("View Server\\Watch", name, sizeof name, &type), 0);
    EXPECT_STREQ(name, "OpenDirect");
    // manager_'s subkey index is still 0 because only its value index has moved.
    EXPECT_EQ(manager_.EnumSubkeyOf("View Server", name, sizeof name), 0);
    EXPECT_STREQ(name, "Locals");
    EXPECT_EQ(manager_.EnumSubkeyOf("View Server", name, 4), -1); // "Watch" does not fit
    // The failed call used up index 1, so this call gets index 2.
    EXPECT_EQ(manager_.EnumSubkeyOf("View Server", name, sizeof name), 0);
    EXPECT_STREQ(name, "Zeta");
}

TEST_F(RegKeyMan, DeletesKeysAndValuesAndReportsWhatWasNotThere)
{
    manager_.WriteDWORD("Gone", "Count", 1);
    EXPECT_EQ(manager_.DeleteValue("Gone", "Count"), ERROR_SUCCESS);
    // A second deletion finds nothing, and so does a deletion in a missing subkey.
    EXPECT_EQ(manager_.DeleteValue("Gone", "Count"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(manager_.DeleteValue("Missing", "Count"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(manager_.DeleteKey("Gone"), ERROR_SUCCESS);
    // The key was made by the first write; once it is deleted, a second DeleteKey reports it
    // missing.
    EXPECT_EQ(manager_.DeleteKey("Gone"), ERROR_FILE_NOT_FOUND);
}

TEST_F(RegKeyMan, WorksOnTheOpenKeyItself)
{
    // No subkey: the value goes straight onto the branch manager_ holds.
    ASSERT_EQ(manager_.SetString("Path", "/opt/qel"), 0);
    char text[16];
    EXPECT_EQ(manager_.QueryString("Path", text, sizeof text), 0);
    EXPECT_STREQ(text, "/opt/qel");
    // "/opt/qel" needs 9 bytes, so a 4-byte buffer fails rather than returning a cut text.
    EXPECT_EQ(manager_.QueryString("Path", text, 4), -1);
    DWORD number = 0;
    // The value is a REG_SZ, and QueryDWORD accepts only REG_DWORD.
    EXPECT_EQ(manager_.QueryDWORD("Path", &number), -1);
    manager_.WriteDWORD(nullptr, "Count", 4);
    EXPECT_EQ(manager_.QueryDWORD("Count", &number), 0);
    EXPECT_EQ(number, 4u);
    BYTE bytes[4];
    // A REG_DWORD is not REG_BINARY, even though its 4 bytes would fit.
    EXPECT_EQ(manager_.QueryBinary("Count", bytes, sizeof bytes), -1);
    // Only the two bytes before the literal's terminator are written.
    manager_.WriteBinary(nullptr, "Bytes", "\1\2", 2);
    EXPECT_EQ(manager_.QueryBinary("Bytes", bytes, sizeof bytes), 0);
    // Two stored bytes do not fit in a 1-byte buffer.
    EXPECT_EQ(manager_.QueryBinary("Bytes", bytes, 1), -1);
}

TEST_F(RegKeyMan, FailsEverythingWithoutAnOpenKey)
{
    // A default-constructed object holds no key, so every call below fails before reaching the
    // registry.
    CRegKeyMan closed;
    EXPECT_FALSE(closed.IsOpen());
    EXPECT_EQ(closed.DeleteKey("Software"), ERROR_INVALID_HANDLE);
    EXPECT_EQ(closed.DeleteValue(nullptr, "x"), ERROR_INVALID_HANDLE);
    EXPECT_EQ(closed.WriteString(nullptr, "x", "y"), -1);
    EXPECT_EQ(closed.WriteDWORD(nullptr, "x", 1), -1);
    EXPECT_EQ(closed.GetDWORD(nullptr, "x", 3), 3u);
    char buffer[8];
    // The fallback path returns the caller's buffer, filled with the default.
    EXPECT_EQ(closed.GetString(nullptr, "x", "dflt", buffer, sizeof buffer), buffer);
    EXPECT_STREQ(buffer, "dflt");
    char name[8];
    EXPECT_EQ(closed.EnumSubkey(name, sizeof name), -1);
    EXPECT_EQ(closed.SetString("x", "y"), -1);
    CLSID clsid = GUID_NULL;
    EXPECT_EQ(closed.WriteCLSID(nullptr, "x", &clsid), -1);
}

TEST_F(RegKeyMan, EverySettingSurvivesTheRegistryFile)
{
    char folder[] = "/tmp/qelregXXXXXX";
    // mkdtemp replaces the six X's in place and makes the folder.
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/registry.txt";
    const CLSID clsid = {0xEF0E9413, 0xD9B2, 0x11D1, {0xBC, 0x34, 0x00, 0x60, 0x97, 0x12, 0x56, 0x29}};
    const BYTE layout[] = {0, 0xFF, 0x0A};
    {
        // The writes go to the registry while it is backed by this file. The block ends writer's
        // life before the switch below.
        ASSERT_EQ(QelUseRegistryFile(path.c_str()), ERROR_SUCCESS);
        CRegKeyMan writer;
        ASSERT_EQ(writer.Open(HKEY_LOCAL_MACHINE, kBranch, TRUE), 0);
        // A backslash, quotes and a tab must all survive the file unchanged.
        EXPECT_EQ(writer.WriteString("Paths", "Path", "C:\\Qel \"x\"\ttab"), 0);
        EXPECT_EQ(writer.WriteString("Paths", "Empty", ""), 0);
        // The high bit is set, so a sign lost on the way would show.
        EXPECT_EQ(writer.WriteDWORD("Numbers", "Count", 0x80000001), 0);
        EXPECT_EQ(writer.WriteBool("Numbers", "Flag", TRUE), 0);
        EXPECT_EQ(writer.WriteInt("Numbers", "Offset", -12), 0);
        EXPECT_EQ(writer.WriteDouble("Numbers", "Scale", 0.125), 0);
        // "%f" makes "123456789.250000", 16 characters, yet GetDouble must still read it back
        // exactly.
        EXPECT_EQ(writer.WriteDouble("Numbers", "Large", 123456789.25), 0); // longer than a number text
        EXPECT_EQ(writer.WriteByte("Numbers", "Byte", 200, 16), 0);
        EXPECT_EQ(writer.WriteWord("Numbers", "Word", 65535, 10), 0);
        // -2 with radix 16 is stored as 0xFFFFFFFE and must read back as -2.
        EXPECT_EQ(writer.WriteLong("Numbers", "Long", -2, 16), 0);
        EXPECT_EQ(writer.WriteCLSID("Classes", "Server", &clsid), 0);
        EXPECT_EQ(writer.WriteBinary("Classes", "Layout", layout, sizeof layout), 0);
    }
    // A fresh start from the file, as the next process would make it.
    ASSERT_EQ(QelUseRegistryFile(nullptr), ERROR_SUCCESS);
    ASSERT_EQ(QelUseRegistryFile(path.c_str()), ERROR_SUCCESS);
    CRegKeyMan reader;
    ASSERT_EQ(reader.Open(HKEY_LOCAL_MACHINE, kBranch, FALSE), 0);
    CString text;
    EXPECT_EQ(reader.GetString("Paths", "Path", "default", text, 64), 0);
    EXPECT_STREQ(text, "C:\\Qel \"x\"\ttab");
    EXPECT_EQ(reader.GetString("Paths", "Empty", "default", text, 64), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(reader.GetDWORD("Numbers", "Count", 0), 0x80000001u);
    EXPECT_EQ(reader.GetBool("Numbers", "Flag", FALSE), TRUE);
    EXPECT_EQ(reader.GetInt("Numbers", "Offset", 0), -12);
    EXPECT_EQ(reader.GetDouble("Numbers", "Scale", 0), 0.125);
    EXPECT_EQ(reader.GetDouble("Numbers", "Large", 0), 123456789.25);
    EXPECT_EQ(reader.GetByte("Numbers", "Byte", 0), 200);
    EXPECT_EQ(reader.GetWord("Numbers", "Word", 0), 65535);
    char buffer[32];
    // This form returns NULL when it read the value, unlike the buffer it returns for a default;
    // 32 bytes hold the 15-character text.
    EXPECT_EQ(reader.GetString("Paths", "Path", "default", buffer, sizeof buffer), nullptr);
    EXPECT_STREQ(buffer, "C:\\Qel \"x\"\ttab");
    EXPECT_EQ(reader.GetLong("Numbers", "Long", 0), -2);
    CLSID read = GUID_NULL;
    EXPECT_EQ(reader.GetCLSID("Classes", "Server", &read), 0);
    EXPECT_EQ(read, clsid);
    // Filled with 1s so that the comparison proves the read overwrote all three bytes.
    BYTE readLayout[3] = {1, 1, 1};
    EXPECT_EQ(reader.GetBinary("Classes", "Layout", readLayout, sizeof readLayout), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char *>(readLayout), 3), std::string(reinterpret_cast<const char *>(layout), 3));
    // The file is let go before its folder is removed.
    ASSERT_EQ(QelUseRegistryFile(nullptr), ERROR_SUCCESS);
    std::filesystem::remove_all(folder);
}

} // namespace
