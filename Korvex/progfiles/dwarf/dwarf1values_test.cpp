// The DWARF 1.1 decoding that both passes rely on, against values worked out by hand
// from the format's byte layouts; each input is written out byte for byte.
#include "dwarf1types.h"
#include "dwarf1values.h"

#include <packedindex.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Wraps `bytes` as the only section of a Dwarf1Sections by pointer, so the vector must outlive the
// sections that are returned.
Dwarf1Sections Debug(const std::vector<BYTE> &bytes)
{
    Dwarf1Sections sections;
    sections.debug = bytes.data();
    sections.debugSize = bytes.size();
    return sections;
}

TEST(Dwarf1Values, AnEntryGivesTheValueOfEachFormAndStepsOverWhatItDoesNotUse)
{
    // The 6-byte header is followed by attributes of 6, 4, 9, 6, 4, 10, 6 and 6 bytes, so the
    // element list's 6 bytes start at 0x39 and the entry ends at 63, its length. Each attribute
    // word carries its form in its low nibble: 0x0257 is data8, whose 8 bytes must be stepped over
    // to reach AT_bit_size.
    const std::vector<BYTE> debug = {
        0x3F, 0x00, 0x00, 0x00, 0x0C, 0x00,                   // 63 bytes, TAG_local_variable
        0x12, 0x00, 0x40, 0x00, 0x00, 0x00,                   // AT_sibling (ref) 0x40
        0x38, 0x00, 'v', 0x00,                                // AT_name (string) "v"
        0x23, 0x00, 0x05, 0x00, 0x03, 0x00, 0x20, 0x00, 0x00, // AT_location (block2) OP_ADDR 0x2000
        0x11, 0x01, 0x00, 0x10, 0x00, 0x00,                   // AT_low_pc (addr) 0x1000
        0xB5, 0x00, 0x04, 0x00,                               // AT_byte_size (data2) 4
        0x57, 0x02, 1, 2, 3, 4, 5, 6, 7, 8,                   // AT_producer (data8), not used
        0xD6, 0x00, 0x03, 0x00, 0x00, 0x00,                   // AT_bit_size (data4) 3
        0xF4, 0x00, 0x06, 0x00, 0x00, 0x00,                   // AT_element_list (block4), 6 bytes:
        0x01, 0x00, 0x00, 0x00, 'A', 0x00,                    //   1 "A"
        0x04, 0x00, 0x00, 0x00, 0, 0, 0, 0, 0,                // padding, then a length of 0
    };
    const Dwarf1Sections sections = Debug(debug);
    CDwarf1EntryReader reader(sections);
    // NextEntry places the reader on the entry at offset 0, which ReadDwarf1EntryValues then
    // reads.
    ASSERT_TRUE(reader.NextEntry());
    Dwarf1EntryValues v;
    ReadDwarf1EntryValues(reader, sections, &v);
    EXPECT_EQ(v.tag, DWARF1_TAG_LOCAL_VARIABLE);
    // The length counts its own 4-byte word, so 63 covers the header and every attribute.
    EXPECT_EQ(v.length, 63u);
    EXPECT_TRUE(v.hasSibling);
    EXPECT_EQ(v.sibling, 0x40u);
    EXPECT_STREQ(v.name, "v");
    ASSERT_TRUE(v.hasLocation);
    // The 5-byte block is OP_ADDR (0x03) followed by the 4-byte address 0x2000, which decodes to
    // this value.
    EXPECT_EQ(v.location, CAddressValue(0x2000, 1, 0xFFFFFFFF));
    EXPECT_TRUE(v.hasLow);
    EXPECT_EQ(v.low, 0x1000u);
    EXPECT_EQ(v.byteSize, 4u);
    EXPECT_TRUE(v.hasBitSize) << "read behind the 8-byte value";
    EXPECT_EQ(v.bitSize, 3u);
    ASSERT_EQ(v.elementsLength, 6u);
    // The pointer lies inside the section's own bytes at 6 + 51 = 0x39, and the block is not
    // copied out.
    EXPECT_EQ(v.elements, debug.data() + 0x39);
    // No bit offset or type attribute is written, so both stay absent.
    EXPECT_FALSE(v.hasBitOffset);
    EXPECT_FALSE(v.type.present);
}

TEST(Dwarf1Values, AReferenceOrSiblingOutsideItsPlaceIsNotFollowed)
{
    // AT_sibling 0x100 and AT_user_def_type 0x200 lie past the 18 bytes of ".debug".
    const std::vector<BYTE> bytes = {0x12, 0x00, 0x00, 0x00, 0x0F, 0x00, 0x12, 0x00, 0x00,
                                     0x01, 0x00, 0x00, 0x72, 0x00, 0x00, 0x02, 0x00, 0x00};
    const Dwarf1Sections sections = Debug(bytes);
    CDwarf1EntryReader reader(sections);
    ASSERT_TRUE(reader.NextEntry());
    Dwarf1EntryValues v;
    ReadDwarf1EntryValues(reader, sections, &v);
    // Both references point past the 18-byte section, so neither is kept.
    EXPECT_FALSE(v.hasSibling);
    EXPECT_FALSE(v.type.present);

    // A sibling counts only behind its entry and inside the unit; else the unit ends it.
    Dwarf1EntryValues entry;
    entry.offset = 0x20;
    entry.hasSibling = true;
    const struct {
        DWORD sibling, end;
    } cases[] = {{0x30, 0x30}, {0x20, 0x80}, {0x10, 0x80}, {0x90, 0x80}};
    for (const auto &c : cases) {
        entry.sibling = c.sibling;
        EXPECT_EQ(Dwarf1ChildrenEnd(entry, 0x80), c.end) << c.sibling;
    }
}

TEST(Dwarf1Values, PointerModifiersMakePointerTypesNumberedAfterTheirEntry)
{
    // AT_mod_fund_type: MOD_pointer_to MOD_pointer_to FT_integer (int **), in the entry
    // at 0x20 of a unit that starts at 0x100.
    const BYTE pointers[] = {0x01, 0x01, 0x07, 0x00};
    Dwarf1ModifiedType modified;
    // The modifier bytes come first, then the 2-byte fundamental type code 0x0007. The false
    // argument marks a fundamental type rather than an entry offset.
    ASSERT_TRUE(DecodeDwarf1ModifiedType(pointers, sizeof pointers, false, &modified));
    Dwarf1Type type;
    type.present = true;
    type.value = modified.type;
    type.modifiers = modified.modifiers;
    std::vector<Dwarf1PointerRow> rows;
    // The arguments are the entry's offset in its unit and the unit's start and end in ".debug".
    // Each pointer modifier makes a row numbered on from the entry's offset: 0x21 for the inner
    // pointer and 0x22 for the outer. The call returns the outermost number.
    EXPECT_EQ(Dwarf1TypeNumber(type, 0x20, 0x100, 0x200, &rows), 0x22);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].number, 0x21);
    // The inner row's target is the number the function gives the fundamental type int.
    EXPECT_EQ(rows[0].target, 0x3FFF9) << "int";
    EXPECT_EQ(rows[1].number, 0x22);
    // The outer pointer targets the inner row, which makes int **.
    EXPECT_EQ(rows[1].target, 0x21);

    // AT_mod_u_d_type: MOD_const, MOD_reference_to, the entry at 0x150 (0x50 in the unit):
    // neither makes a row.
    const BYTE constant[] = {0x03, 0x02, 0x50, 0x01, 0x00, 0x00};
    // Two modifiers come first, then a 4-byte ".debug" offset of 0x150. The true argument marks a
    // user type.
    ASSERT_TRUE(DecodeDwarf1ModifiedType(constant, sizeof constant, true, &modified));
    type.user = true;
    type.value = modified.type;
    type.modifiers = modified.modifiers;
    rows.clear();
    // A user type's number is its offset in the unit, 0x150 - 0x100 = 0x50. Neither const nor
    // reference_to adds a row.
    EXPECT_EQ(Dwarf1TypeNumber(type, 0x20, 0x100, 0x200, &rows), 0x50);
    EXPECT_TRUE(rows.empty());
    type.value = 0x250;
    // 0x250 lies past the unit's end at 0x200.
    EXPECT_EQ(Dwarf1TypeNumber(type, 0x20, 0x100, 0x200, &rows), kNoIndex) << "outside the unit";
}

TEST(Dwarf1Values, ASubscriptBlockGivesEachDimensionAndTheElementType)
{
    // An FMT_FT_C_C dimension takes 11 bytes: a format byte, a 2-byte index type, and 4-byte low
    // and high bounds. FMT_FT_C_X gives its high bound as a block with a 2-byte length instead.
    // FMT_ET (0x08) closes the data with an attribute, AT_fund_type 0x0055 holding code 1. That
    // makes 41 bytes in all.
    const BYTE block[] = {
        0x00, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, // FMT_FT_C_C FT_integer [0:1]
        0x00, 0x07, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, // FMT_FT_C_C FT_integer [1:3]
        0x01, 0x07, 0x00, 0x00, 0x00, 0x00, 0x00,                         // FMT_FT_C_X [0:
        0x05, 0x00, 0x04, 0x09, 0x00, 0x00, 0x00,                         //   OP_CONST 9]
        0x08, 0x55, 0x00, 0x01, 0x00,                                     // FMT_ET AT_fund_type FT_char
    };
    Dwarf1Subscripts subscripts;
    ASSERT_TRUE(DecodeDwarf1Subscripts(block, sizeof block, &subscripts));
    ASSERT_EQ(subscripts.dimensions.size(), 3u);
    // The count is high - low + 1: [0:1] gives 2 and [1:3] gives 3.
    EXPECT_EQ(subscripts.dimensions[0].Count(), 2);
    EXPECT_EQ(subscripts.dimensions[1].Count(), 3);
    // The block holds OP_CONST 9, but it clears constantBounds, so Count answers 0.
    EXPECT_EQ(subscripts.dimensions[2].Count(), 0) << "a bound that only a location gives";
    EXPECT_TRUE(subscripts.element.present);
    EXPECT_FALSE(subscripts.element.user);
    EXPECT_EQ(subscripts.element.value, 1u);

    Dwarf1Subscripts cut;
    // With 2 bytes fewer, FT_char's code is cut off.
    EXPECT_FALSE(DecodeDwarf1Subscripts(block, sizeof block - 2, &cut));
    EXPECT_FALSE(DecodeDwarf1Subscripts(block, 11, &cut)) << "no element type";
}

TEST(Dwarf1Values, AnElementListGivesItsPairsInTheOrderWritten)
{
    // Each pair is a 4-byte value followed by a name ended by NUL: 2 BLUE, 1 GREEN, 0xFFFFFFFF
    // RED, 27 bytes in all.
    const BYTE list[] = {0x02, 0x00, 0x00, 0x00, 'B', 'L', 'U', 'E', 0x00, 0x01, 0x00, 0x00, 0x00,
                         'G', 'R', 'E', 'E', 'N', 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 'R', 'E', 'D', 0x00};
    std::vector<Dwarf1Element> elements;
    ASSERT_TRUE(DecodeDwarf1Elements(list, sizeof list, &elements));
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0].value, 2);
    EXPECT_STREQ(elements[0].name, "BLUE");
    EXPECT_STREQ(elements[1].name, "GREEN");
    // 0xFFFFFFFF is read into a signed LONG, which gives -1.
    EXPECT_EQ(elements[2].value, -1);
    EXPECT_STREQ(elements[2].name, "RED");
    elements.clear();
    // 26 bytes end at RED's last letter.
    EXPECT_FALSE(DecodeDwarf1Elements(list, sizeof list - 1, &elements)) << "a name without its end";
}

TEST(Dwarf1Values, ALineTableGivesLinesAtItsBasePlusTheirOffsetsWithinItsBounds)
{
    // The table starts at offset 2. Its length of 38 covers the length word itself, the 4-byte
    // base and three 10-byte entries (4-byte line, 2-byte column, 4-byte offset from the base). So
    // the table ends at 40, the section's size, and its entries stand at 10, 20 and 30.
    const std::vector<BYTE> line = {
        0x00, 0x00,                                                 // another table's last bytes
        0x26, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00,             // 38 bytes, base 0x1000
        0x03, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, // line 3, no column, +0
        0x04, 0x00, 0x00, 0x00, 0x05, 0x00, 0x08, 0x00, 0x00, 0x00, // line 4, column 5, +8
        0x06, 0x00, 0x00, 0x00, 0x01, 0x00, 0x1C, 0x00, 0x00, 0x00, // line 6, column 1, +0x1c
    };
    std::vector<Dwarf1LineEntry> entries;
    ASSERT_TRUE(ReadDwarf1LineTable(line.data(), line.size(), 2, 0, 0, &entries));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].line, 3u);
    EXPECT_EQ(entries[0].column, 0xFFFF);
    EXPECT_EQ(entries[0].address, 0x1000u);
    EXPECT_EQ(entries[1].address, 0x1008u);
    EXPECT_EQ(entries[2].line, 6u);
    // The address is 0x1000 + 0x1C.
    EXPECT_EQ(entries[2].address, 0x101Cu);

    // A file's run: from its own entry to the next file's.
    entries.clear();
    ASSERT_TRUE(ReadDwarf1LineTable(line.data(), line.size(), 2, 20, 30, &entries));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].line, 4u);
    const struct {
        DWORD table, first, until;
    } refused[] = {{2, 21, 0}, {2, 0, 41}, {2, 30, 20}, {3, 0, 0}, {40, 0, 0}};
    for (const auto &r : refused)
        EXPECT_FALSE(ReadDwarf1LineTable(line.data(), line.size(), r.table, r.first, r.until, &entries))
            << r.table << " " << r.first << " " << r.until;
    std::vector<BYTE> longer = line;
    // 2 + 0x30 = 50 runs past the 40-byte section.
    longer[2] = 0x30; // longer than the section
    EXPECT_FALSE(ReadDwarf1LineTable(longer.data(), longer.size(), 2, 0, 0, &entries));
}

TEST(Dwarf1Values, ASourceInformationTableNamesEachFileWithItsRunOfLines)
{
    // A 20-byte header is followed by 8-byte pairs, each a ".line" offset and a name offset
    // counted from the name block. Name 0 is sfnames[4] "a.c" and name 4 is sfnames[8] "b.h". That
    // makes 44 bytes in all.
    const std::vector<BYTE> srcinfo = {
        0x00, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00,             // .line table 0, name block 4
        0x00, 0x10, 0x00, 0x00, 0x40, 0x10, 0x00, 0x00, 0, 0, 0, 0, // start, end, time stamp
        0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,             // lines from 8: "a.c"
        0x12, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00,             // lines from 18: "b.h"
        0x1C, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,             // ends: the unit's own name
    };
    const std::vector<BYTE> sfnames = {'x', '.', 'c', 0, 'a', '.', 'c', 0, 'b', '.', 'h', 0};
    Dwarf1SourceInfo info;
    // The table starts at 0 of ".debug_srcinfo", and 4 is the unit's name block, which matches the
    // header.
    ASSERT_TRUE(ReadDwarf1SourceInfo(srcinfo.data(), srcinfo.size(), sfnames.data(), sfnames.size(), 0, 4, &info));
    EXPECT_EQ(info.lineTable, 0u);
    ASSERT_EQ(info.files.size(), 2u);
    EXPECT_STREQ(info.files[0].name, "a.c");
    EXPECT_EQ(info.files[0].lineOffset, 8u);
    // A file's run ends at the next file's first entry, 18.
    EXPECT_EQ(info.files[0].lineEnd, 18u);
    EXPECT_STREQ(info.files[1].name, "b.h");
    EXPECT_EQ(info.files[1].lineOffset, 18u);
    // The last file runs to the table's end, given as 0, and not to the ending pair's 0x1C.
    EXPECT_EQ(info.files[1].lineEnd, 0u);
    EXPECT_TRUE(info.endedByName);

    Dwarf1SourceInfo other;
    EXPECT_FALSE(ReadDwarf1SourceInfo(srcinfo.data(), srcinfo.size(), sfnames.data(), sfnames.size(), 0, 0, &other))
        << "the name block is not the unit's";
    // From 30, the 20-byte header would need bytes up to 50 of a 44-byte section.
    EXPECT_FALSE(ReadDwarf1SourceInfo(srcinfo.data(), srcinfo.size(), sfnames.data(), sfnames.size(), 30, 4, &other));
    // A name beyond ".debug_sfnames" ends the table there.
    std::vector<BYTE> far = srcinfo;
    // Byte 32 is the second pair's name offset. Block 4 plus 0x40 lies past the 12 bytes of
    // ".debug_sfnames", so only "a.c" is kept.
    far[32] = 0x40;
    ASSERT_TRUE(ReadDwarf1SourceInfo(far.data(), far.size(), sfnames.data(), sfnames.size(), 0, 4, &other));
    EXPECT_EQ(other.files.size(), 1u);
}

TEST(Dwarf1Values, ALocationListGivesEachRangesPlaceAndItsEnd)
{
    // Each range is a 4-byte begin, a 4-byte end, a 2-byte block length and the block. Eight zero
    // bytes end the list, which is 44 bytes in all.
    const BYTE locExt[] = {
        0x00, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x05, 0x00, // [0, 8), 5 bytes:
        0x01, 0x04, 0x00, 0x00, 0x00,                               //   OP_REG 4
        0x08, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00, 0x0B, 0x00, // [8, 0x20), 11 bytes:
        0x02, 0x0D, 0x00, 0x00, 0x00, 0x04, 0xFC, 0xFF, 0xFF, 0xFF, //   OP_BASEREG 13, OP_CONST -4,
        0x07,                                                       //   OP_ADD
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,             // end
    };
    std::vector<Dwarf1LifetimeEntry> entries;
    // The list starts at offset 0, and the base 0x1000 is added to each begin and end.
    ASSERT_TRUE(ReadDwarf1LocationList(locExt, sizeof locExt, 0, 0x1000, &entries));
    // Each range gives its place at base + begin, then (0xFFFFFFFF, 6, 0xFFFFFFFF) at base + end.
    // The first range's end at 0x1008 comes before the second range's begin at the same address.
    // BASEREG 13 with CONST -4 gives 0xFFFFFFFC and 13.
    const Dwarf1LifetimeEntry expected[] = {{0x1000, CAddressValue(4, 3, 0xFFFFFFFF)},
                                            {0x1008, CAddressValue(0xFFFFFFFF, 6, 0xFFFFFFFF)},
                                            {0x1008, CAddressValue(0xFFFFFFFC, 2, 13)},
                                            {0x1020, CAddressValue(0xFFFFFFFF, 6, 0xFFFFFFFF)}};
    ASSERT_EQ(entries.size(), 4u);
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].address, expected[i].address) << i;
        EXPECT_EQ(entries[i].place, expected[i].place) << i;
    }
}

TEST(Dwarf1Values, SignedBitFieldsComeFromEverySignedIntegerType)
{
    // Each code of the first list must count as signed, and each of the second must not.
    for (DWORD code : {0x2u, 0x4u, 0x5u, 0x7u, 0x8u, 0xAu, 0xBu, 0x8008u})
        EXPECT_TRUE(IsDwarf1SignedType(code)) << code;
    for (DWORD code : {0x1u, 0x3u, 0x6u, 0x9u, 0xCu, 0x8208u})
        EXPECT_FALSE(IsDwarf1SignedType(code)) << code;
}

TEST(Dwarf1Values, CppNamesAreDemangledAndFunctionNamesCut)
{
    // Language 4 demangles the name into A's member f taking char*.
    EXPECT_STREQ(Dwarf1Name("f__1AFPc", DWARF1_LANG_C_PLUS_PLUS), "A::f(char*)");
    EXPECT_STREQ(Dwarf1Name("f__1AFPc", 2), "f__1AFPc") << "C names stay as written";
    EXPECT_STREQ(Dwarf1Name("main", DWARF1_LANG_C_PLUS_PLUS), "main");
    // A 300-character name is cut to 254.
    EXPECT_EQ(CutDwarf1Name(CString(std::string(300, 'x').c_str())).GetLength(), 254);
}

} // namespace
