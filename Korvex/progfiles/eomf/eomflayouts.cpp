/*
 * Turns the bodies of the EOMF records that the readers interpret into the plain structures
 * declared beside them. Each reader takes a fresh cursor over the record's body and pulls the
 * fields in file order. It returns FALSE when the cursor's mark shows that the body ended early,
 * and the callers then drop the whole result. Indexes, names and base addresses go through the
 * shared readers of eomfrecord.h.
 */
#include "eomflayouts.h"

#include "symbolcodes.h"

// The address is 24 bits: a high byte, then a low word. A high byte of 0x01 and a low word of
// 0x2340 give 0x012340. All that follows the section type byte is the data, taken as a pointer
// into the record's bytes.
BOOL ReadEomfData(const EomfRecord &record, EomfData *data)
{
    CDataCursor body = record.Body();
    const BYTE high = body.ReadU8();
    const WORD low = body.ReadU16();
    data->SectionType = body.ReadU8();
    // A single check after the fixed fields covers a short body in any of them, because the cursor
    // keeps its failure mark.
    if (!body)
        return FALSE;
    data->Address = (DWORD(high) << 16) + low;
    data->Length = static_cast<DWORD>(body.GetRemaining());
    data->Data = body.GetPosition();
    return TRUE;
}

// Kind 0 is BIT. For a BIT section the length counts bits from BitPosition and is rounded up to
// whole bytes: position 3 and length 14 give (3 + 14 + 7) / 8 = 3. The sum is taken in 64 bits so
// that a length near 2^32 cannot wrap.
DWORD EomfSectionDef::ByteLength() const
{
    if (Kind() != 0)
        return Length;
    return static_cast<DWORD>((uint64_t(BitPosition()) + Length + 7) / 8);
}

BOOL ReadEomfSectionDef(const EomfRecord &record, EomfSectionDef *section)
{
    CDataCursor body = record.Body();
    section->Attributes = body.ReadU8();
    section->Flags = body.ReadU8();
    const WORD high = body.ReadU16();
    const WORD low = body.ReadU16();
    // The address is written as a high word followed by a low word.
    section->Address = (DWORD(high) << 16) | low;
    // An XSECDEF carries a 32-bit length and a SECDEF a 16-bit one.
    section->Length = record.Type == EOMF_XSECDEF ? body.ReadU32() : body.ReadU16();
    // Flag bit 1 replaces the written length with 65535, whatever the record says.
    if (section->Flags & 0x02)
        section->Length = 65535;
    section->NameIndex = ReadEomfIndex(body);
    section->ClassIndex = ReadEomfIndex(body);
    return body ? TRUE : FALSE;
}

DWORD EomfSectionKind(BYTE type)
{
    // Only the two low bits count. Both BIT (0) and DATA (1) become TYSE_DATA.
    switch (type & 3) {
    case 2:
        return TYSE_CODE;
    case 3:
        return TYSE_CONST;
    default:
        return TYSE_DATA;
    }
}

BOOL ReadEomfSymbols(const EomfRecord &record, EomfSymbols *symbols)
{
    CDataCursor body = record.Body();
    symbols->BlockRelative = FALSE;
    symbols->Block = 0;
    symbols->Base = 0;
    // Only a DEBSYM has the leading byte. When its low three bits are 2, a block index follows
    // instead of a base address. When they are not 2, the byte is still consumed before the base
    // address is read. Other record types start straight at the base address.
    if (record.Type == EOMF_DEBSYM && (body.ReadU8() & 7) == 2) {
        symbols->BlockRelative = TRUE;
        symbols->Block = ReadEomfIndex(body);
    } else {
        symbols->Base = ReadEomfBaseAddress(body);
    }
    symbols->Entries.clear();
    // Entries repeat until the body ends. An entry that is cut short is still pushed, but the
    // FALSE result tells the caller to drop the list.
    while (body && !body.AtEnd()) {
        EomfSymbol entry;
        entry.Name = ReadEomfName(body);
        entry.Value = body.ReadU16();
        entry.Info = body.ReadU8();
        entry.Type = ReadEomfIndex(body);
        symbols->Entries.push_back(entry);
    }
    return body ? TRUE : FALSE;
}

BOOL ReadEomfBlock(const EomfRecord &record, EomfBlock *block)
{
    CDataCursor body = record.Body();
    block->Base = ReadEomfBaseAddress(body);
    block->Name = ReadEomfName(body);
    block->Offset = body.ReadU16();
    block->Length = body.ReadU16();
    block->Flags = body.ReadU8();
    block->Type = 0;
    // Only a named block carries two further bytes, which are skipped, and then a type index.
    if (!block->Name.IsEmpty()) {
        body.Skip(2);
        block->Type = ReadEomfIndex(body);
    }
    return body ? TRUE : FALSE;
}

BOOL ReadEomfLines(const EomfRecord &record, EomfLines *lines)
{
    CDataCursor body = record.Body();
    lines->Base = ReadEomfBaseAddress(body);
    lines->Lines.clear();
    while (body && !body.AtEnd()) {
        EomfLine line;
        line.Line = body.ReadU16() & 0x7FFF;
        line.Offset = body.ReadU16();
        lines->Lines.push_back(line);
    }
    return body ? TRUE : FALSE;
}

BOOL ReadEomfComment(const EomfRecord &record, EomfComment *comment)
{
    CDataCursor body = record.Body();
    comment->Class = body.ReadU8() & 0x7F;
    // NoPurge is the top bit of the second byte. The class is the low seven bits of the first.
    comment->NoPurge = (body.ReadU8() & 0x80) != 0;
    if (!body)
        return FALSE;
    // Every byte left in the body is taken first; the next line then cuts the text at its first
    // zero.
    const size_t length = body.GetRemaining();
    comment->Text = CString(reinterpret_cast<LPCSTR>(body.ReadBlock(length)), static_cast<int>(length));
    // A text ends at its first zero, as the tools write it.
    comment->Text = CString(static_cast<LPCSTR>(comment->Text));
    return TRUE;
}

namespace {

BOOL ReadComponents(CDataCursor &body, EomfTypeDescriptor *type)
{
    const WORD count = body.ReadU16();
    // Reading stops at the first failure. A component is kept only when all of its fields were
    // read.
    for (WORD i = 0; i < count && body; ++i) {
        EomfComponent component;
        component.Type = body.ReadU16();
        component.Value = body.ReadU32();
        component.ParameterKind = body.ReadU8();
        component.Bit = body.ReadU8();
        component.Name = ReadEomfName(body);
        if (body)
            type->Components.push_back(component);
    }
    return body ? TRUE : FALSE;
}

} // namespace

BOOL ReadEomfTypeDescriptor(const EomfRecord &record, EomfTypeDescriptor *type)
{
    *type = EomfTypeDescriptor();
    CDataCursor body = record.Body();
    type->Kind = body.ReadU8();
    switch (type->Kind) {
    case EOMF_TYPE_COMPONENTS:
        return ReadComponents(body, type);
    case EOMF_TYPE_POINTER:
        // The attribute is the sum of two bytes, wrapping at 256: 1 and 2 give 3.
        type->Attribute = BYTE(body.ReadU8() + body.ReadU8());
        body.Skip(2);
        type->Type = body.ReadU16();
        break;
    case EOMF_TYPE_ARRAY: {
        const BYTE count = body.ReadU8();
        type->Attribute = body.ReadU8();
        type->Type = body.ReadU16();
        // Bounds are read only when the record's body (L - 1) is exactly 5 fixed bytes plus 4 per
        // bound. With a count of 2, L must be 14. When L is 0 the subtraction wraps in size_t, so
        // the test never matches. When it does match, every bound fits in the body.
        if (body && size_t(count) * 4 + 5 == size_t(record.Length) - 1) {
            type->BoundsFit = TRUE;
            for (BYTE i = 0; i < count; ++i)
                type->Bounds.push_back(body.ReadU32());
        }
        break;
    }
    case EOMF_TYPE_FUNCTION:
        type->Attribute = body.ReadU8();
        type->Type = body.ReadU16();
        type->List = body.ReadU16();
        break;
    case EOMF_TYPE_STRUCT:
        type->Attribute = body.ReadU8();
        type->Size = body.ReadU32();
        type->List = body.ReadU16();
        type->Name = ReadEomfName(body);
        break;
    case EOMF_TYPE_BITFIELD:
        type->Type = body.ReadU16();
        type->BitOffset = body.ReadU8();
        type->BitWidth = body.ReadU8();
        break;
    // An unknown kind gives FALSE with the descriptor left cleared.
    default:
        return FALSE;
    }
    return body ? TRUE : FALSE;
}
