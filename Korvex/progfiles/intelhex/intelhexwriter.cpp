/*
 * Turns a section list into Intel HEX text. WriteFile opens the file and hands it to WriteStream,
 * which resets the remembered bases, passes each section that has bytes to WriteBytes and ends
 * with the end record. WriteBytes cuts the bytes into data records that stay inside one 64 KB
 * page, and calls WriteBaseRecord whenever the page differs from the base last set. WriteRecord
 * formats every record with its checksum. m_nSegmentBase and m_nLinearBase are state shared by
 * WriteBytes and WriteBaseRecord, so they must be reset before each pass.
 */
#include "intelhexwriter.h"

#include <cstdio>
#include <fstream>

namespace SectionList {

namespace {

constexpr BYTE kData = 0;
constexpr BYTE kEnd = 1;
constexpr BYTE kSegmentAddress = 2;
constexpr BYTE kLinearAddress = 4;

} // namespace

DWORD CIntelHexWriter::WriteFile(CSectionList &list, LPCSTR name)
{
    if (name == nullptr)
        return SLR_CANNOT_WRITE_FILE;
    std::ofstream file(name, std::ios::out | std::ios::trunc);
    if (!file.is_open())
        return SLR_CANNOT_WRITE_FILE;
    DWORD result = WriteStream(list, file);
    file.close();
    // Closing flushes the buffer, so a write error may first show up here. An earlier failure from
    // WriteStream keeps its own code.
    if (result == SLR_SUCCESS && file.fail())
        result = SLR_WRITE_FAILED;
    return result;
}

DWORD CIntelHexWriter::WriteStream(CSectionList &list, std::ostream &stream)
{
    // A pass starts where a reader starts, with both bases at 0. Without this reset, a second pass
    // would skip the address records it needs.
    m_nSegmentBase = 0;
    m_nLinearBase = 0;
    for (CSection *section = list.First(); section != nullptr; section = list.Next()) {
        if (!section->HasData())
            continue;
        DWORD result = WriteBytes(stream, section->GetStart(), section->GetLength(), section->GetData());
        if (result != SLR_SUCCESS)
            return result;
    }
    WriteRecord(stream, kEnd, 0, nullptr, 0);
    // Data record failures have already returned from WriteBytes, so this catches a failure of the
    // end record.
    return stream.fail() ? SLR_WRITE_FAILED : SLR_SUCCESS;
}

void CIntelHexWriter::WriteRecord(std::ostream &stream, BYTE type, WORD address, const BYTE *data, DWORD count)
{
    // ':' count address type, two digits per data byte, checksum, newline.
    char line[1 + 8 + 2 * 255 + 2 + 2];
    // The count is printed in two hex digits, so the buffer fits any record up to 255 bytes, plus
    // the newline and the terminator that snprintf adds.
    int length = snprintf(line, sizeof line, ":%02X%04X%02X", static_cast<unsigned>(count), address, type);
    unsigned sum = count + (address >> 8) + (address & 0xFF) + type;
    for (DWORD i = 0; i < count; i++) {
        length += snprintf(line + length, sizeof line - length, "%02X", data[i]);
        sum += data[i];
    }
    // The checksum is the two's complement of the low byte of the sum. For the end record the sum
    // is 1, so this gives 0x100 - 1 = 0xFF.
    length += snprintf(line + length, sizeof line - length, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
    stream.write(line, length);
}

void CIntelHexWriter::WriteBaseRecord(std::ostream &stream, BYTE type, DWORD base)
{
    BYTE value[2];
    // A segment record holds the base in 16-byte units and a linear record holds its upper 16
    // bits. For example, base 0x30000 becomes 0x3000, giving ":020000023000CC".
    DWORD number = type == kSegmentAddress ? base >> 4 : base >> 16;
    value[0] = static_cast<BYTE>(number >> 8);
    value[1] = static_cast<BYTE>(number);
    WriteRecord(stream, type, 0, value, 2);
    (type == kSegmentAddress ? m_nSegmentBase : m_nLinearBase) = base;
}

DWORD CIntelHexWriter::WriteBytes(std::ostream &stream, DWORD address, DWORD count, const void *data)
{
    const BYTE *bytes = static_cast<const BYTE *>(data);
    while (count > 0) {
        DWORD upper = address & 0xFFFF0000;
        if (upper < 0x100000) {
            if (m_nLinearBase != 0)
                WriteBaseRecord(stream, kLinearAddress, 0);
            if (m_nSegmentBase != upper)
                WriteBaseRecord(stream, kSegmentAddress, upper);
        } else {
            if (m_nSegmentBase != 0)
                WriteBaseRecord(stream, kSegmentAddress, 0);
            if (m_nLinearBase != upper)
                WriteBaseRecord(stream, kLinearAddress, upper);
        }
        DWORD n = count < m_nRecordSize ? count : m_nRecordSize;
        DWORD offset = address & 0xFFFF;
        // A record never crosses a page. At offset 0xFFF0 with 32 bytes left, n drops to 0x10, and
        // the next pass of the loop writes a new base before the other 16 bytes.
        if (offset + n > 0x10000)
            n = 0x10000 - offset;
        WriteRecord(stream, kData, static_cast<WORD>(offset), bytes, n);
        // The stream is checked after every record, so a failed stream stops the section at once.
        if (stream.fail())
            return SLR_WRITE_FAILED;
        address += n;
        bytes += n;
        count -= n;
    }
    return SLR_SUCCESS;
}

} // namespace SectionList
