// The line ranges of line tables that gcc does not make for the programs of testdata
// (those are held against gdb by the oracle tests): rows of line 0, a file that changes
// at an address with a row that is no statement, and a sequence that a cut program
// leaves without its end.
#include "dwarflineranges.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

DwarfLineRow Row(DWORD file, DWORD line, DWORD address, bool statement = true)
{
    return DwarfLineRow{address, file, line, 0, statement, false, false, false, false};
}

DwarfLineRow End(DWORD address)
{
    DwarfLineRow row = Row(1, 1, address);
    row.endSequence = true;
    return row;
}

// "file:line@address+length" for each range.
std::vector<std::string> Texts(const std::vector<DwarfLineRow> &rows)
{
    std::vector<std::string> texts;
    for (const DwarfLineRange &range : DwarfLineRanges(rows)) {
        char text[64];
        snprintf(text, sizeof text, "%u:%u@%#x+%d", static_cast<unsigned>(range.file), static_cast<unsigned>(range.line),
                 static_cast<unsigned>(range.address), static_cast<int>(range.length));
        texts.push_back(text);
    }
    return texts;
}

TEST(DwarfLineRanges, RowsThatNameNoCodeOfTheirOwnEndNoRangeAndGetNone)
{
    // Line 0 has no source: it ends no range. The non-statement row of file 2 where file
    // 1 has a statement at 0x10 is passed over; file 2's statement at 0x14 names its code.
    EXPECT_EQ(Texts({Row(1, 5, 0x10), Row(2, 7, 0x10, false), Row(1, 0, 0x12), Row(2, 8, 0x14), End(0x18)}),
              (std::vector<std::string>{"1:5@0x10+4", "2:8@0x14+4"}));
    // Of several rows at one address the last statement names the code; the other
    // statement there gets no length, the row that is none no range.
    EXPECT_EQ(Texts({Row(1, 3, 0x20), Row(1, 4, 0x20), Row(1, 9, 0x20, false), Row(1, 5, 0x24, false), End(0x28)}),
              (std::vector<std::string>{"1:4@0x20+4", "1:3@0x20+0", "1:5@0x24+4"}));
}

TEST(DwarfLineRanges, EachSequenceEndsItsOwnRangesAndACutOneLeavesTheLastWithoutEnd)
{
    EXPECT_EQ(Texts({Row(1, 3, 0x100), End(0x108), Row(1, 9, 0x200), Row(1, 10, 0x204)}),
              (std::vector<std::string>{"1:3@0x100+8", "1:9@0x200+4", "1:10@0x204+-1"}));
    EXPECT_EQ(kDwarfLengthUnknown, 0xFFFFFFFFu);
    EXPECT_TRUE(Texts({}).empty());
}

} // namespace
