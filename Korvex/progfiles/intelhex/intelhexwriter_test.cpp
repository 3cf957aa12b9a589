/*
 * Checks the Intel HEX writer in two ways. Small images are compared with their exact expected
 * text, and a larger image is written and read back through the reader. The tests also check the
 * failure codes for a stream that fails and for a file that cannot be created.
 */
#include "intelhexwriter.h"

#include "intelhexreader.h"
#include "testing/intelhextesting.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>

using namespace SectionList;

namespace {

std::string Written(CSectionList &list)
{
    std::ostringstream stream;
    CIntelHexWriter writer;
    // The result is checked here, so every test that only compares text also fails when the writer
    // reports an error.
    EXPECT_EQ(writer.WriteStream(list, stream), SLR_SUCCESS);
    return stream.str();
}

void Add(CSectionList &list, DWORD start, const std::vector<BYTE> &bytes)
{
    ASSERT_EQ(list.AddRange(start, static_cast<DWORD>(bytes.size()), bytes.data(), SLAM_PLAIN), SLR_SUCCESS);
}

TEST(IntelHexWriter, WritesAnEmptyImageAsTheEndRecordAlone)
{
    CSectionList list;
    EXPECT_EQ(Written(list), ":00000001FF\n");
    // A null data pointer gives a section with a range but no bytes, which WriteStream skips.
    list.AddRange(0x100, 0x10, nullptr, SLAM_PLAIN);
    EXPECT_EQ(Written(list), ":00000001FF\n") << "a section without bytes is not written";
}

TEST(IntelHexWriter, WritesThirtyTwoBytesARecordAndNoAddressRecordBelowSixtyFourKilobytes)
{
    CSectionList list;
    Add(list, 0x1000, Counting(0x22));
    // From 0x22 counting bytes, 32 go in the record at 0x1000 and 2 in the record at 0x1020. The
    // second record's sum is 0x02+0x10+0x20+0x20+0x21 = 0x73, so its checksum is 0x8D.
    EXPECT_EQ(Written(list), ":20100000000102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1FE0\n"
                             ":0210200020218D\n"
                             ":00000001FF\n");
}

TEST(IntelHexWriter, BreaksRecordsAtTheSixtyFourKilobytePage)
{
    CSectionList list;
    Add(list, 0xFFF0, Counting(0x20));
    // The 16 bytes below 0x10000 fill the first page. Segment 0x1000 then moves the base to
    // 0x10000, and the other 16 bytes start at offset 0.
    EXPECT_EQ(Written(list), ":10FFF000000102030405060708090A0B0C0D0E0F89\n"
                             ":020000021000EC\n"
                             ":10000000101112131415161718191A1B1C1D1E1F78\n"
                             ":00000001FF\n");
}

TEST(IntelHexWriter, GivesSectionsAboveTheFirstPageTheirSegment)
{
    CSectionList list;
    Add(list, 0x30000, {0xAB});
    // 0x30000 is below 1 MB, so segment 0x3000 sets the base and the byte sits at offset 0.
    EXPECT_EQ(Written(list), ":020000023000CC\n:01000000AB54\n:00000001FF\n");
}

TEST(IntelHexWriter, UsesLinearAddressesFromOneMegabyteAndClearsTheSegmentFirst)
{
    CSectionList list;
    Add(list, 0x10000, {1});
    Add(list, 0x08000000, {2});
    // 0x10000 gets segment 0x1000. 0x08000000 lies above 1 MB, so the segment is first reset to 0
    // before linear base 0x0800 is set.
    EXPECT_EQ(Written(list), ":020000021000EC\n:0100000001FE\n"
                             ":020000020000FC\n:020000040800F2\n:0100000002FD\n"
                             ":00000001FF\n");
}

TEST(IntelHexWriter, WritesWhatTheReaderReadsBack)
{
    CSectionList list;
    // The four sections cover a page crossing, a crossing of 1 MB (0xFFFF0 + 0x40 ends past
    // 0x100000) and the last bytes of the address space.
    Add(list, 0x0000FFE0, Counting(0x100, 1));
    Add(list, 0x000FFFF0, Counting(0x40, 2));
    Add(list, 0x08000000, Counting(0x400, 3));
    Add(list, 0xFFFFFF00, Counting(0x100, 4));
    list.SetStartAddress(0xFFFFFFFF);
    Image written = ImageOf(list);

    std::istringstream stream(Written(list));
    CSectionList back;
    CIntelHexReader reader;
    EXPECT_EQ(reader.ReadStream(back, stream, TRUE, 1), SLR_SUCCESS);
    EXPECT_EQ(ImageOf(back), written);
}

TEST(IntelHexWriter, ReportsAStreamThatFails)
{
    CSectionList list;
    Add(list, 0, {1});
    std::ostringstream stream;
    // With badbit set every write fails, so WriteBytes stops after its first data record.
    stream.setstate(std::ios::badbit);
    CIntelHexWriter writer;
    EXPECT_EQ(writer.WriteStream(list, stream), SLR_WRITE_FAILED);
}

TEST(IntelHexWriter, ReportsAFileThatCannotBeMade)
{
    CSectionList list;
    // The file cannot be opened in a directory that does not exist, and WriteIntelHexFile also
    // stores that code as the last result.
    EXPECT_EQ(list.WriteIntelHexFile("/nonexistent/dir/image.hex"), SLR_CANNOT_WRITE_FILE);
    EXPECT_EQ(list.GetLastResult(), SLR_CANNOT_WRITE_FILE);
}

} // namespace
