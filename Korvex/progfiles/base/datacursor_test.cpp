/*
 * Checks CDataCursor on small byte vectors: byte order, the lasting failure mark, LEB128 decoding
 * including overlong and cut-off input, strings, blocks, sub-cursors and Seek.
 */
#include "datacursor.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The cursor reads the vector's bytes in place, so each test keeps the vector alive while its
// cursor is used.
CDataCursor Over(const std::vector<BYTE> &bytes, bool bigEndian = false)
{
    return CDataCursor(bytes.data(), bytes.size(), bigEndian);
}

TEST(DataCursor, ReadsValuesInTheByteOrderItWasMadeWith)
{
    std::vector<BYTE> bytes = {0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC};
    CDataCursor little = Over(bytes);
    EXPECT_EQ(0x3412u, little.ReadU16());
    // Little-endian, bytes 56 78 9A BC give 0xBC9A7856.
    EXPECT_EQ(0xBC9A7856u, little.ReadU32());
    CDataCursor big = Over(bytes, true);
    EXPECT_EQ(0x12u, big.ReadU8());
    EXPECT_EQ(0x3456u, big.ReadU16());
    EXPECT_EQ(0x789ABCu, big.ReadUnsigned(2) << 8 | big.ReadU8());
    EXPECT_TRUE(big.AtEnd());
    EXPECT_FALSE(big.HasFailed());
}

TEST(DataCursor, AReadPastTheEndGivesZeroAndMarksTheCursorForGood)
{
    std::vector<BYTE> bytes = {1, 2, 3};
    CDataCursor cursor = Over(bytes);
    // Four bytes are asked of three: the read fails and parks the cursor at the end, so even the
    // one-byte read that would have fit before now fails.
    EXPECT_EQ(0u, cursor.ReadU32());
    EXPECT_TRUE(cursor.HasFailed());
    EXPECT_TRUE(cursor.AtEnd());
    EXPECT_EQ(0u, cursor.ReadU8());
    EXPECT_TRUE(cursor.HasFailed());

    CDataCursor sizes = Over(bytes);
    EXPECT_EQ(0u, sizes.ReadUnsigned(3)); // no value is three bytes wide
    EXPECT_TRUE(sizes.HasFailed());
}

TEST(DataCursor, ReadsLeb128AsDwarfDefinesIt)
{
    // 0xE5 0x8E 0x26 is 0x65 + (0x0E << 7) + (0x26 << 14) = 624485; the four unsigned reads take 1
    // + 1 + 2 + 3 = 7 bytes. 0xC0 0xBB 0x78 is 1973696, and bit 0x40 of 0x78 at shift 21 subtracts
    // 2^21, giving -123456.
    std::vector<BYTE> bytes = {0x02, 0x7F, 0x80, 0x01, 0xE5, 0x8E, 0x26, 0x7E, 0xC0, 0xBB, 0x78};
    CDataCursor cursor = Over(bytes);
    DWORD counter = 0;
    EXPECT_EQ(2u, cursor.ReadULEB128(&counter));
    EXPECT_EQ(127u, cursor.ReadULEB128(&counter));
    EXPECT_EQ(128u, cursor.ReadULEB128(&counter));
    EXPECT_EQ(624485u, cursor.ReadULEB128(&counter));
    EXPECT_EQ(7u, counter);
    EXPECT_EQ(-2, cursor.ReadSLEB128());
    EXPECT_EQ(-123456, cursor.ReadSLEB128());
    EXPECT_TRUE(cursor.AtEnd());
    EXPECT_FALSE(cursor.HasFailed());
}

TEST(DataCursor, Leb128NeverShiftsPastSixtyFourBits)
{
    // Twenty continuation bytes and a last one: the groups beyond bit 63 are dropped.
    std::vector<BYTE> bytes(20, 0xFF);
    bytes.push_back(0x01);
    CDataCursor cursor = Over(bytes);
    // The ten groups up to shift 63 set every bit; the rest are read and dropped. Signed, the
    // shift ends past 64, so no extension is added and all ones is -1.
    EXPECT_EQ(~uint64_t(0), cursor.ReadULEB128());
    EXPECT_TRUE(cursor.AtEnd());
    EXPECT_FALSE(cursor.HasFailed());
    CDataCursor negative = Over(bytes);
    EXPECT_EQ(-1, negative.ReadSLEB128());
}

TEST(DataCursor, Leb128CutOffByTheEndFails)
{
    // Both bytes carry the continuation bit, so the loop reaches the end and fails.
    std::vector<BYTE> bytes = {0x80, 0x80};
    CDataCursor cursor = Over(bytes);
    cursor.ReadULEB128();
    EXPECT_TRUE(cursor.HasFailed());
}

TEST(DataCursor, StringsMustEndInsideTheBytes)
{
    std::vector<BYTE> bytes = {'a', 'b', 0, 'c', 'd'};
    CDataCursor cursor = Over(bytes);
    EXPECT_STREQ("ab", cursor.ReadString());
    EXPECT_EQ(3u, cursor.GetOffset());
    // The remaining "cd" holds no zero.
    EXPECT_STREQ("", cursor.ReadString());
    EXPECT_TRUE(cursor.HasFailed());
}

TEST(DataCursor, BlocksAndSubCursorsStayInsideTheBytes)
{
    std::vector<BYTE> bytes = {1, 2, 3, 4};
    CDataCursor cursor = Over(bytes, true);
    CDataCursor inner = cursor.ReadSubCursor(2);
    EXPECT_EQ(0x0102u, inner.ReadU16());
    EXPECT_EQ(0u, inner.ReadU8());
    EXPECT_TRUE(inner.HasFailed());
    EXPECT_FALSE(cursor.HasFailed());
    // After the two-byte sub-cursor only two bytes remain in the outer cursor.
    EXPECT_EQ(nullptr, cursor.ReadBlock(3));
    EXPECT_TRUE(cursor.HasFailed());

    CDataCursor seek = Over(bytes);
    // Seeking to the size itself stands at the end without failing.
    EXPECT_TRUE(seek.Seek(4));
    EXPECT_FALSE(seek.Seek(5));
    EXPECT_TRUE(seek.HasFailed());
}

} // namespace
