/*
 * Checks CDwarfLineProgram against sample programs and against hand-built tables. The
 * parameterised test reads every table of a sample's ".debug_line" by chaining Read and
 * GetNextOffset. It then holds each header, and the flat list of rows, against the expected lines
 * kept for that sample. The plain tests build version-2 tables byte by byte with Table and check
 * opcode handling, the file table, skipped versions and the statuses of malformed input. Each of
 * those reads a little-endian buffer from offset 0.
 */
#include "dwarflineprogram.h"

#include "testing/dwarftesting.h"

#include <gtest/gtest.h>

using namespace DwarfTesting;

namespace {

// Every table of ".debug_line", in section order.
std::vector<CDwarfLineProgram> ReadAllTables(const Sample &sample, std::vector<CDwarfLineProgram::Status> *statuses)
{
    size_t size = 0;
    const BYTE *section = sample.Section(".debug_line", &size);
    std::vector<CDwarfLineProgram> tables;
    // Each Read starts where the previous table's GetNextOffset points, so a skipped or malformed
    // table still moves the walk on; statuses stays index-aligned with the returned tables.
    for (size_t offset = 0; offset < size;) {
        CDwarfLineProgram table;
        statuses->push_back(table.Read(section, size, static_cast<DWORD>(offset), sample.image.IsBigEndian()));
        offset = table.GetNextOffset();
        tables.push_back(std::move(table));
    }
    return tables;
}

class LineTables : public testing::TestWithParam<const char *> {};

TEST_P(LineTables, HeadersAndRowsAgreeWithBinutils)
{
    Sample sample(GetParam());
    ASSERT_TRUE(sample.image.IsAttached());
    std::vector<CDwarfLineProgram::Status> statuses;
    std::vector<CDwarfLineProgram> tables = ReadAllTables(sample, &statuses);
    // The "table" lines give one header per table in section order. The "row" lines are one flat
    // list for all tables, used up by a counter that runs across tables.
    std::vector<ExpectedLine> expectedTables = Expected(GetParam(), {"table"});
    std::vector<ExpectedLine> expectedRows = Expected(GetParam(), {"row"});
    ASSERT_EQ(expectedTables.size(), tables.size());
    ASSERT_FALSE(expectedRows.empty());

    size_t row = 0;
    for (size_t t = 0; t < tables.size(); ++t) {
        const ExpectedLine &header = expectedTables[t];
        const CDwarfLineProgram &table = tables[t];
        // A header line of three fields marks a table of a version the reader does not read: field
        // 1 names it, field 2 is text its diagnostic must contain, and it brings no rows.
        if (header.size() == 3) {
            // A version this reader does not read: stepped over, with a diagnostic.
            EXPECT_EQ(CDwarfLineProgram::LINE_UNKNOWN_VERSION, statuses[t]) << header[1];
            EXPECT_NE(-1, table.GetDiagnostic().Find(header[2].c_str())) << (LPCSTR)table.GetDiagnostic();
            continue;
        }
        ASSERT_EQ(CDwarfLineProgram::LINE_OK, statuses[t]) << (LPCSTR)table.GetDiagnostic();
        EXPECT_EQ(Number(header[2]), table.GetVersion());
        EXPECT_EQ(Number(header[3]), table.GetMinimumInstructionLength());
        EXPECT_EQ(header[4] == "1", table.GetDefaultIsStatement());
        EXPECT_EQ(std::stoi(header[5]), table.GetLineBase());
        EXPECT_EQ(Number(header[6]), table.GetLineRange());
        EXPECT_EQ(Number(header[7]), table.GetOpcodeBase());
        // The standard opcode lengths cover opcodes 1 to opcode base - 1, so a base of 13 means 12
        // lengths.
        EXPECT_EQ(table.GetOpcodeBase() - 1u, table.GetStandardOpcodeLengths().size());
        for (const DwarfLineRow &r : table.GetRows()) {
            ASSERT_LT(row, expectedRows.size());
            const ExpectedLine &expected = expectedRows[row++];
            SCOPED_TRACE("row " + std::to_string(row) + " of table " + header[1]);
            EXPECT_EQ(expected[1], (LPCSTR)table.GetFileName(r.file));
            // A "-" in place of the line number marks the end-sequence row, whose line and
            // statement flag are then not compared.
            EXPECT_EQ(expected[2] == "-", r.endSequence);
            if (!r.endSequence) {
                EXPECT_EQ(Number(expected[2]), r.line);
            }
            EXPECT_EQ(Number(expected[3]), r.address);
            if (!r.endSequence) {
                EXPECT_EQ(expected[4] == "1", r.isStatement);
            }
        }
    }
    // Catches expected rows left over once the rows of every table have been matched.
    EXPECT_EQ(expectedRows.size(), row);
}

INSTANTIATE_TEST_SUITE_P(Samples, LineTables,
                         testing::Values("arm7-mixed.elf", "arm7-mixed-v2line.elf", "arm7-be.elf", "arm7-sections.elf",
                                         "arm7-newlib.elf"),
                         [](const testing::TestParamInfo<const char *> &info) {
                             // Test parameter names may hold only letters, digits and underscores,
                             // so "arm7-mixed.elf" becomes "arm7_mixed_elf".
                             std::string name = info.param;
                             for (char &c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// A version-2 table with the given program behind a header of one file "a.c".
std::vector<BYTE> Table(BYTE opcodeBase, const std::vector<BYTE> &lengths, const std::vector<BYTE> &program,
                        BYTE lineRange = 14, WORD version = 2)
{
    // The fixed DWARF 2 header fields in order: minimum instruction length 1, default_is_stmt 1,
    // line base -5, then the given line range and opcode base.
    std::vector<BYTE> header = {1, 1, static_cast<BYTE>(-5), lineRange, opcodeBase};
    header.insert(header.end(), lengths.begin(), lengths.end());
    header.push_back(0); // no include directories
    for (char c : std::string("a.c"))
        header.push_back(static_cast<BYTE>(c));
    // Ends "a.c" with its zero, gives it directory, time and length of 0, and closes the file list
    // with a final zero.
    header.insert(header.end(), {0, 0, 0, 0, 0});
    // Numbers are written little-endian, so the tests read with big-endian false. The header
    // length counts the bytes after it up to the program; the unit length counts everything after
    // its own four bytes.
    std::vector<BYTE> body = {static_cast<BYTE>(version), static_cast<BYTE>(version >> 8)};
    DWORD headerLength = static_cast<DWORD>(header.size());
    for (int i = 0; i < 4; ++i)
        body.push_back(static_cast<BYTE>(headerLength >> (8 * i)));
    body.insert(body.end(), header.begin(), header.end());
    body.insert(body.end(), program.begin(), program.end());
    std::vector<BYTE> table;
    DWORD length = static_cast<DWORD>(body.size());
    for (int i = 0; i < 4; ++i)
        table.push_back(static_cast<BYTE>(length >> (8 * i)));
    table.insert(table.end(), body.begin(), body.end());
    return table;
}

// An extended opcode of length 1 whose opcode is 1, end_sequence; each program ends with it so
// that its last row is the end row.
const std::vector<BYTE> kEndSequence = {0, 1, 1};

TEST(LineProgram, AnOpcodeBaseAboveTheKnownOpcodesStepsOverTheUnknownOnesByTheirLengths)
{
    // Opcode 13 is the producer's own with two operands; 14 is the first special opcode.
    std::vector<BYTE> lengths = {0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1, 2};
    std::vector<BYTE> program = {0, 5, 2, 0x00, 0x10, 0, 0, 13, 0x81, 0x01, 0x05, 14 + 5 + 14 * 2};
    program.insert(program.end(), kEndSequence.begin(), kEndSequence.end());
    std::vector<BYTE> bytes = Table(14, lengths, program);
    CDwarfLineProgram table;
    ASSERT_EQ(CDwarfLineProgram::LINE_OK, table.Read(bytes.data(), bytes.size(), 0, false))
        << (LPCSTR)table.GetDiagnostic();
    ASSERT_EQ(2u, table.GetRows().size());
    EXPECT_EQ(0x1002u, table.GetRows()[0].address);
    EXPECT_EQ(1u, table.GetRows()[0].line);
    EXPECT_TRUE(table.GetRows()[1].endSequence);
}

TEST(LineProgram, AnOpcodeBaseBelowTenMakesTheDwarf3OpcodesSpecial)
{
    // With opcode base 10, opcode 10 is the first special opcode: a row, not prologue_end.
    std::vector<BYTE> lengths = {0, 1, 1, 1, 1, 0, 0, 0, 1};
    std::vector<BYTE> program = {10};
    program.insert(program.end(), kEndSequence.begin(), kEndSequence.end());
    std::vector<BYTE> bytes = Table(10, lengths, program);
    CDwarfLineProgram table;
    ASSERT_EQ(CDwarfLineProgram::LINE_OK, table.Read(bytes.data(), bytes.size(), 0, false));
    ASSERT_EQ(2u, table.GetRows().size());
    EXPECT_EQ(1u - 5u, table.GetRows()[0].line);
    EXPECT_FALSE(table.GetRows()[0].prologueEnd);
}

TEST(LineProgram, DefineFileAddsToTheFileTable)
{
    std::vector<BYTE> lengths = {0, 1, 1, 1, 1, 0, 0, 0, 1};
    // The length 8 of define_file covers its opcode, "b.h" with its zero and three zero numbers;
    // then opcode 4 with operand 2 selects the new file and opcode 1 copies a row.
    std::vector<BYTE> program = {0, 8, 3, 'b', '.', 'h', 0, 0, 0, 0, 4, 2, 1};
    program.insert(program.end(), kEndSequence.begin(), kEndSequence.end());
    std::vector<BYTE> bytes = Table(10, lengths, program);
    CDwarfLineProgram table;
    ASSERT_EQ(CDwarfLineProgram::LINE_OK, table.Read(bytes.data(), bytes.size(), 0, false))
        << (LPCSTR)table.GetDiagnostic();
    ASSERT_EQ(2u, table.GetFiles().size());
    EXPECT_EQ(CString("b.h"), table.GetFileName(table.GetRows()[0].file));
    // A file number past the file table gives an empty name rather than a failure.
    EXPECT_EQ(CString(), table.GetFileName(7));
}

TEST(LineProgram, TablesOfOtherVersionsAreSkippedByTheirLength)
{
    std::vector<BYTE> lengths = {0, 1, 1, 1, 1, 0, 0, 0, 1};
    std::vector<BYTE> bytes = Table(10, lengths, kEndSequence, 14, 4);
    std::vector<BYTE> second = Table(10, lengths, kEndSequence);
    size_t secondOffset = bytes.size();
    bytes.insert(bytes.end(), second.begin(), second.end());
    CDwarfLineProgram table;
    EXPECT_EQ(CDwarfLineProgram::LINE_UNKNOWN_VERSION, table.Read(bytes.data(), bytes.size(), 0, false));
    EXPECT_NE(-1, table.GetDiagnostic().Find("version 4"));
    // The version-4 table is skipped by its unit length, so the next offset is exactly where the
    // second table starts, and reading from there succeeds.
    EXPECT_EQ(secondOffset, table.GetNextOffset());
    EXPECT_EQ(CDwarfLineProgram::LINE_OK, table.Read(bytes.data(), bytes.size(), DWORD(secondOffset), false));
}

TEST(LineProgram, ALineRangeOfZeroIsAnErrorNotADivisionByZero)
{
    std::vector<BYTE> lengths = {0, 1, 1, 1, 1, 0, 0, 0, 1};
    std::vector<BYTE> bytes = Table(10, lengths, {20}, 0);
    CDwarfLineProgram table;
    EXPECT_EQ(CDwarfLineProgram::LINE_MALFORMED, table.Read(bytes.data(), bytes.size(), 0, false));
    // Opcode 8, const_add_pc, divides by the line range as well, so it must be refused just like a
    // special opcode.
    std::vector<BYTE> constAdd = Table(10, lengths, {8}, 0);
    EXPECT_EQ(CDwarfLineProgram::LINE_MALFORMED, table.Read(constAdd.data(), constAdd.size(), 0, false));
}

TEST(LineProgram, TablesThatBreakTheirBoundsAreMalformedAndKeepTheRowsBefore)
{
    std::vector<BYTE> lengths = {0, 1, 1, 1, 1, 0, 0, 0, 1};
    // A copy, then an extended opcode that claims more bytes than the table holds.
    std::vector<BYTE> bytes = Table(10, lengths, {1, 0, 0x7F, 2});
    CDwarfLineProgram table;
    EXPECT_EQ(CDwarfLineProgram::LINE_MALFORMED, table.Read(bytes.data(), bytes.size(), 0, false));
    // The row made by the copy before the bad extended opcode is kept.
    EXPECT_EQ(1u, table.GetRows().size());

    // A table length past the section, and an offset past it.
    bytes[0] = 0xF0;
    EXPECT_EQ(CDwarfLineProgram::LINE_MALFORMED, table.Read(bytes.data(), bytes.size(), 0, false));
    // The next offset is clamped to the end of the section, so a walk over the section ends there.
    EXPECT_EQ(bytes.size(), table.GetNextOffset());
    EXPECT_EQ(CDwarfLineProgram::LINE_MALFORMED, table.Read(bytes.data(), bytes.size(), 1000, false));
    // A 64-bit table is stepped over by its 8-byte length as one of an unknown version.
    std::vector<BYTE> wide = {0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 0, 0, 0, 0, 4, 0, 9};
    EXPECT_EQ(CDwarfLineProgram::LINE_UNKNOWN_VERSION, table.Read(wide.data(), wide.size(), 0, false));
    // The 0xFFFFFFFF escape and the 8-byte length 2 give 4 + 8 + 2 = 14.
    EXPECT_EQ(14u, table.GetNextOffset());
}

} // namespace
