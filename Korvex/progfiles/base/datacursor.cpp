/*
 * Reads checked values from a byte range: each reader tests what remains before touching the bytes
 * and, on a shortfall, goes through Fail, which parks the offset at the end and sets the failure
 * mark that no call clears. Since the offset then equals the size, later reads also find nothing
 * left. Fixed-size values are built a byte at a time in the cursor's byte order; LEB128, strings,
 * blocks and sub-cursors advance by what they consumed.
 */
#include "datacursor.h"

#include <cstring>

bool CDataCursor::Fail()
{
    m_nOffset = m_nSize;
    m_bFailed = true;
    // Returns false so that bool readers such as Seek can end with `return Fail();`.
    return false;
}

uint64_t CDataCursor::ReadUnsigned(size_t size)
{
    if (size != 1 && size != 2 && size != 4 && size != 8) {
        Fail();
        return 0;
    }
    if (GetRemaining() < size) {
        Fail();
        return 0;
    }
    const BYTE *p = m_pData + m_nOffset;
    uint64_t value = 0;
    for (size_t i = 0; i < size; ++i) {
        // Built from the most significant byte down: bytes 12 34 give 0x1234 big-endian and 0x3412
        // little-endian.
        BYTE b = m_bBigEndian ? p[i] : p[size - 1 - i];
        value = (value << 8) | b;
    }
    m_nOffset += size;
    return value;
}

BYTE CDataCursor::ReadU8()
{
    return static_cast<BYTE>(ReadUnsigned(1));
}

WORD CDataCursor::ReadU16()
{
    return static_cast<WORD>(ReadUnsigned(2));
}

DWORD CDataCursor::ReadU32()
{
    return static_cast<DWORD>(ReadUnsigned(4));
}

uint64_t CDataCursor::ReadLEB128(bool isSigned, DWORD *counter)
{
    uint64_t value = 0;
    unsigned shift = 0;
    // Starting with the continuation bit set makes the loop read at least one byte.
    BYTE byte = 0x80;
    DWORD count = 0;
    while (byte & 0x80) {
        if (AtEnd()) {
            Fail();
            break;
        }
        byte = m_pData[m_nOffset++];
        ++count;
        // Groups from bit 64 up are consumed but not shifted in, since shifting a uint64_t by 64
        // or more is undefined.
        if (shift < 64)
            value |= static_cast<uint64_t>(byte & 0x7F) << shift;
        shift += 7;
    }
    // Sign extension from bit 6 of the last byte: 0x7E ends at shift 7 with 0x40 set, so every bit
    // from 7 up is set, giving -2.
    if (isSigned && shift < 64 && (byte & 0x40) != 0)
        value |= ~uint64_t(0) << shift;
    // Added to, not assigned, so one counter can total several reads.
    if (counter != nullptr)
        *counter += count;
    return value;
}

uint64_t CDataCursor::ReadULEB128(DWORD *counter)
{
    return ReadLEB128(false, counter);
}

int64_t CDataCursor::ReadSLEB128(DWORD *counter)
{
    return static_cast<int64_t>(ReadLEB128(true, counter));
}

LPCSTR CDataCursor::ReadString()
{
    if (AtEnd()) {
        Fail();
        return "";
    }
    const char *start = reinterpret_cast<const char *>(m_pData + m_nOffset);
    // The search stops at the end of the bytes, so a text without its zero is never read past.
    const void *zero = memchr(start, 0, GetRemaining());
    if (zero == nullptr) {
        Fail();
        return "";
    }
    m_nOffset += static_cast<const char *>(zero) - start + 1;
    return start;
}

const BYTE *CDataCursor::ReadBlock(size_t length)
{
    if (GetRemaining() < length) {
        Fail();
        return nullptr;
    }
    const BYTE *block = m_pData + m_nOffset;
    m_nOffset += length;
    return block;
}

bool CDataCursor::Skip(size_t length)
{
    // ReadBlock(0) on a cursor with no data returns null without failing, so a zero length counts
    // as done.
    return ReadBlock(length) != nullptr || length == 0;
}

bool CDataCursor::Seek(size_t offset)
{
    // An offset equal to the size is allowed and stands at the end.
    if (offset > m_nSize)
        return Fail();
    m_nOffset = offset;
    return true;
}

CDataCursor CDataCursor::ReadSubCursor(size_t length)
{
    const BYTE *block = ReadBlock(length);
    if (block == nullptr)
        return CDataCursor(nullptr, 0, m_bBigEndian);
    return CDataCursor(block, length, m_bBigEndian);
}
