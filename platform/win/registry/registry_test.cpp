/*
 * Tests of the registry functions, each run on the fixture Registry, whose helpers wrap the Reg*
 * calls into single steps: create or open a key, store a text or a number, read a value whole, and
 * list a key's subkeys or value names. The tests expect every test to begin on an empty tree,
 * since some check that a root has no subkeys, or only the ones the test made. Each test opens or
 * creates the keys it needs, works on them through the helpers or the raw calls, checks the ERROR_
 * codes and the data, and closes its handles.
 */
#include "windows.h"
#include "testing/emptyregistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Derives from EmptyRegistry and adds only static helpers; the tests call the raw functions where
// they check argument handling or sizes.
class Registry : public EmptyRegistry {
protected:
    // Uses EXPECT_EQ because gtest's ASSERT_* can only be used in functions that return void.
    // `key` starts as nullptr, so a failed create hands back nullptr, the same as RegCreateKeyExA
    // leaves in `result` on failure (see the checks on malformed paths).
    static HKEY Create(HKEY root, const char *path, REGSAM access = KEY_ALL_ACCESS, DWORD *disposition = nullptr)
    {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExA(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key, disposition),
                  ERROR_SUCCESS);
        return key;
    }

    static LONG Open(HKEY root, const char *path, REGSAM access, HKEY *key)
    {
        return RegOpenKeyExA(root, path, 0, access, key);
    }

    // Stores the terminating zero as well: "/opt/qel" has 8 characters and is stored as 9 bytes,
    // the size the size-rule test reads back.
    static LONG SetText(HKEY key, const char *name, const std::string &text)
    {
        return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                              static_cast<DWORD>(text.size() + 1));
    }

    // Stores the DWORD's bytes in the host's order; the test of value types expects 0xDEADBEEF
    // back as EF BE AD DE, so it assumes a little-endian host.
    static LONG SetNumber(HKEY key, const char *name, DWORD number)
    {
        return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&number), sizeof number);
    }

    // The value's type and bytes; type 0xFFFFFFFF when it cannot be read.
    static std::pair<DWORD, std::vector<BYTE>> Query(HKEY key, const char *name)
    {
        DWORD type = 0;
        DWORD size = 0;
        // First call with a NULL buffer only learns the size; any failure, including a missing
        // value or ERROR_KEY_DELETED, gives the marker type.
        if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
            return {0xFFFFFFFF, {}};
        std::vector<BYTE> data(size);
        if (RegQueryValueExA(key, name, nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
            return {0xFFFFFFFF, {}};
        // Trims to the count the second call reports in `size`.
        data.resize(size);
        return {type, data};
    }

    static std::vector<std::string> Subkeys(HKEY key)
    {
        std::vector<std::string> names;
        // 255 characters, the longest key name, plus the terminator.
        char name[256];
        // Stops at the first result that is not ERROR_SUCCESS, which past the last subkey is
        // ERROR_NO_MORE_ITEMS; an access error also ends the list early.
        for (DWORD i = 0;; ++i) {
            // Reset on every pass, because each call overwrites `size` with the length of the name
            // it wrote.
            DWORD size = sizeof name;
            if (RegEnumKeyExA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            names.push_back(name);
        }
        return names;
    }

    static std::vector<std::string> ValueNames(HKEY key)
    {
        std::vector<std::string> names;
        char name[256];
        for (DWORD i = 0;; ++i) {
            DWORD size = sizeof name;
            if (RegEnumValueA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            names.push_back(name);
        }
        return names;
    }

    // Copies the characters without a terminator, so the tests build strings such as
    // std::string("/opt/qel", 9) when the stored zero is expected.
    static std::vector<BYTE> Bytes(const std::string &text) { return {text.begin(), text.end()}; }
};

TEST_F(Registry, KeepsValuesOfEveryTypeAsTheyWereStored)
{
    HKEY key = Create(HKEY_LOCAL_MACHINE, "Software\\Tosk\\Qelvane\\Version3");
    ASSERT_EQ(SetText(key, "Path", "/opt/qel"), ERROR_SUCCESS);
    ASSERT_EQ(SetNumber(key, "ViewCat", 0xDEADBEEF), ERROR_SUCCESS);
    const BYTE binary[] = {0, 1, 2, 0xFF};
    ASSERT_EQ(RegSetValueExA(key, "Layout", 0, REG_BINARY, binary, sizeof binary), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Empty", 0, REG_BINARY, nullptr, 0), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, "Other", 0, 7, binary, 3), ERROR_SUCCESS);
    // Three bytes with no zero: a REG_SZ stored this way comes back with no zero.
    ASSERT_EQ(RegSetValueExA(key, "Unterminated", 0, REG_SZ, reinterpret_cast<const BYTE *>("abc"), 3), ERROR_SUCCESS);
    // A NULL name sets the default value, which is read back below under "".
    ASSERT_EQ(SetText(key, nullptr, "default"), ERROR_SUCCESS);
    RegCloseKey(key);

    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "Software\\Tosk\\Qelvane\\Version3", KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(Query(key, "Path"), std::make_pair(DWORD(REG_SZ), Bytes(std::string("/opt/qel", 9))));
    EXPECT_EQ(Query(key, "ViewCat"), std::make_pair(DWORD(REG_DWORD), std::vector<BYTE>{0xEF, 0xBE, 0xAD, 0xDE}));
    EXPECT_EQ(Query(key, "Layout"), std::make_pair(DWORD(REG_BINARY), std::vector<BYTE>(binary, binary + 4)));
    EXPECT_EQ(Query(key, "Empty"), std::make_pair(DWORD(REG_BINARY), std::vector<BYTE>{}));
    EXPECT_EQ(Query(key, "Other"), std::make_pair(DWORD(7), std::vector<BYTE>(binary, binary + 3)));
    EXPECT_EQ(Query(key, "Unterminated"), std::make_pair(DWORD(REG_SZ), Bytes("abc")));
    EXPECT_EQ(Query(key, ""), std::make_pair(DWORD(REG_SZ), Bytes(std::string("default", 8))));
    RegCloseKey(key);
}

// The two names differ only in the case of each letter, including the last byte (0xE9 against
// 0xC9), so the second call overwrites the first value, which keeps its first spelling.
TEST_F(Registry, ComparesNamesBlindToCaseAndKeepsTheFirstSpelling)
{
    HKEY key = Create(HKEY_CLASSES_ROOT, "QEL.QelWatch\\CLSID");
    ASSERT_EQ(SetText(key, "Caf\xE9", "first"), ERROR_SUCCESS);
    ASSERT_EQ(SetText(key, "CAF\xC9", "second"), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(key), std::vector<std::string>{"Caf\xE9"});
    EXPECT_EQ(Query(key, "caf\xE9").second, Bytes(std::string("second", 7)));
    RegCloseKey(key);

    HKEY again = nullptr;
    EXPECT_EQ(Open(HKEY_CLASSES_ROOT, "qel.qelwatch\\clsid", KEY_READ, &again), ERROR_SUCCESS);
    RegCloseKey(again);
    DWORD disposition = 0;
    // Creating an existing key needs no right on the parent and reports REG_OPENED_EXISTING_KEY.
    again = Create(HKEY_CLASSES_ROOT, "QEL.QELWATCH", KEY_READ, &disposition);
    EXPECT_EQ(disposition, DWORD(REG_OPENED_EXISTING_KEY));
    EXPECT_EQ(Subkeys(again), std::vector<std::string>{"CLSID"});
    // The root lists the key under the spelling it was made with, not the "QEL.QELWATCH" used
    // later.
    EXPECT_EQ(Subkeys(HKEY_CLASSES_ROOT), std::vector<std::string>{"QEL.QelWatch"});
    RegCloseKey(again);
}

TEST_F(Registry, CreatesEveryMissingKeyOfAPathAndOpensOnlyWhatExists)
{
    HKEY key = nullptr;
    // A failed open leaves the result handle null.
    EXPECT_EQ(Open(HKEY_CURRENT_USER, "Software\\Tosk", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    DWORD disposition = 0;
    key = Create(HKEY_CURRENT_USER, "Software\\Tosk\\RecentlySelectedFiles", KEY_ALL_ACCESS, &disposition);
    EXPECT_EQ(disposition, DWORD(REG_CREATED_NEW_KEY));
    RegCloseKey(key);
    // A trailing backslash is allowed, but "Software\\\\" below, where two backslashes enclose an
    // empty name, is refused.
    ASSERT_EQ(Open(HKEY_CURRENT_USER, "Software\\Tosk\\", KEY_READ, &key), ERROR_SUCCESS); // trailing '\' allowed
    EXPECT_EQ(Subkeys(key), std::vector<std::string>{"RecentlySelectedFiles"});
    HKEY same = nullptr;
    ASSERT_EQ(Open(key, nullptr, KEY_READ, &same), ERROR_SUCCESS);
    // Opening with a NULL subkey gives a second, distinct handle to the same key.
    EXPECT_NE(same, key);
    EXPECT_EQ(Subkeys(same), std::vector<std::string>{"RecentlySelectedFiles"});
    RegCloseKey(same);
    RegCloseKey(key);
}

TEST_F(Registry, RefusesMalformedPathsAndArguments)
{
    HKEY key = nullptr;
    const std::string tooLong(256, 'k');
    // A leading backslash and a doubled backslash each make an empty name; 256 characters is one
    // past the longest name.
    for (const char *path : {"\\Software", "Software\\\\Tosk", "Software\\\\", tooLong.c_str()}) {
        EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_INVALID_PARAMETER)
            << path;
        EXPECT_EQ(key, nullptr);
    }
    // None of the refused calls left a key behind, not even "Software" from "Software\\\\Tosk", so
    // the path is checked before any key on it is made.
    EXPECT_EQ(Subkeys(HKEY_LOCAL_MACHINE), std::vector<std::string>{});
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_READ, nullptr), ERROR_INVALID_PARAMETER);
    // A nonzero `reserved`, and below a nonzero `options`, are each refused.
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software", 1, nullptr, 0, KEY_READ, nullptr, &key, nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, nullptr, 1, KEY_READ, nullptr, &key, nullptr),
              ERROR_INVALID_PARAMETER);
}

TEST_F(Registry, ChecksEveryHandleThatComesIn)
{
    HKEY key = Create(HKEY_LOCAL_MACHINE, "Software");
    ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(SetNumber(key, "x", 1), ERROR_INVALID_HANDLE);
    // A null handle, a made-up number, a pointer into the stack, and 0x80000003 zero-extended,
    // which is none of the three sign-extended roots.
    for (HKEY bogus : {static_cast<HKEY>(nullptr), reinterpret_cast<HKEY>(0x12345), reinterpret_cast<HKEY>(&key),
                       reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000003))}) {
        HKEY opened = nullptr;
        EXPECT_EQ(Open(bogus, "Software", KEY_READ, &opened), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegCloseKey(bogus), ERROR_INVALID_HANDLE);
    }
    // The predefined roots stay usable when "closed".
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
    EXPECT_EQ(Subkeys(HKEY_LOCAL_MACHINE), std::vector<std::string>{"Software"});
}

TEST_F(Registry, AllowsOnlyWhatAHandleWasOpenedFor)
{
    RegCloseKey(Create(HKEY_LOCAL_MACHINE, "Controller Database"));
    HKEY reader = nullptr;
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "Controller Database", KEY_READ, &reader), ERROR_SUCCESS);
    // KEY_READ carries neither KEY_SET_VALUE nor KEY_CREATE_SUB_KEY, so setting, deleting and
    // creating a new subkey are all refused.
    EXPECT_EQ(SetText(reader, nullptr, "/db"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueA(reader, nullptr), ERROR_ACCESS_DENIED);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyExA(reader, "New", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr), ERROR_ACCESS_DENIED);

    HKEY writer = nullptr;
    ASSERT_EQ(Open(HKEY_LOCAL_MACHINE, "Controller Database", KEY_WRITE, &writer), ERROR_SUCCESS);
    ASSERT_EQ(SetText(writer, nullptr, "/db"), ERROR_SUCCESS);
    DWORD size = 0;
    // KEY_WRITE lacks KEY_QUERY_VALUE, so even asking for the size is refused, while the reader
    // sees the writer's value.
    EXPECT_EQ(RegQueryValueExA(writer, nullptr, nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Query(reader, nullptr).second, Bytes(std::string("/db", 4)));
    // Creating what already exists only opens it, which needs no right on the parent.
    RegCloseKey(Create(writer, "Sub"));
    EXPECT_EQ(RegCreateKeyExA(reader, "Sub", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr), ERROR_SUCCESS);
    RegCloseKey(sub);
    RegCloseKey(writer);
    RegCloseKey(reader);
}

TEST_F(Registry, HandsOutDataByWin32sSizeRules)
{
    HKEY key = Create(HKEY_LOCAL_MACHINE, "Software");
    ASSERT_EQ(SetText(key, "Path", "/opt/qel"), ERROR_SUCCESS);
    DWORD type = 0;
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Path", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    // Eight characters plus the stored zero.
    EXPECT_EQ(size, 9u);
    char buffer[16] = "untouched";
    // Four bytes are too few for nine: ERROR_MORE_DATA with the size needed, the type still set,
    // and the buffer left as it was.
    size = 4;
    type = 0;
    EXPECT_EQ(RegQueryValueExA(key, "Path", nullptr, &type, reinterpret_cast<BYTE *>(buffer), &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 9u);
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_STREQ(buffer, "untouched");
    // A buffer given without a size is refused.
    EXPECT_EQ(RegQueryValueExA(key, "Path", nullptr, &type, reinterpret_cast<BYTE *>(buffer), nullptr),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExA(key, "Missing", nullptr, &type, nullptr, &size), ERROR_FILE_NOT_FOUND);
    // Only the type, or only whether the value is there.
    EXPECT_EQ(RegQueryValueExA(key, "Path", nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(Registry, EnumeratesSubkeysByNameAndValuesInTheOrderSet)
{
    HKEY key = Create(HKEY_LOCAL_MACHINE, "View Server");
    for (const char *name : {"Watch", "locals", "Explorer", "ProgWin"})
        RegCloseKey(Create(key, name));
    // Sorted blind to case, so "locals" falls between "Explorer" and "ProgWin", not after "Watch"
    // as it would by byte order.
    EXPECT_EQ(Subkeys(key), (std::vector<std::string>{"Explorer", "locals", "ProgWin", "Watch"}));
    for (const char *name : {"ViewCat", "MultiInst", "Description"})
        SetNumber(key, name, 1);
    // Values keep the order in which they were first set, not the order of their names.
    EXPECT_EQ(ValueNames(key), (std::vector<std::string>{"ViewCat", "MultiInst", "Description"}));

    char name[8];
    DWORD size = 5; // "Explorer" needs 9
    EXPECT_EQ(RegEnumKeyExA(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    size = sizeof name;
    // Index 4 is one past the last of the four subkeys.
    EXPECT_EQ(RegEnumKeyExA(key, 4, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    DWORD type = 0;
    DWORD number = 0;
    DWORD dataSize = sizeof number;
    size = sizeof name;
    ASSERT_EQ(RegEnumValueA(key, 0, name, &size, nullptr, &type, reinterpret_cast<BYTE *>(&number), &dataSize),
              ERROR_SUCCESS);
    EXPECT_STREQ(name, "ViewCat");
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(type, DWORD(REG_DWORD));
    EXPECT_EQ(number, 1u);
    // Two bytes cannot hold the DWORD; the call reports the 4 bytes needed.
    dataSize = 2;
    size = sizeof name;
    EXPECT_EQ(RegEnumValueA(key, 0, name, &size, nullptr, &type, reinterpret_cast<BYTE *>(&number), &dataSize),
              ERROR_MORE_DATA);
    EXPECT_EQ(dataSize, 4u);
    size = sizeof name;
    // Index 3 is one past the three values.
    EXPECT_EQ(RegEnumValueA(key, 3, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

    HKEY reader = nullptr;
    ASSERT_EQ(Open(key, nullptr, KEY_QUERY_VALUE, &reader), ERROR_SUCCESS);
    size = sizeof name;
    // KEY_QUERY_VALUE alone does not allow listing subkeys, which needs KEY_ENUMERATE_SUB_KEYS.
    EXPECT_EQ(RegEnumKeyExA(reader, 0, name, &size, nullptr, nullptr, nullptr, nullptr), ERROR_ACCESS_DENIED);
    RegCloseKey(reader);
    RegCloseKey(key);
}

TEST_F(Registry, DeletesOnlyKeysWithoutSubkeys)
{
    RegCloseKey(Create(HKEY_LOCAL_MACHINE, "Software\\Tosk\\Qelvane"));
    // "Software\\Tosk" still has "Qelvane" below it, so it is refused with ERROR_ACCESS_DENIED.
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Tosk"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Missing"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, ""), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, nullptr), ERROR_INVALID_PARAMETER);
    // The path matches blind to case; with "Qelvane" gone, "Tosk" has no subkeys and the next
    // delete succeeds.
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "SOFTWARE\\TOSK\\QELVANE"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Tosk"), ERROR_SUCCESS);
    HKEY key = nullptr;
    EXPECT_EQ(Open(HKEY_LOCAL_MACHINE, "Software\\Tosk", KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(Subkeys(HKEY_LOCAL_MACHINE), std::vector<std::string>{"Software"});
}

TEST_F(Registry, LeavesHandlesOfADeletedKeyOnlyToBeClosed)
{
    HKEY key = Create(HKEY_LOCAL_MACHINE, "Software\\Gone");
    ASSERT_EQ(SetNumber(key, "x", 1), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\Gone"), ERROR_SUCCESS);
    // The handle stays in the table after its key is deleted, but every use except closing gives
    // ERROR_KEY_DELETED.
    EXPECT_EQ(SetNumber(key, "x", 2), ERROR_KEY_DELETED);
    EXPECT_EQ(RegQueryValueExA(key, "x", nullptr, nullptr, nullptr, nullptr), ERROR_KEY_DELETED);
    HKEY sub = nullptr;
    EXPECT_EQ(RegCreateKeyExA(key, "Sub", 0, nullptr, 0, KEY_READ, nullptr, &sub, nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    // A new key of the same name is a new key.
    key = Create(HKEY_LOCAL_MACHINE, "Software\\Gone");
    // The value set before the delete is not carried over to the new key of that name.
    EXPECT_EQ(RegQueryValueExA(key, "x", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST_F(Registry, DeletesValuesByNameAndTheDefaultValueByNull)
{
    HKEY key = Create(HKEY_LOCAL_MACHINE, "Software");
    SetText(key, nullptr, "default");
    SetNumber(key, "Count", 3);
    // Deleting matches names blind to case; deleting again finds nothing.
    EXPECT_EQ(RegDeleteValueA(key, "COUNT"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(key, "Count"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueA(key, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(key), std::vector<std::string>{});
    RegCloseKey(key);
}

TEST_F(Registry, RefusesWhatBreaksItsLimits)
{
    HKEY key = Create(HKEY_LOCAL_MACHINE, "Software");
    // One byte past 1 MB is refused; exactly 1 MB is accepted.
    std::vector<BYTE> big((1u << 20) + 1);
    EXPECT_EQ(RegSetValueExA(key, "Big", 0, REG_BINARY, big.data(), static_cast<DWORD>(big.size())),
              ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegSetValueExA(key, "Big", 0, REG_BINARY, big.data(), static_cast<DWORD>(big.size() - 1)),
              ERROR_SUCCESS);
    // NULL data is refused when the size is not zero.
    EXPECT_EQ(RegSetValueExA(key, "Nothing", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
    RegCloseKey(key);

    std::string deep;
    // 512 names with a trailing backslash put the created key 512 levels below the root, the
    // deepest allowed, so one level more is refused.
    for (int level = 0; level < 512; ++level)
        deep += "k\\";
    HKEY deepest = Create(HKEY_LOCAL_MACHINE, deep.c_str());
    HKEY below = nullptr;
    EXPECT_EQ(RegCreateKeyExA(deepest, "k", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &below, nullptr),
              ERROR_INVALID_PARAMETER);
    RegCloseKey(deepest);
}

TEST_F(Registry, StartsAgainEmptyWithEveryHandleGone)
{
    HKEY key = Create(HKEY_LOCAL_MACHINE, "Software");
    // The old handle is dropped with the tree, so closing it afterwards gives
    // ERROR_INVALID_HANDLE.
    ASSERT_EQ(QelUseRegistryFile(nullptr), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(key), ERROR_INVALID_HANDLE);
    EXPECT_EQ(Subkeys(HKEY_LOCAL_MACHINE), std::vector<std::string>{});
}

} // namespace
