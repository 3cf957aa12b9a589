/*
 * Checks CSectionList through its public calls: AddRange in each mode, Write across touching
 * sections, cursor iteration in both directions and the start address. Two helpers turn a list
 * into values that EXPECT_EQ can compare: Ranges collects (start, length) pairs and Bytes reads
 * one section's contents. Each test builds its own list, so no state passes from one test to
 * another.
 */
#include "sectionlist.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

using namespace SectionList;

namespace {

typedef std::pair<DWORD, DWORD> Range; // start, length

// Walks with the list's own cursor, so afterwards Next has run off the end and the cursor no
// longer stands on any earlier section.
std::vector<Range> Ranges(CSectionList &list)
{
    std::vector<Range> ranges;
    for (CSection *s = list.First(); s != nullptr; s = list.Next())
        ranges.emplace_back(s->GetStart(), s->GetLength());
    return ranges;
}

// Reads the whole section from offset 0; a failing read, such as on a section without contents, is
// reported by EXPECT_EQ without stopping the test.
std::vector<BYTE> Bytes(CSection *section)
{
    std::vector<BYTE> bytes(section->GetLength());
    EXPECT_EQ(section->ReadAt(0, section->GetLength(), bytes.data(), nullptr), SLR_SUCCESS);
    return bytes;
}

// Trace: 0x100 + 0x10 = 0x110 touches the first range, which grows to 0x20 bytes; 0x121 leaves the
// byte 0x120 free and starts a section; 0xF0 + 0x10 = 0x100 grows the first section down to 0xF0
// with 0x30 bytes.
TEST(SectionListAddRange, JoinsAdjacentRangesAndStartsANewSectionAfterAGap)
{
    CSectionList list;
    EXPECT_EQ(list.AddRange(0x100, 0x10, nullptr, SLAM_JOIN_ADJACENT), SLR_SUCCESS);
    EXPECT_EQ(list.AddRange(0x110, 0x10, nullptr, SLAM_JOIN_ADJACENT), SLR_SUCCESS);
    EXPECT_EQ(list.AddRange(0x121, 0x10, nullptr, SLAM_JOIN_ADJACENT), SLR_SUCCESS);
    EXPECT_EQ(list.AddRange(0xF0, 0x10, nullptr, SLAM_JOIN_ADJACENT), SLR_SUCCESS);
    EXPECT_EQ(Ranges(list), (std::vector<Range>{{0xF0, 0x30}, {0x121, 0x10}}));
}

// The middle range touches the end of the low one (0x12) and the start of the high one (0x14), so
// all three become one section 0x10..0x15 with the bytes in address order.
TEST(SectionListAddRange, ARangeThatFillsAGapJoinsBothNeighbours)
{
    CSectionList list;
    const BYTE low[] = {1, 2}, middle[] = {3, 4}, high[] = {5, 6};
    list.AddRange(0x10, 2, low, SLAM_JOIN_ADJACENT);
    list.AddRange(0x14, 2, high, SLAM_JOIN_ADJACENT);
    EXPECT_EQ(list.AddRange(0x12, 2, middle, SLAM_JOIN_ADJACENT), SLR_SUCCESS);
    ASSERT_EQ(Ranges(list), (std::vector<Range>{{0x10, 6}}));
    EXPECT_EQ(Bytes(list.First()), (std::vector<BYTE>{1, 2, 3, 4, 5, 6}));
}

TEST(SectionListAddRange, PlainModeNeverJoins)
{
    CSectionList list;
    list.AddRange(0x100, 0x10, nullptr, SLAM_PLAIN);
    list.AddRange(0x110, 0x10, nullptr, SLAM_PLAIN);
    EXPECT_EQ(Ranges(list), (std::vector<Range>{{0x100, 0x10}, {0x110, 0x10}}));
}

// Each refused range meets the first section [0x100, 0x10F] differently; for example 0xF0 + 0x11
// ends on 0x100, and 0x80 + 0x400 reaches past 0x20F and covers both sections.
TEST(SectionListAddRange, RefusesEveryOverlapWithoutChangingTheList)
{
    for (int mode : {SLAM_PLAIN, SLAM_JOIN_ADJACENT}) {
        CSectionList list;
        list.AddRange(0x100, 0x10, nullptr, mode);
        list.AddRange(0x200, 0x10, nullptr, mode);
        const std::vector<Range> before = Ranges(list);
        EXPECT_EQ(list.AddRange(0x10F, 2, nullptr, mode), SLR_OVERLAP) << "the end of a section";
        EXPECT_EQ(list.AddRange(0xF0, 0x11, nullptr, mode), SLR_OVERLAP) << "the start of a section";
        EXPECT_EQ(list.AddRange(0x104, 2, nullptr, mode), SLR_OVERLAP) << "inside a section";
        EXPECT_EQ(list.AddRange(0xF0, 0x40, nullptr, mode), SLR_OVERLAP) << "covering a section";
        EXPECT_EQ(list.AddRange(0x80, 0x400, nullptr, mode), SLR_OVERLAP) << "covering both";
        EXPECT_EQ(list.GetLastResult(), SLR_OVERLAP);
        EXPECT_EQ(Ranges(list), before);
    }
}

// Trace: [0x0E, 0x1D] covers [0x10, 0x11] and [0x18, 0x19] but not 0x40; bytes nobody gave read as
// 0xFF, a lands at offset 2 and b at 10. Then [0x1D, 0x1F] overlaps the last byte, the section
// grows to 0x12 bytes, and offset 0xF holds 9.
TEST(SectionListAddRange, MergesEveryOverlappedSectionInJoinOverlappingMode)
{
    CSectionList list;
    const BYTE a[] = {1, 1}, b[] = {2, 2}, c[] = {9, 9, 9};
    list.AddRange(0x10, 2, a, SLAM_JOIN_OVERLAPPING);
    list.AddRange(0x18, 2, b, SLAM_JOIN_OVERLAPPING);
    list.AddRange(0x40, 2, nullptr, SLAM_JOIN_OVERLAPPING);
    EXPECT_EQ(list.AddRange(0x0E, 0x10, nullptr, SLAM_JOIN_OVERLAPPING), SLR_SUCCESS);
    ASSERT_EQ(Ranges(list), (std::vector<Range>{{0x0E, 0x10}, {0x40, 2}}));
    std::vector<BYTE> expected(0x10, 0xFF);
    expected[2] = expected[3] = 1;
    expected[10] = expected[11] = 2;
    EXPECT_EQ(Bytes(list.First()), expected);

    EXPECT_EQ(list.AddRange(0x1D, 3, c, SLAM_JOIN_OVERLAPPING), SLR_SUCCESS) << "new bytes win";
    ASSERT_EQ(Ranges(list), (std::vector<Range>{{0x0E, 0x12}, {0x40, 2}}));
    EXPECT_EQ(Bytes(list.First())[0x1D - 0x0E], 9);
    EXPECT_EQ(list.Current(), list.First()) << "the cursor stands on the section that took the range";
}

// Trace with max = 0x100000: the first two ranges fill [0, max - 1] exactly. The range at max
// would make that section max + 0x10 long, so it joins [max + 0x10, ...] instead, giving 0x20
// bytes. The last call would merge all three into more than max bytes and is refused.
TEST(SectionListAddRange, NoSectionGrowsBeyondTheMaximumLength)
{
    CSectionList list;
    const DWORD max = list.GetMaxSectionLength();
    EXPECT_EQ(max, 0x100000u);
    EXPECT_EQ(list.AddRange(0, max + 1, nullptr, SLAM_JOIN_ADJACENT), SLR_BAD_LENGTH);
    EXPECT_EQ(list.AddRange(0, max - 0x10, nullptr, SLAM_JOIN_ADJACENT), SLR_SUCCESS);
    EXPECT_EQ(list.AddRange(max - 0x10, 0x10, nullptr, SLAM_JOIN_ADJACENT), SLR_SUCCESS);
    EXPECT_EQ(list.AddRange(max + 0x10, 0x10, nullptr, SLAM_JOIN_ADJACENT), SLR_SUCCESS);
    EXPECT_EQ(list.AddRange(max, 0x10, nullptr, SLAM_JOIN_ADJACENT), SLR_SUCCESS)
        << "too long for the section before, so it joins the one after";
    EXPECT_EQ(Ranges(list), (std::vector<Range>{{0, max}, {max, 0x20}}));
    EXPECT_EQ(list.AddRange(0x300000, 0x10, nullptr, SLAM_JOIN_OVERLAPPING), SLR_SUCCESS);
    EXPECT_EQ(list.AddRange(0x10, 0x300000, nullptr, SLAM_JOIN_OVERLAPPING), SLR_BAD_LENGTH);
    EXPECT_EQ(list.GetCount(), 3);
}

// 0xFFFFFFF0 + 0x20 runs past the last 32-bit address, whereas 0xFFFFFFF0 + 0x10 ends exactly on
// 0xFFFFFFFF.
TEST(SectionListAddRange, RefusesEmptyRangesAndRangesPastTheAddressSpace)
{
    CSectionList list;
    EXPECT_EQ(list.AddRange(0x10, 0, nullptr, SLAM_JOIN_ADJACENT), SLR_BAD_LENGTH);
    EXPECT_EQ(list.AddRange(0xFFFFFFF0, 0x20, nullptr, SLAM_JOIN_ADJACENT), SLR_BAD_LENGTH);
    EXPECT_EQ(list.AddRange(0xFFFFFFF0, 0x10, nullptr, SLAM_JOIN_ADJACENT), SLR_SUCCESS);
    EXPECT_EQ(list.GetCount(), 1);
}

// Trace: from 0x12, two bytes go into [0x10, 0x13] and four into [0x14, 0x17]; 0x18 lies in no
// section, so 6 of the 10 bytes are written and the third section keeps no contents.
TEST(SectionListWrite, GoesOnIntoTheNextSectionOnlyWithoutAGap)
{
    CSectionList list;
    list.AddRange(0x10, 4, nullptr, SLAM_PLAIN);
    list.AddRange(0x14, 4, nullptr, SLAM_PLAIN);
    list.AddRange(0x20, 4, nullptr, SLAM_PLAIN);
    const BYTE data[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    DWORD written = 0;
    EXPECT_EQ(list.Write(0x12, 10, data, &written), SLR_SUCCESS);
    EXPECT_EQ(written, 6u) << "the gap before 0x20 ends the write";
    CSection *first = list.First();
    EXPECT_EQ(Bytes(first), (std::vector<BYTE>{0xFF, 0xFF, 1, 2}));
    EXPECT_EQ(Bytes(list.Next()), (std::vector<BYTE>{3, 4, 5, 6}));
    EXPECT_FALSE(list.Next()->HasData());
    EXPECT_EQ(list.Write(0x18, 1, data, &written), SLR_NOT_IN_SECTION);
    EXPECT_EQ(list.Write(0x08, 1, data, &written), SLR_NOT_IN_SECTION);
}

// Sections are added out of order; First still yields 0x100 because the list orders by start.
// Flags are set on 0x100 and 0x300, so flagged iteration skips 0x200.
TEST(SectionListIteration, WalksBothWaysAndCanSkipUnflaggedSections)
{
    CSectionList list;
    EXPECT_EQ(list.First(), nullptr);
    EXPECT_EQ(list.Current(), nullptr);
    for (DWORD start : {0x300u, 0x100u, 0x200u})
        list.AddRange(start, 0x10, nullptr, SLAM_PLAIN);
    list.First()->SetFlag(1);
    list.Next();
    list.Next()->SetFlag(1);

    EXPECT_EQ(list.First(TRUE)->GetStart(), 0x100u);
    EXPECT_EQ(list.Next(TRUE)->GetStart(), 0x300u);
    EXPECT_EQ(list.Next(TRUE), nullptr);
    EXPECT_EQ(list.Next(), nullptr);

    list.First();
    list.Next();
    list.Next();
    EXPECT_EQ(list.Previous()->GetStart(), 0x200u);
    EXPECT_EQ(list.Previous()->GetStart(), 0x100u);
    EXPECT_EQ(list.Previous(), nullptr);
}

// The given start address is ignored while the list is empty. Once it is reset to 0xFFFFFFFF, the
// lowest start (0x200) is used, not that of the first section added.
TEST(SectionListStartAddress, IsTheGivenOneElseTheFirstSection)
{
    CSectionList list;
    list.SetStartAddress(0x500);
    EXPECT_EQ(list.GetStartAddress(), 0xFFFFFFFFu) << "an empty image has no start";
    list.AddRange(0x300, 0x10, nullptr, SLAM_PLAIN);
    list.AddRange(0x200, 0x10, nullptr, SLAM_PLAIN);
    EXPECT_EQ(list.GetStartAddress(), 0x500u);
    list.SetStartAddress(0xFFFFFFFF);
    EXPECT_EQ(list.GetStartAddress(), 0x200u);
}

} // namespace
