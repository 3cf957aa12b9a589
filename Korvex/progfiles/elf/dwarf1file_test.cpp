// The DWARF 1.1 globals and module passes on testdata/elf/dwarf1-units.elf, whose entries
// make-dwarf1.py lists; the rows expected were worked out from those entries by hand.
#include "elffile.h"

#include <debugserver.h>
#include <hostsymbolpartners.h>
#include <testing/symdbtesting.h>

#include "testing/dwarftesting.h"
#include "testing/elftesting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using QelHost::CHostDebugServer;

// Fields are compared as decimal text, so every number in a row goes through here, the packed
// indexes from P too.
std::string N(LONG value)
{
    return std::to_string(value);
}

// Fields are separated by tabs with none at the ends: Join({"1", "main"}) gives "1\tmain". Because
// the separator depends on whether text is still empty, an empty first field would leave no tab;
// every caller starts with a number.
std::string Join(std::initializer_list<std::string> fields)
{
    std::string text;
    for (const std::string &field : fields)
        text += (text.empty() ? "" : "\t") + field;
    return text;
}

// Packed index of number `n` in module `m`.
std::string P(LONG m, LONG n)
{
    // The module goes into the bits above 18 and the number into the 18 below, so n must stay
    // below 0x40000 for n >> 18 to give m back. For example, P(1, INT) is (1 << 18) | 0x3FFF9 =
    // 262144 + 262137 = 524281, the value that the deep test spells out.
    return N((m << 18) | n);
}

// Entries of dwarf1-units.elf by their offsets in their units (make-dwarf1.py prints them).
const LONG FLAGS = 89, INNER = 275, COLOR = 433, GRID = 490, NAMES = 527, PP = 810, FN = 714, B = 54, C = 103;
// These lie at the top of the 18-bit range that P leaves for the number, above S (0x3FF9B) in the
// types test. The entry offsets above stay far below them.
const LONG INT = 0x3FFF9, CHAR = 0x3FFFF, LONG_TYPE = 0x3FFF6, VOID = 0x3FFEC;

// Each test gets a fresh folder, a host debug server and an empty program.mdb. The reader writes
// into that database, and the row helpers read it back as tab-joined text.
class Dwarf1FileTest : public symdbtest::FolderTest {
protected:
    // An ASSERT here returns from SetUp only. gtest then skips the test body.
    void SetUp() override
    {
        FolderTest::SetUp();
        CComObject<CHostDebugServer> *server = nullptr;
        ASSERT_EQ(CComObject<CHostDebugServer>::CreateInstance(&server), S_OK);
        m_server = server;
        // The cast picks the IQelHostHolder base to give one IUnknown. m_host holds the reference
        // that keeps the server alive, while m_server is a plain pointer into the same object.
        m_host = static_cast<IQelHostHolder *>(server);
        ASSERT_TRUE(m_database.Create(PathOf("program.mdb")));
    }
    void TearDown() override
    {
        // The PCP test attaches a symbol server. A failed ASSERT there returns before its own
        // reset, so the server is detached here too, before the database closes.
        m_server->SetSymbolServer(nullptr);
        m_database.Close(FALSE);
        FolderTest::TearDown();
    }

    // Loads `sample` and reads every module.
    void LoadAll(const char *sample, int modules)
    {
        // The calls must come in this order: Open, ReadSections, ReadGlobals, then one ReadModules
        // per module, counted from 1.
        CELFFile reader(m_database, 1, m_host);
        ASSERT_TRUE(reader.Open(ElfSamplePath(sample).c_str(), nullptr));
        ASSERT_EQ(reader.ReadSections(nullptr), 1) << reader.GetFailureText();
        ASSERT_EQ(reader.ReadGlobals(nullptr), 1);
        // The first module that fails stops the load, and its number goes into the message.
        for (int modul = 1; modul <= modules; ++modul)
            ASSERT_EQ(reader.ReadModules(modul, 0), 1) << modul;
        // One past the last module must give 0. This checks that the sample has exactly `modules`
        // units.
        EXPECT_EQ(reader.ReadModules(modules + 1, 0), 0);
    }

    // One row per function, in table order: index, name, address, length, return type and scope.
    // The functions test compares the whole vector, so this order matters.
    std::vector<std::string> Functions()
    {
        std::vector<std::string> rows;
        CDBFunctions f(m_database.GetDatabase());
        for (f.Open(); !f.IsEOF(); f.MoveNext())
            rows.push_back(Join({N(f.m_FunctionIndex), std::string(f.m_Name), N(f.m_AddressValue), N(f.m_Length),
                                 N(f.m_ReturnType), N(f.m_Scope)}));
        return rows;
    }
    // Module rows of Symbols: module, kind, scope, name, Data_1 to Data_6.
    std::vector<std::string> Symbols()
    {
        std::vector<std::string> rows;
        CDBSymbolInfo s(m_database.GetDatabase());
        // Rows whose module index is 0 or less are left out.
        for (s.Open(); !s.IsEOF(); s.MoveNext())
            if (s.m_ModulIndex > 0)
                rows.push_back(Join({N(s.m_ModulIndex), N(s.m_SymbolID), N(s.m_ScopeIndex), std::string(s.m_Name),
                                     N(s.m_Data_1), N(s.m_Data_2), N(s.m_Data_3), N(s.m_Data_4), N(s.m_Data_5),
                                     N(s.m_Data_6)}));
        return rows;
    }
    // Row form: packed index, type kind, name, then Data_1 to Data_4.
    std::vector<std::string> Types()
    {
        std::vector<std::string> rows;
        CDBTypeInfo t(m_database.GetDatabase());
        for (t.Open(); !t.IsEOF(); t.MoveNext())
            rows.push_back(Join({N(t.m_TypeIndex), N(t.m_TypeID), std::string(t.m_Name), N(t.m_Data_1),
                                 N(t.m_Data_2), N(t.m_Data_3), N(t.m_Data_4)}));
        return rows;
    }
    // Row form: line, address, section index, source file index.
    std::vector<std::string> Lines()
    {
        std::vector<std::string> rows;
        CDBSourceLines l(m_database.GetDatabase());
        for (l.Open(); !l.IsEOF(); l.MoveNext())
            rows.push_back(Join({N(l.m_SourceLine), N(l.m_AddressValue), N(l.m_SectionIndex), N(l.m_SourceFileIndex)}));
        return rows;
    }
    // Row form: index, name and the file's type value, which is 1000 for a file with lines, 0 for
    // shapes.cpp, and 1002 for uart.pcp under a PCP.
    std::vector<std::string> Files()
    {
        std::vector<std::string> rows;
        CDBSourceFiles f(m_database.GetDatabase());
        for (f.Open(); !f.IsEOF(); f.MoveNext())
            rows.push_back(Join({N(f.m_SourceFileIndex), std::string(f.m_Name), N(f.m_Type)}));
        return rows;
    }

    // Only presence is checked: order and extra rows pass. Each missing row fails on its own, with
    // the row in the message.
    static void ExpectAll(const std::vector<std::string> &rows, std::initializer_list<std::string> expected)
    {
        for (const std::string &row : expected)
            EXPECT_TRUE(std::find(rows.begin(), rows.end(), row) != rows.end()) << row;
    }
    // The count is of rows that contain `part` anywhere. Callers wrap a name in tabs, as in
    // "\tshared\t", so that it matches one whole field.
    static size_t CountNamed(const std::vector<std::string> &rows, const std::string &part)
    {
        return std::count_if(rows.begin(), rows.end(),
                             [&](const std::string &row) { return row.find(part) != std::string::npos; });
    }

    CHostDebugServer *m_server = nullptr;
    CComPtr<IUnknown> m_host;
    CQelDatabase m_database;
};

TEST_F(Dwarf1FileTest, FunctionsAreNamedAsTheirUnitsLanguageAndClassSay)
{
    // Scope -n marks a global subroutine of module n, and +n one that is not global. Addresses are
    // decimal: main at 4096 = 0x1000.
    LoadAll("dwarf1-units.elf", 5);
    // "helper" takes its name and type (char *, a pointer numbered after its own entry)
    // from its origin. Member functions: "this" is left out, and without another
    // parameter there are no parentheses. uart.pcp is no PCP module without a PCP.
    EXPECT_EQ(Functions(), (std::vector<std::string>{
                               Join({"1", "main", "4096", "64", P(1, INT), "-1"}),
                               Join({"2", "helper", "4160", "32", P(1, 1302), "1"}),
                               Join({"3", "second", "4288", "32", P(2, VOID), "-2"}),
                               Join({"4", "from_header", "4320", "16", P(2, VOID), "2"}),
                               Join({"5", "C::f(int a, char* p)", "4352", "16", P(3, VOID), "-3"}),
                               Join({"6", "C::g", "4368", "8", P(3, VOID), "-3"}),
                               Join({"7", "C::h(const int& v, B named)", "4376", "8", P(3, VOID), "-3"}),
                               Join({"8", "plain(int)", "4384", "32", P(3, VOID), "-3"}),
                               Join({"9", "uart_isr", "16", "16", P(4, VOID), "-4"}),
                               // The nameless subroutine has no row; the nameless unit does.
                               Join({"10", "lone", "4336", "16", P(5, VOID), "-5"}),
                           }));
    CDBModuls moduls(m_database.GetDatabase());
    moduls.Open();
    // The fifth unit has no name, so its row takes one built from its module index.
    moduls.MoveLast();
    EXPECT_STREQ(moduls.m_Name, "_unnamed_modul5");
}

TEST_F(Dwarf1FileTest, VariablesAreWrittenOnceWhereverTheyAreDeclared)
{
    LoadAll("dwarf1-units.elf", 5);
    // Kind 5 rows are globals, 4 statics of a unit, and 3 statics of a subroutine or block. After
    // the name come the type, 1, the address, 0, the unit's file and the function index; -1 fills
    // unused fields.
    const std::vector<std::string> rows = Symbols();
    ExpectAll(rows, {
                        Join({"1", "5", "1", "grid", P(1, GRID), "1", "8192", "0", "-1", "-1"}),
                        Join({"1", "5", "1", "pp", P(1, PP + 2), "1", "8216", "0", "-1", "-1"}),
                        // Declared in full.c, defined in second.c: the definition only.
                        Join({"2", "5", "2", "shared", P(2, INT), "1", "8224", "0", "-1", "-1"}),
                        // Declared only: at its address in the symbol table.
                        Join({"1", "5", "1", "only_declared", P(1, LONG_TYPE), "1", "8228", "0", "-1", "-1"}),
                        Join({"3", "5", "3", "C::counter", P(3, INT), "1", "8256", "0", "-1", "-1"}),
                        Join({"3", "5", "3", "C::limit", P(3, INT), "1", "8260", "0", "-1", "-1"}),
                        // Statics: the scope is the running number of the subroutine or
                        // block that holds them (the second block has no address, and
                        // counts), with the unit's file and the function's index.
                        Join({"1", "4", "1", "file_static", P(1, CHAR), "1", "8232", "0", "1", "-1"}),
                        Join({"1", "3", "1", "calls", P(1, INT), "1", "8236", "0", "1", "1"}),
                        Join({"1", "3", "2", "inner_static", P(1, INT), "1", "8240", "0", "1", "1"}),
                        Join({"1", "3", "3", "deep", P(1, INT), "1", "8244", "0", "1", "1"}),
                        Join({"4", "3", "2", "rx", P(4, CHAR), "1", "36864", "0", "5", "9"}),
                    });
    // shared is declared in one unit and defined in another. The definition's row alone is
    // written, and the declaration is not written as well.
    EXPECT_EQ(CountNamed(rows, "\tshared\t"), 1u);
    // A declaration without a location gets a row only if the symbol table gives its address.
    EXPECT_EQ(CountNamed(rows, "\tmissing\t"), 0u) << "declared, and not in the symbol table";
}

TEST_F(Dwarf1FileTest, CodeEntriesGiveBlocksParametersLocalsLabelsAndLifetimes)
{
    LoadAll("dwarf1-units.elf", 5);
    // Kind 8 rows are scopes with an address and a length: main at 4096 for 64 bytes, a block
    // inside it at 4112 for 16, and helper at 4160 for 32, as in the functions table. Kind 12 rows
    // come in pairs that open and close an address range for the variable of that scope.
    ExpectAll(Symbols(), {
                             Join({"1", "8", "1", "", "0", "1", "4096", "64", "-1", "-1"}),
                             Join({"1", "8", "2", "", "1", "1", "4112", "16", "-1", "-1"}),
                             Join({"1", "8", "5", "", "0", "1", "4160", "32", "-1", "-1"}),
                             // argc: at r11 - 8 from the body's begin to its end.
                             Join({"1", "12", "1", "", "4100", "2", "-8", "11", "-1", "-1"}),
                             Join({"1", "12", "1", "", "4156", "6", "-1", "-1", "-1", "-1"}),
                             Join({"1", "1", "1", "argc", P(1, INT), "5", "1", "1", "-1", "-1"}),
                             // i: its location list, counted from the unit's low address.
                             Join({"1", "12", "2", "", "4096", "3", "4", "0", "-1", "-1"}),
                             Join({"1", "12", "2", "", "4104", "6", "-1", "-1", "-1", "-1"}),
                             Join({"1", "12", "2", "", "4104", "2", "4", "11", "-1", "-1"}),
                             Join({"1", "12", "2", "", "4128", "6", "-1", "-1", "-1", "-1"}),
                             Join({"1", "2", "1", "i", P(1, INT), "5", "2", "1", "-1", "-1"}),
                             Join({"1", "9", "1", "again", "-1", "1", "4112", "-1", "-1", "-1"}),
                             Join({"1", "2", "2", "r", P(1, INT), "5", "4", "1", "-1", "-1"}),
                             // No body: the place itself.
                             Join({"1", "1", "2", "p", P(1, 1332), "3", "0", "0", "-1", "-1"}),
                             Join({"3", "1", "5", "this", P(3, 208), "3", "0", "0", "-1", "-1"}),
                             Join({"3", "1", "7", "v", P(3, INT), "3", "1", "0", "-1", "-1"}),
                             Join({"4", "8", "1", "", "0", "1", "16", "16", "-1", "-1"}),
                             Join({"4", "1", "9", "c", P(4, CHAR), "3", "2", "0", "-1", "-1"}),
                             Join({"4", "1", "0", "q", P(4, CHAR), "3", "3", "0", "-1", "-1"}),
                         });
}

TEST_F(Dwarf1FileTest, TypeEntriesAndModifiersGiveTheirTypes)
{
    LoadAll("dwarf1-units.elf", 5);
    // Synthetic numbers count down from S as the pass needs them. S, S - 1 and S - 2 go to the
    // three bit-fields of flags, and S - 3 to the int[3] inside grid's int[2][3].
    const LONG S = 0x3FF9B; // the first synthetic number
    ExpectAll(Types(), {
                           Join({P(1, INT), "0", "int", "32", "11", "0", "0"}),
                           // int **pp: entry + 1 points to int, entry + 2 to that.
                           Join({P(1, PP + 1), "3", "", P(1, INT), "2", "0", "0"}),
                           Join({P(1, PP + 2), "3", "", P(1, PP + 1), "2", "0", "0"}),
                           // Bit-fields: signed through the typedef s32, signed int, unsigned.
                           Join({P(1, FLAGS), "5", "flags", "96", "5", "0", "0"}),
                           Join({P(1, S), "2", "", "4", "0", "1", "0"}),
                           Join({P(1, S - 1), "2", "", "3", "4", "1", "0"}),
                           Join({P(1, S - 2), "2", "", "3", "7", "0", "0"}),
                           Join({P(1, INNER), "5", "inner", "32", "1", "0", "0"}),
                           Join({P(1, INNER + 26), "11", "x", P(1, 0x3FFFC), "16", "0", P(1, INNER)}),
                           // The element list backwards, numbered after the entry.
                           Join({P(1, COLOR), "7", "color", "32", "3", "0", "0"}),
                           Join({P(1, COLOR + 1), "12", "RED", "0", "0", "0", P(1, COLOR)}),
                           Join({P(1, COLOR + 3), "12", "BLUE", "2", "0", "0", P(1, COLOR)}),
                           // int[2][3], and char *[10].
                           Join({P(1, GRID), "4", "", P(1, S - 3), "2", "0", "0"}),
                           Join({P(1, S - 3), "4", "", P(1, INT), "3", "0", "0"}),
                           Join({P(1, NAMES), "4", "", P(1, NAMES + 1), "10", "0", "0"}),
                           Join({P(1, NAMES + 1), "3", "", P(1, CHAR), "2", "0", "0"}),
                           Join({P(1, FN), "9", "", P(1, INT), "2", "0", "0"}),
                           Join({P(1, FN + 16), "10", "", P(1, CHAR), "0", "0", P(1, FN)}),
                           Join({P(1, FN + 26), "10", "", P(1, FN + 27), "0", "0", P(1, FN)}),
                           Join({P(3, C), "5", "C", "64", "1", "0", "0"}),
                           Join({P(3, C + 22), "11", "base_class", P(3, B), "0", "0", P(3, C)}),
                           Join({P(3, C + 43), "11", "a", P(3, INT), "32", "0", P(3, C)}),
                       });
}

TEST_F(Dwarf1FileTest, LinesComeFromTheLineTableOrTheSourceInformationAndFunctionsGetTheirFirst)
{
    LoadAll("dwarf1-units.elf", 5);
    // shapes.cpp has no line table, so its type is 0.
    EXPECT_EQ(Files(), (std::vector<std::string>{"1\tfull.c\t1000", "2\tsecond.c\t1000", "3\tsecond.h\t1000",
                                                 "4\tshapes.cpp\t0", "5\tuart.pcp\t1000"}));
    // main begins before the first line of its section and takes it.
    EXPECT_EQ(Lines(), (std::vector<std::string>{"3\t4100\t0\t1", "5\t4104\t0\t1", "7\t4112\t0\t1", "9\t4160\t0\t1",
                                                 "12\t4164\t0\t1", "14\t4224\t0\t1", "3\t4096\t0\t1", "2\t4288\t1\t2",
                                                 "4\t4296\t1\t2", "10\t4320\t1\t3", "11\t4328\t1\t3"}));
}

TEST_F(Dwarf1FileTest, AFileWithDebugAndDebugInfoIsReadAsDwarf1)
{
    // A one-unit sample whose module is named by its source path.
    LoadAll("dwarf1-sample.elf", 1);
    CDBModuls moduls(m_database.GetDatabase());
    moduls.Open();
    ASSERT_FALSE(moduls.IsEOF());
    EXPECT_STREQ(moduls.m_Name, "src/dwarf1.c");
    EXPECT_EQ(moduls.GetRecordCount(), 1);
}

// The last unit grown by an entry of no known tag to 2 bytes below the synthetic numbers,
// then a structure of three bit-fields: the third bit-field has no number left.
std::vector<BYTE> WithModuleThatCannotBeNumbered()
{
    DwarfTesting::Sample elf("dwarf1-units.elf");
    size_t size = 0;
    const BYTE *debug = elf.Section(".debug", &size);
    std::vector<BYTE> added;
    auto u16 = [&](DWORD v) { added.insert(added.end(), {BYTE(v), BYTE(v >> 8)}); };
    auto u32 = [&](DWORD v) { u16(v & 0xFFFF); u16(v >> 16); };
    // STRUCTURE is 24 + 3 × 30 + 4 = 118 bytes, and WANTED is 0x3FF99. The unit runs from UNIT to
    // the end of .debug, so after the filler and the structure its length is exactly WANTED.
    const DWORD UNIT = 2307, STRUCTURE = 24 + 3 * 30 + 4, WANTED = 0x3FF9B - 2;
    const DWORD filler = WANTED - (static_cast<DWORD>(size) - UNIT) - STRUCTURE;
    // The filler entry's header is 4 + 2 + 2 + 4 = 12 bytes. Its last word gives the filler - 12
    // zero bytes that follow, so the entry is exactly filler bytes long.
    u32(filler); u16(0x7777); u16(0x7774); u32(filler - 12);
    added.resize(added.size() + filler - 12);
    // The copy of .debug comes first, then the filler, so the structure starts at size + filler.
    const DWORD structure = static_cast<DWORD>(size) + filler;
    // The 24-byte header is 4 + 2 + 2 + 4 + 2, then "big" with its zero, then 2 + 4. The word
    // written after it is the offset just past the structure's 118 bytes.
    u32(24); u16(0x13); u16(0x12); u32(structure + STRUCTURE); u16(0x38);
    added.insert(added.end(), {'b', 'i', 'g', 0});
    u16(0xB6); u32(4);
    for (int i = 0; i < 3; ++i) {
        // Each member is 30 bytes: 4 + 2 + 2, then "a" with its zero, then 2 + 2 + 2 + 4 + 2 + 2 +
        // 2 + 4. Only the value i changes from member to member.
        u32(30); u16(0x0D); u16(0x38); added.insert(added.end(), {'a', 0}); u16(0x55); u16(7);
        u16(0xB6); u32(4); u16(0xC5); u16(i); u16(0xD6); u32(1);
    }
    // A last entry made of its 4-byte length alone.
    u32(4);
    std::vector<BYTE> bytes = elf.bytes;
    const int index = elf.image.FindSection(".debug");
    // In an ELF32 section header, bytes 16 and 20 hold the section's file offset and size. The
    // offset is set to the current file length before anything is appended, so it points at the
    // copy. The old bytes stay where they were.
    PatchElf(bytes, ElfSectionField(bytes, index, 16), static_cast<uint32_t>(bytes.size()), 4);
    PatchElf(bytes, ElfSectionField(bytes, index, 20), static_cast<uint32_t>(size + added.size()), 4);
    bytes.insert(bytes.end(), debug, debug + size);
    bytes.insert(bytes.end(), added.begin(), added.end());
    return bytes;
}

TEST_F(Dwarf1FileTest, AModulePassThatFailsLeavesNoneOfItsRowsAndTheModuleUnread)
{
    DamagedElf damaged(WithModuleThatCannotBeNumbered());
    CELFFile reader(m_database, 1, m_host);
    ASSERT_TRUE(reader.Open(damaged.Name(), nullptr));
    ASSERT_EQ(reader.ReadSections(nullptr), 1);
    ASSERT_EQ(reader.ReadGlobals(nullptr), 1);
    // The rows that the globals pass wrote, to compare after the failed module pass.
    const std::vector<std::string> globals = Symbols();
    EXPECT_EQ(reader.ReadModules(5, 0), 0);
    // The failed pass must leave the symbol rows exactly as the globals pass left them.
    EXPECT_EQ(Symbols(), globals);
    for (const std::string &type : Types())
        EXPECT_NE(std::stol(type) >> 18, 5) << type;
    EXPECT_EQ(reader.ReadModules(3, 0), 1) << "the other modules are read";
    CDBModuls moduls(m_database.GetDatabase());
    moduls.Open();
    moduls.MoveLast();
    EXPECT_EQ(moduls.m_ModulIndex, 5);
    // The failed module keeps its row but stays marked as not read.
    EXPECT_FALSE(moduls.m_Analyzed);
}

// A PCP debugger whose code window starts at 0x8000: uart.pcp's word addresses.
TEST_F(Dwarf1FileTest, APcpUnitsWordAddressesLieInThePcpsCode)
{
    CComObject<QelHost::CHostSymbolPartners> *partners = nullptr;
    ASSERT_EQ(CComObject<QelHost::CHostSymbolPartners>::CreateInstance(&partners), S_OK);
    CComPtr<IQelSymbSrv> keepPartners = partners;
    CComObject<CHostDebugServer> *pcp = nullptr;
    ASSERT_EQ(CComObject<CHostDebugServer>::CreateInstance(&pcp), S_OK);
    CComPtr<IUnknown> keepPcp = static_cast<IQelHostHolder *>(pcp);
    CComObject<QelHost::CHostWindowValues> *values = nullptr;
    ASSERT_EQ(CComObject<QelHost::CHostWindowValues>::CreateInstance(&values), S_OK);
    CComPtr<IQelWindowValues> keepValues = values;
    // The PCP's code window runs from 0x8000 to 0x803F.
    values->SetValue(u"CodeBaseAddr", 0x8000);
    values->SetValue(u"CodeEndAddr", 0x803F);
    pcp->SetWindowValues(values);
    m_server->SetSymbolServer(keepPartners);
    // m_server finds the PCP server through the partners object. The CComPtrs keep all three
    // objects alive for the whole test.
    partners->SetForeignDebugServer(keepPcp);

    LoadAll("dwarf1-units.elf", 5);
    const std::vector<std::string> functions = Functions();
    ASSERT_EQ(functions.size(), 10u);
    // Word addresses are doubled and the window base added: 0x8000 + 2 × 16 = 0x8020, and the
    // length becomes 2 × 16 = 32. Without a PCP the functions test has 16 and 16.
    EXPECT_EQ(functions[8], Join({"9", "uart_isr", N(0x8020), "32", P(4, VOID), "-4"}));
    // The function counts, so its parameter has its index; its block has no row.
    const std::vector<std::string> symbols = Symbols();
    ExpectAll(symbols, {Join({"4", "1", "9", "c", P(4, CHAR), "3", "2", "0", "-1", "-1"}),
                        Join({"4", "3", "2", "rx", P(4, CHAR), "1", "36864", "0", "5", "9"})});
    // Module 4 must have no kind 8 row.
    EXPECT_EQ(CountNamed(symbols, "4\t8\t"), 0u);
    // The table: 20 at +0, 21 at +2 (once), 22 at +0 left out, 23 at +4, then the end.
    const std::vector<std::string> lines = Lines();
    // Word offsets +0, +2 and +4 become 32800 (0x8020), 32804 and 32808, all in section 4 and file
    // 5.
    ExpectAll(lines, {"20\t32800\t4\t5", "21\t32804\t4\t5", "23\t32808\t4\t5"});
    EXPECT_EQ(CountNamed(lines, "\t5"), 3u);
    // Under a PCP, uart.pcp has type 1002 instead of the 1000 it has in the files test.
    EXPECT_EQ(Files()[4], "5\tuart.pcp\t1002");
    // Detached here as well, so that TearDown does not depend on this test.
    m_server->SetSymbolServer(nullptr);
}

// dwarf1-deep.elf nests 100 blocks in its function and 100 structures in one another,
// deeper than the walk follows: each still gets its row, once, and what lies at the
// bottom stays in the deepest scope that the walk keeps.
TEST_F(Dwarf1FileTest, NestingDeeperThanTheWalkFollowsLosesNoRow)
{
    LoadAll("dwarf1-deep.elf", 1);
    const std::vector<std::string> types = Types();
    for (int level = 0; level < 100; ++level)
        EXPECT_EQ(CountNamed(types, "\ts" + N(level) + "\t"), 1u) << level;
    const std::vector<std::string> symbols = Symbols();
    EXPECT_EQ(CountNamed(symbols, "1\t8\t"), 101u) << "the function and its 100 blocks";
    // The deepest block is still written, as scope 101: 0x1063 for 58 bytes.
    ExpectAll(symbols, {Join({"1", "8", "101", "", "100", "1", N(0x1063), "58", "-1", "-1"})});
    // The type 524281 is P(1, INT). The scope is 64, not 101: below the deepest scope that the
    // walk keeps, bottom goes to that scope.
    ExpectAll(symbols, {Join({"1", "3", "64", "bottom", "524281", "1", N(0x2000), "0", "1", "1"})});
    EXPECT_EQ(CountNamed(symbols, "\tafter\t"), 1u);
    EXPECT_EQ(CountNamed(symbols, "\tbottom\t"), 2u) << "its variable row and its label row";
}

} // namespace
