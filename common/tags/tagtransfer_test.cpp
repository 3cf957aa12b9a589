/*
 * Round-trips each kind of tag record through PackTagRecords and UnpackTagRecords, and checks the
 * exact shape of the VARIANT arrays in between: how many dimensions they have, their upper bounds
 * and the raw order of the numbers. The fixture owns two VARIANTs, names for texts and values for
 * numbers. Tests fill them either by packing or by hand with MakeArray and SetArray, and TearDown
 * frees whatever they hold before the allocation balance is checked. The later tests feed
 * malformed arrays to the unpackers and expect a specific HRESULT and an emptied result. The last
 * ones pin down who owns a transfer VARIANT's array.
 */
#include "tagtransfer.h"

#include "testing/comallocbalance.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace {

// Every test checks that the arrays and texts made during it were all freed once.
class TagTransferTest : public ComAllocBalance {
protected:
    // Both variants are freed before the base class's TearDown runs, because that is where the
    // allocation balance is compared. In the reverse order, the arrays still held here would be
    // reported as leaks.
    void TearDown() override
    {
        FreeTransferVariant(&names);
        FreeTransferVariant(&values);
        ComAllocBalance::TearDown();
    }

    // Value-initialised, so vt is VT_EMPTY (0) until a test packs into it or fills it by hand; the
    // type-mismatch test relies on names still being empty.
    VARIANT names{};
    VARIANT values{};
};

// Returns the upper bound of dimension dim, counted from 1. With zero-based arrays this is the
// count minus one, so a dimension of zero entries reads -1. The -99 start value comes back,
// together with a failed expectation, when the call itself fails.
LONG UpperBound(const VARIANT &variant, UINT dim)
{
    LONG upper = -99;
    EXPECT_EQ(SafeArrayGetUBound(variant.parray, dim, &upper), S_OK);
    return upper;
}

// Copies the raw LONG data in memory order. The length is the product of (upper bound + 1) over
// all dimensions, which assumes every lower bound is 0: a 4 x 2 array gives 8 words, and any
// dimension with zero entries gives 0.
std::vector<LONG> Numbers(const VARIANT &variant)
{
    LONG *data = nullptr;
    EXPECT_EQ(SafeArrayAccessData(variant.parray, reinterpret_cast<void **>(&data)), S_OK);
    std::vector<LONG> result;
    UINT dims = SafeArrayGetDim(variant.parray);
    size_t count = 1;
    for (UINT d = 1; d <= dims; ++d)
        count *= static_cast<size_t>(UpperBound(variant, d) + 1);
    result.assign(data, data + count);
    // Each SafeArrayAccessData needs this matching unlock; a still-locked array cannot be
    // destroyed when the fixture frees it.
    SafeArrayUnaccessData(variant.parray);
    return result;
}

// An array of any shape, as a misbehaving server could send it.
SAFEARRAY *MakeArray(VARTYPE element, std::initializer_list<ULONG> sizes, LONG lower = 0)
{
    // Every dimension gets the same lower bound. The sizes are given in dimension order, so for a
    // row-shaped kind {4, 1} means four numbers per entry and one entry. SafeArrayCreate returns
    // null on failure, which SetArray checks.
    std::vector<SAFEARRAYBOUND> bounds;
    for (ULONG size : sizes)
        bounds.push_back({size, lower});
    return SafeArrayCreate(element, static_cast<UINT>(bounds.size()), bounds.data());
}

// The transfer VARIANT takes over the array, so TearDown's FreeTransferVariant destroys it. A
// failing ASSERT returns only from this helper, and the calling test then goes on with the variant
// unchanged.
void SetArray(VARIANT *variant, SAFEARRAY *array)
{
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(MakeTransferVariant(array, variant), S_OK);
}

TEST_F(TagTransferTest, SectionsRoundTripFieldByField)
{
    CArray<SectionTag, SectionTag &> sent;
    sent.SetSize(2);
    sent[0].Type = 1;
    sent[0].AddressMode = 1;
    sent[0].AddressValue = 0x80000000u;
    sent[0].AddressExtra = 9; // does not travel
    sent[0].Length = 0x1200;
    sent[0].Name = ".text";
    sent[1].Type = 0x40000003;
    sent[1].AddressMode = 7;
    sent[1].AddressValue = 0xD0000000u;
    sent[1].Length = 0xFFFFFFFFu;
    sent[1].Name = "daten_\xE4\xF6\xFC"; // ANSI text above 0x7F survives the trip

    // Sections send their texts in a one-dimensional array with one name per entry. The numbers go
    // in a two-dimensional array whose first dimension holds an entry's four words and whose
    // second counts entries, so two sections give upper bounds 3 and 1.
    ASSERT_EQ(PackTagRecords(sent, &names, &values), S_OK);
    // 0x6008 is VT_ARRAY | VT_BYREF | VT_BSTR and 0x6003 is VT_ARRAY | VT_BYREF | VT_I4, the type
    // a transfer VARIANT takes from its array's elements.
    EXPECT_EQ(names.vt, 0x6008);
    EXPECT_EQ(values.vt, 0x6003);
    EXPECT_EQ(SafeArrayGetDim(names.parray), 1u);
    EXPECT_EQ(UpperBound(names, 1), 1);
    ASSERT_EQ(SafeArrayGetDim(values.parray), 2u);
    EXPECT_EQ(UpperBound(values, 1), 3);
    EXPECT_EQ(UpperBound(values, 2), 1);
    // Memory holds one entry after another, each as Type, AddressMode, AddressValue, Length.
    // Unsigned words above 0x7FFFFFFF keep their bits as LONGs, so 0x80000000 becomes the most
    // negative LONG and the length 0xFFFFFFFF shows up as -1.
    EXPECT_EQ(Numbers(values), (std::vector<LONG>{1, 1, LONG(0x80000000u), 0x1200, 0x40000003, 7,
                                                  LONG(0xD0000000u), -1}));

    CArray<SectionTag, SectionTag &> received;
    ASSERT_EQ(UnpackTagRecords(names, values, received), S_OK);
    ASSERT_EQ(received.GetSize(), 2);
    EXPECT_EQ(received[0].Type, 1);
    EXPECT_EQ(received[0].AddressMode, 1u);
    EXPECT_EQ(received[0].AddressValue, 0x80000000u);
    // AddressExtra was 9 when sent but is not among the four words, so the received record keeps
    // its starting value of 0.
    EXPECT_EQ(received[0].AddressExtra, 0u);
    EXPECT_EQ(received[0].Length, 0x1200u);
    EXPECT_EQ(received[0].Name, ".text");
    EXPECT_EQ(received[1].Type, 0x40000003);
    EXPECT_EQ(received[1].AddressMode, 7u);
    EXPECT_EQ(received[1].AddressValue, 0xD0000000u);
    EXPECT_EQ(received[1].Length, 0xFFFFFFFFu);
    EXPECT_EQ(received[1].Name, "daten_\xE4\xF6\xFC");
}

TEST_F(TagTransferTest, AFileWithoutLinesArrivesWithMinusOnesAndThirdWordZero)
{
    CArray<SourceFileTag, SourceFileTag &> sent;
    sent.SetSize(2);
    sent[0].Name = "main.c";
    sent[0].Type = 1000;
    sent[0].EntryInFile = "src/main.c";
    sent[0].SourceLine = 12;
    sent[0].AddressValue = 0x400;
    sent[0].Length = 6;
    sent[1].Name = "util.h";
    sent[1].Type = 0;
    sent[1].EntryInFile = "inc/util.h";
    // sent[1] marks a file without line information: SourceLine is -1 and every word of its
    // address triple, like its length, is 0xFFFFFFFF.
    sent[1].SourceLine = -1;
    sent[1].AddressMode = 0xFFFFFFFFu;
    sent[1].AddressValue = 0xFFFFFFFFu;
    sent[1].AddressExtra = 0xFFFFFFFFu;
    sent[1].Length = 0xFFFFFFFFu;

    ASSERT_EQ(PackTagRecords(sent, &names, &values), S_OK);
    // Source files send two texts per entry, so names is two-dimensional too: the first dimension
    // holds the two texts and the second counts the two entries.
    EXPECT_EQ(UpperBound(names, 1), 1);
    EXPECT_EQ(UpperBound(names, 2), 1);
    // Five words per entry: Type, SourceLine, AddressMode, AddressValue and Length.
    EXPECT_EQ(UpperBound(values, 1), 4);

    CArray<SourceFileTag, SourceFileTag &> received;
    ASSERT_EQ(UnpackTagRecords(names, values, received), S_OK);
    ASSERT_EQ(received.GetSize(), 2);
    EXPECT_EQ(received[0].Name, "main.c");
    EXPECT_EQ(received[0].Type, 1000);
    EXPECT_EQ(received[0].EntryInFile, "src/main.c");
    EXPECT_EQ(received[0].SourceLine, 12);
    // AddressMode was never set on sent[0], so the expected 1 is the record's starting value,
    // carried across unchanged.
    EXPECT_EQ(received[0].AddressMode, 1u);
    EXPECT_EQ(received[0].AddressValue, 0x400u);
    EXPECT_EQ(received[0].Length, 6u);
    EXPECT_EQ(received[1].Name, "util.h");
    EXPECT_EQ(received[1].EntryInFile, "inc/util.h");
    EXPECT_EQ(received[1].SourceLine, -1);
    EXPECT_EQ(received[1].AddressMode, 0xFFFFFFFFu);
    EXPECT_EQ(received[1].AddressValue, 0xFFFFFFFFu);
    EXPECT_EQ(received[1].Length, 0xFFFFFFFFu);
    // The third word set to 0xFFFFFFFF does not travel for source files, so it arrives as 0 rather
    // than as the marker the other fields keep.
    EXPECT_EQ(received[1].AddressExtra, 0u);
}

TEST_F(TagTransferTest, AFunctionsCallTypeTravelsBeforeItsScopeAndComesBackInPlace)
{
    CArray<FunctionTag, FunctionTag &> sent;
    sent.SetSize(1);
    sent[0].Name = "main";
    sent[0].AddressMode = 1;
    sent[0].AddressValue = 0x2000;
    sent[0].Length = 0x40;
    sent[0].ReturnType = 3;
    sent[0].Scope = -5;
    sent[0].CallType = 2;

    ASSERT_EQ(PackTagRecords(sent, &names, &values), S_OK);
    // The words run AddressMode, AddressValue, Length, ReturnType, then CallType (2) ahead of
    // Scope (-5); the reader puts those two back into their fields by index.
    EXPECT_EQ(Numbers(values), (std::vector<LONG>{1, 0x2000, 0x40, 3, 2, -5}));

    CArray<FunctionTag, FunctionTag &> received;
    ASSERT_EQ(UnpackTagRecords(names, values, received), S_OK);
    ASSERT_EQ(received.GetSize(), 1);
    EXPECT_EQ(received[0].Name, "main");
    EXPECT_EQ(received[0].AddressMode, 1u);
    EXPECT_EQ(received[0].AddressValue, 0x2000u);
    EXPECT_EQ(received[0].AddressExtra, 0u);
    EXPECT_EQ(received[0].Length, 0x40u);
    EXPECT_EQ(received[0].ReturnType, 3);
    EXPECT_EQ(received[0].Scope, -5);
    EXPECT_EQ(received[0].CallType, 2);
}

TEST_F(TagTransferTest, SourceLinesTravelAsNumbersOnly)
{
    CArray<SourceLineTag, SourceLineTag &> sent;
    sent.SetSize(3);
    for (int i = 0; i < 3; ++i) {
        sent[i].SourceLine = 10 + i;
        sent[i].AddressValue = 0x100u * static_cast<DWORD>(i);
        sent[i].Length = 4;
    }
    // Source lines have no texts, so the single-array overloads are used and no names array
    // exists. values holds four words for each of three entries, giving upper bounds 3 and 2.
    ASSERT_EQ(PackTagRecords(sent, &values), S_OK);
    EXPECT_EQ(values.vt, 0x6003);
    EXPECT_EQ(UpperBound(values, 1), 3);
    EXPECT_EQ(UpperBound(values, 2), 2);

    CArray<SourceLineTag, SourceLineTag &> received;
    ASSERT_EQ(UnpackTagRecords(values, received), S_OK);
    ASSERT_EQ(received.GetSize(), 3);
    EXPECT_EQ(received[2].SourceLine, 12);
    // AddressMode 1 arrives although the loop never set it: it is the record's starting value, and
    // for this kind it travels.
    EXPECT_EQ(received[2].AddressMode, 1u);
    // Entry 2 was given 0x100 * 2 = 0x200.
    EXPECT_EQ(received[2].AddressValue, 0x200u);
    EXPECT_EQ(received[2].AddressExtra, 0u);
    EXPECT_EQ(received[2].Length, 4u);
}

TEST_F(TagTransferTest, VariablesRoundTripEveryFieldIncludingTheThirdWord)
{
    CArray<VariableTag, VariableTag &> sent;
    sent.SetSize(1);
    VariableTag &v = sent[0];
    v.Name = "counter";
    v.TypeCode = 0x40000003;
    // (3 << 18) | 17 is the single word 0xC0011; the test only checks that the combined value
    // survives unchanged.
    v.TypeIndex = (3 << 18) | 17;
    v.TypeText = "unsigned int _near *";
    v.SizeInBits = 16;
    v.PointerClass = 0;
    v.SymbolID = 2;
    v.SymbolIndex = 4711;
    v.ScopeText = "main";
    v.AddressMode = 2;
    v.AddressValue = 0xFFFFFFFCu;
    v.AddressExtra = 8;

    ASSERT_EQ(PackTagRecords(sent, &names, &values), S_OK);
    // Three texts per variable (Name, ScopeText and TypeText), so the first dimension of names has
    // upper bound 2.
    EXPECT_EQ(UpperBound(names, 1), 2);
    // Nine words in the order SymbolIndex, SymbolID, TypeCode, TypeIndex, PointerClass,
    // AddressMode, AddressValue, AddressExtra, SizeInBits. AddressValue 0xFFFFFFFC shows as -4,
    // and AddressExtra 8 travels here, unlike for most kinds.
    EXPECT_EQ(Numbers(values), (std::vector<LONG>{4711, 2, 0x40000003, (3 << 18) | 17, 0, 2, -4, 8, 16}));

    CArray<VariableTag, VariableTag &> received;
    ASSERT_EQ(UnpackTagRecords(names, values, received), S_OK);
    ASSERT_EQ(received.GetSize(), 1);
    const VariableTag &r = received[0];
    EXPECT_EQ(r.Name, "counter");
    EXPECT_EQ(r.TypeCode, 0x40000003);
    EXPECT_EQ(r.TypeIndex, (3 << 18) | 17);
    EXPECT_EQ(r.TypeText, "unsigned int _near *");
    EXPECT_EQ(r.SizeInBits, 16);
    EXPECT_EQ(r.PointerClass, 0);
    EXPECT_EQ(r.SymbolID, 2);
    EXPECT_EQ(r.SymbolIndex, 4711);
    EXPECT_EQ(r.ScopeText, "main");
    EXPECT_EQ(r.AddressMode, 2u);
    EXPECT_EQ(r.AddressValue, 0xFFFFFFFCu);
    EXPECT_EQ(r.AddressExtra, 8u);
}

TEST_F(TagTransferTest, MembersRoundTripFieldByField)
{
    CArray<MemberTag, MemberTag &> sent;
    sent.SetSize(2);
    sent[0].Name = "x";
    sent[0].TypeCode = 0;
    sent[0].TypeIndex = 4;
    sent[0].TypeText = "int";
    sent[0].SizeInBits = 16;
    sent[0].PointerClass = 0;
    sent[0].Offset = 32;
    sent[0].Extra = 0;
    // The test expects a name full of format directives back as the very same characters.
    sent[1].Name = "%s[%d]";
    sent[1].TypeText = "char";
    sent[1].Offset = 80;
    sent[1].Extra = 7;

    ASSERT_EQ(PackTagRecords(sent, &names, &values), S_OK);
    CArray<MemberTag, MemberTag &> received;
    ASSERT_EQ(UnpackTagRecords(names, values, received), S_OK);
    ASSERT_EQ(received.GetSize(), 2);
    EXPECT_EQ(received[0].Name, "x");
    EXPECT_EQ(received[0].TypeIndex, 4);
    EXPECT_EQ(received[0].TypeText, "int");
    EXPECT_EQ(received[0].SizeInBits, 16);
    EXPECT_EQ(received[0].Offset, 32);
    EXPECT_EQ(received[1].Name, "%s[%d]");
    EXPECT_EQ(received[1].TypeText, "char");
    EXPECT_EQ(received[1].Offset, 80);
    EXPECT_EQ(received[1].Extra, 7);
}

TEST_F(TagTransferTest, LifetimesNameTheirEntriesFirstAndRunEntryAfterEntry)
{
    CArray<LifetimeTag, LifetimeTag &> sent;
    sent.SetSize(2);
    // CAddressValue takes the value first, then the mode, then the third word, while the words
    // travel mode first; From of entry 0 therefore appears as 1, 0x100, 0x20.
    sent[0].From = CAddressValue(0x100, 1, 0x20);
    sent[0].To = CAddressValue(4, 3, 0);
    sent[1].From = CAddressValue(0x120, 1, 0x10);
    sent[1].To = CAddressValue(0xFFFFFFFEu, 2, 1);

    ASSERT_EQ(PackTagRecords(sent, &values), S_OK);
    EXPECT_EQ(UpperBound(values, 1), 1); // the entries
    EXPECT_EQ(UpperBound(values, 2), 5); // six words each
    // The first dimension counts entries, yet memory still holds each entry's six words together,
    // From then To, before the next entry begins; 0xFFFFFFFE arrives as -2.
    EXPECT_EQ(Numbers(values), (std::vector<LONG>{1, 0x100, 0x20, 3, 4, 0, 1, 0x120, 0x10, 2, -2, 1}));

    CArray<LifetimeTag, LifetimeTag &> received;
    ASSERT_EQ(UnpackTagRecords(values, received), S_OK);
    ASSERT_EQ(received.GetSize(), 2);
    EXPECT_EQ(received[0].From, CAddressValue(0x100, 1, 0x20));
    EXPECT_EQ(received[0].To, CAddressValue(4, 3, 0));
    EXPECT_EQ(received[1].From, CAddressValue(0x120, 1, 0x10));
    EXPECT_EQ(received[1].To, CAddressValue(0xFFFFFFFEu, 2, 1));
}

TEST_F(TagTransferTest, LabelsCarryTheirThirdWord)
{
    CArray<LabelTag, LabelTag &> sent;
    sent.SetSize(1);
    // The whole text is expected back unchanged, quotes, braces and semicolons included.
    sent[0].Name = "'main {main.c} .12+';main;2;0;0x4;";
    sent[0].AddressMode = 1;
    sent[0].AddressValue = 0x80001004u;
    sent[0].AddressExtra = 0x12; // the range's length
    sent[0].Size = 0;

    ASSERT_EQ(PackTagRecords(sent, &names, &values), S_OK);
    CArray<LabelTag, LabelTag &> received;
    ASSERT_EQ(UnpackTagRecords(names, values, received), S_OK);
    ASSERT_EQ(received.GetSize(), 1);
    EXPECT_EQ(received[0].Name, "'main {main.c} .12+';main;2;0;0x4;");
    EXPECT_EQ(received[0].AddressMode, 1u);
    EXPECT_EQ(received[0].AddressValue, 0x80001004u);
    EXPECT_EQ(received[0].AddressExtra, 0x12u);
    EXPECT_EQ(received[0].Size, 0);
}

TEST_F(TagTransferTest, RegisterMapEntriesArriveWithoutAClientIndex)
{
    CArray<RegisterMapTag, RegisterMapTag &> sent;
    sent.SetSize(2);
    sent[0].Name = "R0";
    sent[0].Number = 0;
    sent[0].RegisterIndex = 5; // the server's own word does not travel
    sent[1].Name = "PSW";
    sent[1].Number = 16;

    ASSERT_EQ(PackTagRecords(sent, &names, &values), S_OK);
    // One number per entry, so values is one-dimensional like names, with upper bound 1 for two
    // entries.
    EXPECT_EQ(SafeArrayGetDim(values.parray), 1u);
    EXPECT_EQ(UpperBound(values, 1), 1);

    CArray<RegisterMapTag, RegisterMapTag &> received;
    ASSERT_EQ(UnpackTagRecords(names, values, received), S_OK);
    ASSERT_EQ(received.GetSize(), 2);
    EXPECT_EQ(received[0].Name, "R0");
    EXPECT_EQ(received[0].Number, 0);
    // The reader sets RegisterIndex to -1 on arrival whatever the sender held, so the 5 in sent[0]
    // never shows.
    EXPECT_EQ(received[0].RegisterIndex, -1);
    EXPECT_EQ(received[1].Name, "PSW");
    EXPECT_EQ(received[1].Number, 16);
    EXPECT_EQ(received[1].RegisterIndex, -1);
}

TEST_F(TagTransferTest, VarEdPairsRoundTrip)
{
    CArray<VarEdTag, VarEdTag &> sent;
    sent.SetSize(3);
    for (int i = 0; i < 3; ++i) {
        // Kind alternates 15, 16, 15 and Data runs from 100 to 102, so a swap of the two words or
        // a shift between entries would show in the checks.
        sent[i].Kind = 15 + (i & 1);
        sent[i].Data = 100 + i;
    }
    ASSERT_EQ(PackTagRecords(sent, &values), S_OK);
    // Pairs are column-shaped like lifetimes: the first dimension counts the three entries (upper
    // bound 2) and the second holds the two words (upper bound 1).
    EXPECT_EQ(UpperBound(values, 1), 2);
    EXPECT_EQ(UpperBound(values, 2), 1);

    CArray<VarEdTag, VarEdTag &> received;
    ASSERT_EQ(UnpackTagRecords(values, received), S_OK);
    ASSERT_EQ(received.GetSize(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(received[i].Kind, 15 + (i & 1));
        EXPECT_EQ(received[i].Data, 100 + i);
    }
}

TEST_F(TagTransferTest, ALocationTravelsAsExactlyThreeTextsAndNineNumbers)
{
    LocationTag sent;
    // The empty Name still takes the first of the three text slots, so EntryInFile and SectionName
    // keep their places.
    sent.Name = "";
    sent.Type = 1000;
    sent.EntryInFile = "src/main.c";
    sent.SourceLine = 42;
    sent.AddressMode = 1;
    sent.AddressValue = 0x80001000u;
    sent.AddressExtra = 3; // does not travel
    sent.Length = 8;
    sent.SectionName = ".text";
    sent.SectionType = 1;
    sent.SectionAddressMode = 1;
    sent.SectionAddressValue = 0x80000000u;
    sent.SectionLength = 0x4000;

    // A location is a single entry, so both arrays are one-dimensional: three texts give upper
    // bound 2 and nine numbers give upper bound 8.
    ASSERT_EQ(PackTagRecords(sent, &names, &values), S_OK);
    ASSERT_EQ(SafeArrayGetDim(names.parray), 1u);
    EXPECT_EQ(UpperBound(names, 1), 2);
    ASSERT_EQ(SafeArrayGetDim(values.parray), 1u);
    EXPECT_EQ(UpperBound(values, 1), 8);

    LocationTag received;
    ASSERT_EQ(UnpackTagRecords(names, values, received), S_OK);
    EXPECT_TRUE(received.Name.IsEmpty());
    EXPECT_EQ(received.Type, 1000);
    EXPECT_EQ(received.EntryInFile, "src/main.c");
    EXPECT_EQ(received.SourceLine, 42);
    EXPECT_EQ(received.AddressMode, 1u);
    EXPECT_EQ(received.AddressValue, 0x80001000u);
    // The third words of both the location's and the section's address stay 0 on arrival, since
    // neither is among the nine numbers.
    EXPECT_EQ(received.AddressExtra, 0u);
    EXPECT_EQ(received.Length, 8u);
    EXPECT_EQ(received.SectionName, ".text");
    EXPECT_EQ(received.SectionType, 1);
    EXPECT_EQ(received.SectionAddressMode, 1u);
    EXPECT_EQ(received.SectionAddressValue, 0x80000000u);
    EXPECT_EQ(received.SectionAddressExtra, 0u);
    EXPECT_EQ(received.SectionLength, 0x4000u);
}

TEST_F(TagTransferTest, ALocationWithoutLineInformationKeepsAnEmptySourcePart)
{
    // Only the address and the section are filled. Name, EntryInFile, SourceLine and Length stay
    // at the record's starting values and must come back as empty texts and zeros.
    LocationTag sent;
    sent.AddressValue = 0x80002000u;
    sent.SectionName = "code";
    sent.SectionType = 1;
    sent.SectionAddressValue = 0x80000000u;
    sent.SectionLength = 0x10000;

    ASSERT_EQ(PackTagRecords(sent, &names, &values), S_OK);
    LocationTag received;
    ASSERT_EQ(UnpackTagRecords(names, values, received), S_OK);
    EXPECT_TRUE(received.Name.IsEmpty());
    EXPECT_TRUE(received.EntryInFile.IsEmpty());
    EXPECT_EQ(received.SourceLine, 0);
    EXPECT_EQ(received.Length, 0u);
    EXPECT_EQ(received.AddressValue, 0x80002000u);
    EXPECT_EQ(received.SectionName, "code");
    EXPECT_EQ(received.SectionAddressValue, 0x80000000u);
    EXPECT_EQ(received.SectionLength, 0x10000u);
}

TEST_F(TagTransferTest, EmptyResultsGiveZeroEntryArraysOfTheKindsShape)
{
    // An empty result still gets both dimensions. The per-entry dimension keeps its full size (3
    // texts, 9 numbers), and the entry dimension has upper bound -1, meaning zero entries.
    CArray<VariableTag, VariableTag &> noVariables;
    ASSERT_EQ(PackTagRecords(noVariables, &names, &values), S_OK);
    EXPECT_EQ(UpperBound(names, 1), 2);
    EXPECT_EQ(UpperBound(names, 2), -1);
    EXPECT_EQ(UpperBound(values, 1), 8);
    EXPECT_EQ(UpperBound(values, 2), -1);
    CArray<VariableTag, VariableTag &> variables;
    // Four stale records are put in beforehand, so the check shows that unpacking empties the
    // array instead of leaving it alone.
    variables.SetSize(4);
    EXPECT_EQ(UnpackTagRecords(names, values, variables), S_OK);
    EXPECT_EQ(variables.GetSize(), 0);
    // Freed here so that both variants are empty before the next kind packs into them; TearDown
    // frees only what they hold at the end.
    FreeTransferVariant(&names);
    FreeTransferVariant(&values);

    CArray<SectionTag, SectionTag &> noSections, sections;
    ASSERT_EQ(PackTagRecords(noSections, &names, &values), S_OK);
    // Sections send their names in one dimension, so zero sections leave that single dimension at
    // -1.
    EXPECT_EQ(UpperBound(names, 1), -1);
    EXPECT_EQ(UnpackTagRecords(names, values, sections), S_OK);
    EXPECT_EQ(sections.GetSize(), 0);
    FreeTransferVariant(&names);
    FreeTransferVariant(&values);

    CArray<LifetimeTag, LifetimeTag &> noRanges, ranges;
    ASSERT_EQ(PackTagRecords(noRanges, &values), S_OK);
    // For column-shaped lifetimes the entry dimension comes first. Here it is the first upper
    // bound that is -1, while the second keeps the six words.
    EXPECT_EQ(UpperBound(values, 1), -1);
    EXPECT_EQ(UpperBound(values, 2), 5);
    EXPECT_EQ(UnpackTagRecords(values, ranges), S_OK);
    EXPECT_EQ(ranges.GetSize(), 0);
}

TEST_F(TagTransferTest, UnpackingReplacesWhatTheArrayHeld)
{
    CArray<SourceFileTag, SourceFileTag &> sent;
    sent.SetSize(1);
    sent[0].Name = "new.c";
    ASSERT_EQ(PackTagRecords(sent, &names, &values), S_OK);

    CArray<SourceFileTag, SourceFileTag &> received;
    // The array starts with three records, one of them carrying old values, to show that unpacking
    // resizes to the one entry received.
    received.SetSize(3);
    received[0].AddressExtra = 77;
    received[0].Name = "old.c";
    ASSERT_EQ(UnpackTagRecords(names, values, received), S_OK);
    ASSERT_EQ(received.GetSize(), 1);
    EXPECT_EQ(received[0].Name, "new.c");
    // AddressExtra does not travel for source files, so this 0 shows the old record was replaced
    // by a fresh one rather than overwritten field by field.
    EXPECT_EQ(received[0].AddressExtra, 0u);
}

// Malformed arrays: each gives an empty result and a failure, reads nothing beyond the
// data and frees nothing that is not its own.

TEST_F(TagTransferTest, AnEmptyOrOrdinaryVariantIsATypeMismatch)
{
    // Only values is filled; names is still VT_EMPTY from the fixture, and that alone yields the
    // mismatch.
    SetArray(&values, MakeArray(VT_I4, {4, 1}));
    CArray<SectionTag, SectionTag &> sections;
    // Two records beforehand show that a failing unpack still leaves the result empty.
    sections.SetSize(2);
    EXPECT_EQ(UnpackTagRecords(names, values, sections), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(sections.GetSize(), 0);

    // An array without VT_BYREF is not a transfer VARIANT either.
    names.vt = VT_ARRAY | VT_BSTR;
    names.parray = MakeArray(VT_BSTR, {1});
    EXPECT_EQ(UnpackTagRecords(names, values, sections), DISP_E_TYPEMISMATCH);
    // names was built as an ordinary array variant, so VariantClear destroys its array and leaves
    // it VT_EMPTY for TearDown.
    EXPECT_EQ(VariantClear(&names), S_OK);
}

TEST_F(TagTransferTest, AnArrayOfAnotherElementTypeIsATypeMismatch)
{
    SetArray(&names, MakeArray(VT_BSTR, {1}));
    SAFEARRAY *shorts = MakeArray(VT_I2, {4, 1});
    values.vt = VT_ARRAY | VT_BYREF | VT_I4; // claims 32-bit numbers, holds 16-bit ones
    values.parray = shorts;
    CArray<SectionTag, SectionTag &> sections;
    // The check looks at the array's own element type, not only at vt, so the 16-bit array is
    // refused.
    EXPECT_EQ(UnpackTagRecords(names, values, sections), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(sections.GetSize(), 0);
}

TEST_F(TagTransferTest, AMissingArrayIsRefused)
{
    SetArray(&names, MakeArray(VT_BSTR, {1}));
    values.vt = VT_ARRAY | VT_BYREF | VT_I4;
    // An array type with no array behind it gives E_INVALIDARG rather than a type mismatch.
    values.parray = nullptr;
    CArray<SectionTag, SectionTag &> sections;
    EXPECT_EQ(UnpackTagRecords(names, values, sections), E_INVALIDARG);
    EXPECT_EQ(sections.GetSize(), 0);
}

TEST_F(TagTransferTest, OtherDimensionsAreRefused)
{
    CArray<SectionTag, SectionTag &> sections;
    // Numbers in one dimension where the kind has two.
    SetArray(&names, MakeArray(VT_BSTR, {2}));
    // A single dimension of eight numbers, where sections need four words by the number of
    // entries.
    SetArray(&values, MakeArray(VT_I4, {8}));
    EXPECT_EQ(UnpackTagRecords(names, values, sections), DISP_E_BADINDEX);
    // Each malformed array is freed before the next one is set, so the variant holds one array at
    // a time.
    FreeTransferVariant(&values);

    // Three numbers per entry where the kind has four: the array is too short.
    SetArray(&values, MakeArray(VT_I4, {3, 2}));
    EXPECT_EQ(UnpackTagRecords(names, values, sections), DISP_E_BADINDEX);
    FreeTransferVariant(&values);

    // Texts for two entries, numbers for one.
    SetArray(&values, MakeArray(VT_I4, {4, 1}));
    EXPECT_EQ(UnpackTagRecords(names, values, sections), DISP_E_BADINDEX);
    // Only the result of the last refusal is checked here.
    EXPECT_EQ(sections.GetSize(), 0);
}

TEST_F(TagTransferTest, LifetimesGivenAsRowsAreRefused)
{
    // {6, 2} puts the six words in the first dimension, as row-shaped kinds do. Lifetimes expect
    // the two entries first and the six words second, so the bounds do not fit.
    SetArray(&values, MakeArray(VT_I4, {6, 2}));
    CArray<LifetimeTag, LifetimeTag &> ranges;
    EXPECT_EQ(UnpackTagRecords(values, ranges), DISP_E_BADINDEX);
    EXPECT_EQ(ranges.GetSize(), 0);
}

TEST_F(TagTransferTest, BoundsThatDoNotStartAtZeroAreRefused)
{
    // The lower bound of 1 applies to names only; values starts at 0, and one array off zero is
    // enough for the refusal.
    SetArray(&names, MakeArray(VT_BSTR, {2}, 1));
    SetArray(&values, MakeArray(VT_I4, {4, 2}));
    CArray<FunctionTag, FunctionTag &> functions;
    EXPECT_EQ(UnpackTagRecords(names, values, functions), DISP_E_BADINDEX);
    EXPECT_EQ(functions.GetSize(), 0);
}

TEST_F(TagTransferTest, AShortLocationIsRefusedAndLeavesAnEmptyLocation)
{
    SetArray(&names, MakeArray(VT_BSTR, {2}));
    // Nine numbers are right, but two texts are one short of the three a location needs.
    SetArray(&values, MakeArray(VT_I4, {9}));
    LocationTag location;
    location.EntryInFile = "kept?";
    location.SourceLine = 5;
    EXPECT_EQ(UnpackTagRecords(names, values, location), DISP_E_BADINDEX);
    // The location is reset on refusal rather than left with the values set beforehand.
    EXPECT_TRUE(location.EntryInFile.IsEmpty());
    EXPECT_EQ(location.SourceLine, 0);
    FreeTransferVariant(&names);
    FreeTransferVariant(&values);

    SetArray(&names, MakeArray(VT_BSTR, {3}));
    // Now the texts are right and the numbers are one short of nine.
    SetArray(&values, MakeArray(VT_I4, {8}));
    EXPECT_EQ(UnpackTagRecords(names, values, location), DISP_E_BADINDEX);
}

TEST_F(TagTransferTest, NullTextsArriveAsEmptyTexts)
{
    // A freshly made BSTR array holds NULL texts.
    SetArray(&names, MakeArray(VT_BSTR, {1}));
    // The one number of a freshly made array is 0; only the name is checked.
    SetArray(&values, MakeArray(VT_I4, {1}));
    CArray<RegisterMapTag, RegisterMapTag &> entries;
    ASSERT_EQ(UnpackTagRecords(names, values, entries), S_OK);
    ASSERT_EQ(entries.GetSize(), 1);
    // A NULL BSTR becomes an empty text instead of failing the unpack.
    EXPECT_TRUE(entries[0].Name.IsEmpty());
}

TEST_F(TagTransferTest, ArraysThatCannotBeMadeLeaveBothVariantsEmpty)
{
    // Both variants start as something other than VT_EMPTY, so the checks below show that Finish
    // resets them when it fails.
    names.vt = VT_I4;
    values.vt = VT_I4;
    // More entries than two gigabytes of array data can hold.
    CTagTransferWriter writer(TagTransfer<VariableTag>::layout, 0x7FFFFFFF);
    // A value-initialised entry is enough, since this case is about sizes rather than contents.
    TagTransferOut entry{};
    writer.Put(0, entry);
    // The numbers alone would need 0x7FFFFFFF entries x 9 words x 4 bytes, about 77 billion bytes,
    // so Finish returns E_OUTOFMEMORY and neither variant is left half set up.
    EXPECT_EQ(writer.Finish(&names, &values), E_OUTOFMEMORY);
    EXPECT_EQ(names.vt, VT_EMPTY);
    EXPECT_EQ(values.vt, VT_EMPTY);
}

TEST_F(TagTransferTest, TheTransferVariantOwnsItsArrayUntilFreed)
{
    SAFEARRAY *array = MakeArray(VT_I4, {4, 3});
    // vt comes from the array's own element type, and the pointer itself is stored, so
    // values.parray is the very array made above. The allocation count stays one higher until the
    // variant is freed.
    ASSERT_EQ(MakeTransferVariant(array, &values), S_OK);
    EXPECT_EQ(values.vt, VT_ARRAY | VT_BYREF | VT_I4);
    EXPECT_EQ(values.parray, array);
    EXPECT_EQ(QelGetComAllocCounts().safeArrays, Before().safeArrays + 1);
    FreeTransferVariant(&values);
    // Freeing destroys the array, resets vt to VT_EMPTY and brings the count back to where the
    // test began.
    EXPECT_EQ(values.vt, VT_EMPTY);
    EXPECT_EQ(QelGetComAllocCounts().safeArrays, Before().safeArrays);
    FreeTransferVariant(&values); // freeing again frees nothing
    // A null pointer is accepted as well and does nothing.
    FreeTransferVariant(nullptr);

    // Passing no array is refused and leaves the variant VT_EMPTY.
    EXPECT_EQ(MakeTransferVariant(nullptr, &values), E_INVALIDARG);
    EXPECT_EQ(values.vt, VT_EMPTY);
}

TEST_F(TagTransferTest, FreeingAnOrdinaryVariantClearsIt)
{
    names.vt = VT_BSTR;
    // TearDown's balance check would fail if this text were not released, so the test also shows
    // that FreeTransferVariant frees an ordinary variant's contents.
    names.bstrVal = SysAllocString(u"not an array");
    FreeTransferVariant(&names);
    EXPECT_EQ(names.vt, VT_EMPTY);
}

} // namespace
