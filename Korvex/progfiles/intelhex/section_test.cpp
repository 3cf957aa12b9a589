/*
 * Unit tests for CSection. They cover range checks at the top of the 32-bit space, lazy allocation
 * with the 0xFF fill, clipped reads and writes, the three results of Compare, and what Resize and
 * Init do with existing bytes. The Bytes helper reads a whole section and fails the test unless
 * every byte comes back.
 */
#include "section.h"

#include <gtest/gtest.h>
#include <vector>

using namespace SectionList;

namespace {

std::vector<BYTE> Bytes(const CSection &section)
{
    std::vector<BYTE> bytes(section.GetLength());
    DWORD read = 0;
    EXPECT_EQ(section.ReadAt(0, section.GetLength(), bytes.data(), &read), SLR_SUCCESS);
    EXPECT_EQ(read, section.GetLength());
    return bytes;
}

TEST(Section, RefusesEmptyRangesAndRangesPastTheAddressSpace)
{
    CSection section;
    EXPECT_EQ(section.Init(0x1000, 0, TRUE), SLR_BAD_LENGTH);
    // 0xFFFFFFF0 + 0x11 would end one past 0xFFFFFFFF, while length 0x10 ends exactly on it.
    EXPECT_EQ(section.Init(0xFFFFFFF0, 0x11, FALSE), SLR_BAD_LENGTH);
    EXPECT_EQ(section.Init(0xFFFFFFF0, 0x10, FALSE), SLR_SUCCESS);
    EXPECT_EQ(section.GetEnd(), 0xFFFFFFFFu);
    // A failed Resize must leave the section unchanged, which the start shows.
    EXPECT_EQ(section.Resize(0x10, 0), SLR_BAD_LENGTH);
    EXPECT_EQ(section.GetStart(), 0xFFFFFFF0u);
}

TEST(Section, DescribesARangeWithoutBytesUntilWrittenThenHoldsErasedFlashElsewhere)
{
    CSection section;
    ASSERT_EQ(section.Init(0x100, 8, FALSE), SLR_SUCCESS);
    EXPECT_FALSE(section.HasData());
    BYTE buffer[8];
    // No write has happened yet, so reads find no bytes and DataAt without allocation returns
    // null.
    EXPECT_EQ(section.ReadAt(0, 8, buffer, nullptr), SLR_NO_DATA);
    EXPECT_EQ(section.DataAt(0, FALSE), nullptr);

    const BYTE two[] = {1, 2};
    DWORD written = 0;
    // Address 0x103 is offset 3. The first write allocates the buffer, and every other byte reads
    // back as 0xFF.
    EXPECT_EQ(section.Write(0x103, 2, two, &written), SLR_SUCCESS);
    EXPECT_EQ(written, 2u);
    EXPECT_EQ(Bytes(section), (std::vector<BYTE>{0xFF, 0xFF, 0xFF, 1, 2, 0xFF, 0xFF, 0xFF}));
}

TEST(Section, WritesAndReadsOnlyWhatLiesInside)
{
    CSection section;
    const BYTE data[] = {10, 11, 12, 13};
    ASSERT_EQ(section.Set(0x2000, 4, data), SLR_SUCCESS);
    // written starts at 99 to prove that a failed call resets it to 0.
    DWORD written = 99;
    EXPECT_EQ(section.Write(0x1FFF, 1, data, &written), SLR_NOT_IN_SECTION);
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(section.WriteAt(4, 1, data, &written), SLR_OFFSET_BEYOND);
    // Only offsets 2 and 3 fit, so the section becomes {10, 11, 10, 11}.
    EXPECT_EQ(section.WriteAt(2, 4, data, &written), SLR_SUCCESS);
    EXPECT_EQ(written, 2u);

    BYTE buffer[4] = {};
    DWORD read = 0;
    // From offset 1 only 3 bytes remain, and they read 11, 10, 11.
    EXPECT_EQ(section.ReadAt(1, 10, buffer, &read), SLR_SUCCESS);
    EXPECT_EQ(read, 3u);
    EXPECT_EQ(buffer[0], 11);
    EXPECT_EQ(buffer[1], 10);
    EXPECT_EQ(buffer[2], 11);
    EXPECT_EQ(section.ReadAt(4, 1, buffer, &read), SLR_OFFSET_BEYOND);
    ASSERT_NE(section.DataAt(3, FALSE), nullptr);
    EXPECT_EQ(*section.DataAt(3, FALSE), 11);
    // Allocation is no help past the end: offset 4 is outside a 4-byte section.
    EXPECT_EQ(section.DataAt(4, TRUE), nullptr);
}

TEST(Section, ComparesAnAddressWithItsRange)
{
    CSection section;
    ASSERT_EQ(section.Init(0x10, 0x10, FALSE), SLR_SUCCESS);
    EXPECT_EQ(section.Compare(0x0F), -1);
    EXPECT_EQ(section.Compare(0x10), 0);
    EXPECT_EQ(section.Compare(0x1F), 0);
    EXPECT_EQ(section.Compare(0x20), 1);
}

TEST(Section, ResizeKeepsBytesAtTheirAddressesAndFillsNewBytesWithErasedFlash)
{
    CSection section;
    const BYTE data[] = {1, 2, 3, 4};
    ASSERT_EQ(section.Set(0x100, 4, data), SLR_SUCCESS);
    // The old range 0x100-0x103 lies inside 0xFE-0x105, so its bytes move to offsets 2 to 5.
    ASSERT_EQ(section.Resize(0xFE, 8), SLR_SUCCESS);
    EXPECT_EQ(section.GetStart(), 0xFEu);
    EXPECT_EQ(Bytes(section), (std::vector<BYTE>{0xFF, 0xFF, 1, 2, 3, 4, 0xFF, 0xFF}));

    // Shrinking to 0x101-0x102 keeps only the bytes at those addresses.
    ASSERT_EQ(section.Resize(0x101, 2), SLR_SUCCESS);
    EXPECT_EQ(Bytes(section), (std::vector<BYTE>{2, 3}));

    ASSERT_EQ(section.Resize(0x200, 2), SLR_SUCCESS);
    EXPECT_FALSE(section.HasData()) << "nothing of the old range lies in the new one";
}

TEST(Section, InitWithoutAllocationDropsBytesOfTheOldRange)
{
    CSection section;
    const BYTE data[] = {1, 2};
    ASSERT_EQ(section.Set(0x100, 2, data), SLR_SUCCESS);
    // Even a new range that covers the old one loses the bytes when Init is called without
    // allocation.
    ASSERT_EQ(section.Init(0x100, 0x1000, FALSE), SLR_SUCCESS);
    EXPECT_FALSE(section.HasData());
}

} // namespace
