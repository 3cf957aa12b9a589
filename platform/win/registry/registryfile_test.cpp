/*
 * Tests the registry text and the file that holds it. The first tests build trees in
 * RegistryRoots, then write and read them back. They check the exact lines written, what a
 * forgiving read leaves out and counts, the limits and the header. The RegistryFile fixture drives
 * the Win32 calls against a file in a fresh temporary folder named through QelUseRegistryFile. It
 * checks that changes are written and come back after a reload, that a damaged file is set aside,
 * that a file without the header is never written and that a change that cannot be written is
 * still held.
 */
#include "registryfile.h"

#include "windows.h"
#include "testing/emptyregistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using qelwin::ReadRegistryText;
using qelwin::RegistryKey;
using qelwin::RegistryRoots;
using qelwin::WriteRegistryText;

// Gives the bytes of text without a terminator. Callers that want REG_SZ data with its zero build
// the std::string with an explicit length that counts it, as "kept", 5.
std::vector<BYTE> Bytes(const std::string &text)
{
    return {text.begin(), text.end()};
}

// Walks down from HKEY_LOCAL_MACHINE only, one FindSubkey per step, and returns null as soon as a
// step is missing.
const qelwin::RegistryValue *Value(const RegistryRoots &roots, std::vector<std::string> path, const char *name)
{
    std::shared_ptr<RegistryKey> key = roots.localMachine;
    for (const std::string &step : path) {
        key = key->FindSubkey(step);
        if (!key)
            return nullptr;
    }
    return key->FindValue(name);
}

TEST(RegistryText, GivesTheSameTreeBackWithEveryNameAndByte)
{
    RegistryRoots roots = RegistryRoots::MakeEmpty();
    bool created = false;
    // This name holds '%', '"', brackets, a byte above 0x7E and a control byte: each needs
    // escaping, or for the brackets must survive inside a key line.
    auto key = roots.localMachine->AddSubkey("Software", &created)->AddSubkey("100% \"odd\" ]key[ \xE9\x01", &created);
    // Backslashes inside value data stay as they are and split nothing. The length 25 counts the
    // terminating zero.
    key->SetValue("", REG_SZ, Bytes(std::string("default\\with\\backslashes", 25)));
    key->SetValue("quote\" percent% tab\t", REG_SZ, Bytes(std::string("\xE9t\xE9\n\"%", 7)));
    // A value named "@" must stay apart from the default value, which is written as '@'.
    key->SetValue("@", REG_DWORD, {1, 2, 3, 4});
    // This and the next two values fit neither the sz: nor the dword: form, so they must survive
    // through hex(T): a three-byte DWORD, a REG_SZ without its zero and one with a zero inside.
    key->SetValue("short dword", REG_DWORD, {1, 2, 3});
    key->SetValue("unterminated", REG_SZ, Bytes("abc"));
    key->SetValue("zero inside", REG_SZ, Bytes(std::string("a\0b", 4)));
    key->SetValue("binary", REG_BINARY, {0, 0xFF, 0x7F});
    // Empty binary data is written as "hex:" with no digits.
    key->SetValue("empty", REG_BINARY, {});
    // A type needing all eight hex digits.
    key->SetValue("other", 0x12345678, {9});
    // A key without values, which must still be written to survive.
    roots.classesRoot->AddSubkey("Empty Key", &created);
    // A value set directly on a root key.
    roots.currentUser->SetValue("at the root", REG_DWORD, {0, 0, 0, 0});

    std::string text = WriteRegistryText(roots);
    ASSERT_TRUE(qelwin::HasRegistryHeader(text));
    RegistryRoots read = RegistryRoots::MakeEmpty();
    qelwin::RegistryTextProblems problems = ReadRegistryText(text, read);
    EXPECT_EQ(problems.linesLeftOut, 0u);
    // Byte-for-byte equality shows that the read tree writes exactly as the original did, order
    // included.
    EXPECT_EQ(WriteRegistryText(read), text);
    // The lookup uses other cases, including 0xC9 for 0xE9, so it passes only if names read back
    // still compare blind to case in code page 1252.
    const qelwin::RegistryValue *value = Value(read, {"software", "100% \"ODD\" ]KEY[ \xC9\x01"}, "QUOTE\" percent% tab\t");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->data, Bytes(std::string("\xE9t\xE9\n\"%", 7)));
    EXPECT_NE(read.classesRoot->FindSubkey("empty key"), nullptr);
}

TEST(RegistryText, WritesReadableLinesForTheCommonForms)
{
    RegistryRoots roots = RegistryRoots::MakeEmpty();
    bool created = false;
    auto key = roots.localMachine->AddSubkey("Software", &created);
    // The length 9 counts the zero, so this is plain text and takes the sz: form with its
    // backslash unescaped.
    key->SetValue("", REG_SZ, Bytes(std::string("C:\\Tools", 9)));
    key->SetValue("ViewCat", REG_DWORD, {0x0A, 0, 0, 0});
    key->SetValue("Layout", REG_BINARY, {0x0A, 0x0B});
    std::string text = WriteRegistryText(roots);
    // Expects the default written as '@', lower-case dword digits and the values in the order they
    // were set.
    EXPECT_NE(text.find("\n[HKEY_LOCAL_MACHINE\\Software]\n@=sz:\"C:\\Tools\"\n\"ViewCat\"=dword:0000000a\n"
                        "\"Layout\"=hex:0a0b\n"),
              std::string::npos)
        << text;
}

TEST(RegistryText, LeavesOutWhatItCannotReadAndKeepsTheRest)
{
    // The header line and one key line end in CRLF, which must be accepted. The five value lines
    // after "good" break the value format, and the HKEY_NOWHERE line names no root and takes its
    // "orphan" line with it. "%G0" is a broken escape and the doubled backslash gives an empty
    // name: nine lines in all.
    const std::string text = "QELREGISTRY 1\r\n"
                             "; a comment\n"
                             "\n"
                             "[HKEY_LOCAL_MACHINE\\Software]\r\n"
                             "\"good\"=dword:00000001\n"
                             "\"bad dword\"=dword:1\n"
                             "\"bad hex\"=hex:abc\n"
                             "\"bad escape\"=sz:\"%zz\"\n"
                             "\"unclosed\"=sz:\"text\n"
                             "no name=sz:\"x\"\n"
                             "[HKEY_NOWHERE\\Software]\n"
                             "\"orphan\"=dword:00000002\n"
                             "[HKEY_LOCAL_MACHINE\\Made\\Bad%G0]\n"
                             "[HKEY_LOCAL_MACHINE\\Software\\\\Twice]\n"
                             "[HKEY_LOCAL_MACHINE\\Software]\n"
                             "\"also good\"=sz:\"kept\"\n";
    RegistryRoots roots = RegistryRoots::MakeEmpty();
    qelwin::RegistryTextProblems problems = ReadRegistryText(text, roots);
    EXPECT_EQ(problems.linesLeftOut, 9u);
    // "bad dword" is the sixth line, counting the header as the first.
    EXPECT_EQ(problems.firstLineLeftOut, 6u);
    ASSERT_NE(Value(roots, {"Software"}, "good"), nullptr);
    EXPECT_EQ(Value(roots, {"Software"}, "good")->data, (std::vector<BYTE>{1, 0, 0, 0}));
    EXPECT_EQ(Value(roots, {"Software"}, "also good")->data, Bytes(std::string("kept", 5)));
    EXPECT_EQ(roots.localMachine->SubkeyCount(), 1u); // "Made" was not made by its broken line
    // The doubled-backslash line added neither "Twice" nor an empty-named key under Software.
    EXPECT_EQ(roots.localMachine->FindSubkey("Software")->SubkeyCount(), 0u);
}

TEST(RegistryText, RefusesWhatBreaksTheLimits)
{
    // A path of 513 levels, expected to break kMaxKeyDepth.
    std::string deep = "[HKEY_CURRENT_USER";
    for (int level = 0; level < 513; ++level)
        deep += "\\k";
    // Eight lines are expected to fail: a 256-character key name, the deep path, a name escaping a
    // backslash, a name escaping a zero, a 16384-character value name, a value name escaping a
    // zero, binary data one byte over 1 MiB and a nine-digit type. Only the "k" key line is good.
    const std::string text = "QELREGISTRY 1\n"
                             "[HKEY_CURRENT_USER\\" + std::string(256, 'n') + "]\n" + deep + "]\n"
                             "[HKEY_CURRENT_USER\\with%5Cbackslash]\n"
                             "[HKEY_CURRENT_USER\\with%00zero]\n"
                             "[HKEY_CURRENT_USER\\k]\n"
                             "\"" + std::string(16384, 'v') + "\"=dword:00000000\n"
                             "\"zero%00inside\"=dword:00000000\n"
                             "\"big\"=hex:" + std::string(2 * ((1 << 20) + 1), '0') + "\n"
                             "\"type too wide\"=hex(123456789):00\n";
    RegistryRoots roots = RegistryRoots::MakeEmpty();
    EXPECT_EQ(ReadRegistryText(text, roots).linesLeftOut, 8u);
    // None of the refused key lines added another subkey under HKEY_CURRENT_USER.
    EXPECT_EQ(roots.currentUser->SubkeyCount(), 1u);
    // Every value line under "k" was refused, so it holds nothing.
    EXPECT_EQ(roots.currentUser->FindSubkey("k")->ValueCount(), 0u);
}

TEST(RegistryText, KnowsItsHeader)
{
    // The bare header with no line end is accepted.
    EXPECT_TRUE(qelwin::HasRegistryHeader("QELREGISTRY 1"));
    EXPECT_TRUE(qelwin::HasRegistryHeader("QELREGISTRY 1\r\n[HKEY_CLASSES_ROOT]\n"));
    EXPECT_FALSE(qelwin::HasRegistryHeader(""));
    // A longer version number fails, because the header must end the line.
    EXPECT_FALSE(qelwin::HasRegistryHeader("QELREGISTRY 12\n"));
    EXPECT_FALSE(qelwin::HasRegistryHeader("root:x:0:0:root:/root:/bin/bash\n"));
}

// The registry kept in a file of a folder of its own.
class RegistryFile : public EmptyRegistry {
protected:
    // The base SetUp runs first. mkdtemp replaces the X's in place with a unique name, and a
    // failing ASSERT here stops the test before its body runs.
    void SetUp() override
    {
        EmptyRegistry::SetUp();
        std::string pattern = ::testing::TempDir() + "qelreg_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        path_ = folder_ + "/registry";
    }

    // The base TearDown runs before the folder, with the file and anything set aside beside it, is
    // removed.
    void TearDown() override
    {
        EmptyRegistry::TearDown();
        std::filesystem::remove_all(folder_);
    }

    // Reads the whole file as raw bytes, so CRs compare exactly; a missing file gives an empty
    // text.
    static std::string Contents(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Binary mode writes the text byte for byte, with no newline translation.
    static void Write(const std::string &path, const std::string &text)
    {
        std::ofstream out(path, std::ios::binary);
        out << text;
    }

    // Creates or opens path under HKEY_LOCAL_MACHINE and stores number as a four-byte REG_DWORD.
    // Returns the first result that is not ERROR_SUCCESS, and closes the key whenever it was
    // opened.
    static LONG SetNumber(const char *path, const char *name, DWORD number)
    {
        HKEY key = nullptr;
        LONG result = RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        if (result != ERROR_SUCCESS)
            return result;
        result = RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&number), sizeof number);
        RegCloseKey(key);
        return result;
    }

    // Reads at most four bytes into number; the value's type is not checked.
    static LONG GetNumber(const char *path, const char *name, DWORD *number)
    {
        HKEY key = nullptr;
        LONG result = RegOpenKeyExA(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key);
        if (result != ERROR_SUCCESS)
            return result;
        DWORD size = sizeof *number;
        result = RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE *>(number), &size);
        RegCloseKey(key);
        return result;
    }

    std::string folder_;
    std::string path_;
};

TEST_F(RegistryFile, KeepsEveryChangeForTheNextStart)
{
    ASSERT_EQ(QelUseRegistryFile(path_.c_str()), ERROR_SUCCESS); // no file yet
    // Starting with a missing file writes nothing.
    EXPECT_FALSE(std::filesystem::exists(path_));
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{EF0E9413-D9B2-11D1-BC34-006097125629}\\InprocServer32", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Creating the key alone already writes the file, before any value is set.
    EXPECT_NE(Contents(path_).find("InprocServer32]"), std::string::npos);
    const char library[] = "/opt/qel/lib/libKorvex.so";
    // sizeof library counts the zero, so the data are plain REG_SZ text.
    ASSERT_EQ(RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(library), sizeof library),
              ERROR_SUCCESS);
    const BYTE binary[] = {1, 0, 2};
    ASSERT_EQ(RegSetValueExA(key, "Layout", 0, REG_BINARY, binary, sizeof binary), ERROR_SUCCESS);
    // Type 11 takes the hex(T) form; deleting the value afterwards checks that deletions are
    // written too.
    ASSERT_EQ(RegSetValueExA(key, "Odd", 0, 11, binary, sizeof binary), ERROR_SUCCESS);
    ASSERT_EQ(SetNumber("Software\\Tosk", "Count", 42), ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteValueA(key, "Odd"), ERROR_SUCCESS);
    RegCloseKey(key);
    // Only the registry's own file is left: the new text replaced the old in one step.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()), 1);

    // The registry is named again after a null, and the checks below expect what the file kept.
    ASSERT_EQ(QelUseRegistryFile(nullptr), ERROR_SUCCESS);
    ASSERT_EQ(QelUseRegistryFile(path_.c_str()), ERROR_SUCCESS);
    // The GUID is spelled in lower case here, so the key must be found blind to case.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CLASSES_ROOT, "CLSID\\{ef0e9413-d9b2-11d1-bc34-006097125629}\\InprocServer32", 0,
                            KEY_READ, &key),
              ERROR_SUCCESS);
    char text[64] = {};
    DWORD size = sizeof text;
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE *>(text), &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_SZ));
    // The size read back counts the terminator, as it did when set.
    EXPECT_EQ(size, sizeof library);
    EXPECT_STREQ(text, library);
    BYTE read[8] = {};
    size = sizeof read;
    EXPECT_EQ(RegQueryValueExA(key, "Layout", nullptr, &type, read, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_BINARY));
    EXPECT_EQ(std::vector<BYTE>(read, read + size), std::vector<BYTE>(binary, binary + 3));
    EXPECT_EQ(RegQueryValueExA(key, "Odd", nullptr, nullptr, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
    DWORD number = 0;
    EXPECT_EQ(GetNumber("Software\\Tosk", "Count", &number), ERROR_SUCCESS);
    EXPECT_EQ(number, 42u);
}

TEST_F(RegistryFile, KeepsADamagedFileAsideBeforeWritingTheGoodPart)
{
    const std::string damaged = "QELREGISTRY 1\n"
                                "[HKEY_LOCAL_MACHINE\\Software]\n"
                                "\"Count\"=dword:00000007\n"
                                "\"Broken\"=dword:7\n";
    // The last line breaks the dword form, so reading keeps only "Count".
    Write(path_, damaged);
    ASSERT_EQ(QelUseRegistryFile(path_.c_str()), ERROR_SUCCESS);
    DWORD number = 0;
    EXPECT_EQ(GetNumber("Software", "Count", &number), ERROR_SUCCESS);
    EXPECT_EQ(number, 7u);
    EXPECT_EQ(Contents(path_), damaged); // reading writes nothing

    // The first change sets the damaged text aside in a ".damaged" file. The file is then
    // rewritten from the tree, which never held "Broken".
    ASSERT_EQ(SetNumber("Software", "Added", 8), ERROR_SUCCESS);
    EXPECT_EQ(Contents(path_ + ".damaged"), damaged);
    // Reloading shows both the kept value and the newly added one.
    ASSERT_EQ(QelUseRegistryFile(path_.c_str()), ERROR_SUCCESS);
    EXPECT_EQ(GetNumber("Software", "Count", &number), ERROR_SUCCESS);
    EXPECT_EQ(number, 7u);
    EXPECT_EQ(GetNumber("Software", "Added", &number), ERROR_SUCCESS);
    EXPECT_EQ(number, 8u);
    EXPECT_EQ(Contents(path_).find("Broken"), std::string::npos);
}

TEST_F(RegistryFile, NeverWritesAFileThatIsNoRegistry)
{
    const std::string other = "root:x:0:0:root:/root:/bin/bash\n";
    Write(path_, other);
    // A file without the header is refused. Later changes then fail with ERROR_CANTWRITE, and the
    // file keeps its bytes.
    EXPECT_EQ(QelUseRegistryFile(path_.c_str()), ERROR_CANTREAD);
    EXPECT_EQ(SetNumber("Software", "Count", 1), ERROR_CANTWRITE);
    EXPECT_EQ(Contents(path_), other);

    EXPECT_EQ(QelUseRegistryFile(folder_.c_str()), ERROR_CANTREAD); // a folder
    EXPECT_EQ(SetNumber("Software", "Count", 1), ERROR_CANTWRITE);
}

TEST_F(RegistryFile, ReportsAChangeThatCannotBeWrittenAndStillHoldsIt)
{
    std::string unreachable = folder_ + "/missing folder/registry";
    // A path inside a folder that does not exist is still accepted at the start.
    ASSERT_EQ(QelUseRegistryFile(unreachable.c_str()), ERROR_SUCCESS);
    HKEY key = nullptr;
    // The write fails and the handle stays null, yet the key is held in memory and opens on the
    // next line.
    EXPECT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_CANTWRITE);
    EXPECT_EQ(key, nullptr);
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    DWORD number = 5;
    EXPECT_EQ(RegSetValueExA(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&number), sizeof number),
              ERROR_CANTWRITE);
    RegCloseKey(key);
    number = 0;
    // The value set despite ERROR_CANTWRITE is still held.
    EXPECT_EQ(GetNumber("Software", "Count", &number), ERROR_SUCCESS);
    EXPECT_EQ(number, 5u);
    // Once the folder is there, the next change writes them all.
    std::filesystem::create_directory(folder_ + "/missing folder");
    ASSERT_EQ(SetNumber("Software", "Other", 6), ERROR_SUCCESS);
    // Reloading from the file shows that the earlier value was written along with the later
    // change.
    ASSERT_EQ(QelUseRegistryFile(unreachable.c_str()), ERROR_SUCCESS);
    EXPECT_EQ(GetNumber("Software", "Count", &number), ERROR_SUCCESS);
    EXPECT_EQ(number, 5u);
}

TEST_F(RegistryFile, TakesAnEmptyFileAsAnEmptyRegistry)
{
    // An empty file lacks the header, yet it is taken as an empty registry rather than refused,
    // and the first change writes a full text that begins with the header.
    Write(path_, "");
    ASSERT_EQ(QelUseRegistryFile(path_.c_str()), ERROR_SUCCESS);
    ASSERT_EQ(SetNumber("Software", "Count", 1), ERROR_SUCCESS);
    EXPECT_TRUE(qelwin::HasRegistryHeader(Contents(path_)));
}

} // namespace
