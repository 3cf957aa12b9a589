/*
 * Walks the ".debug" section entry by entry and attribute by attribute, and decodes the blocks
 * that attributes carry: location expressions, location lists and modified types.
 * CDwarf1EntryReader keeps two cursors, m_debug over the section (or a unit's range) and m_entry
 * over the current entry's body. NextEntry must run before NextAttribute, and each NextEntry
 * replaces m_entry, so attributes left unread are passed over. Every location block goes through
 * one decoder that folds its operations into an address triple. The location-list reader runs each
 * list block through that decoder and pairs it with a dead entry at the range's end.
 */
#include "dwarf1entries.h"

#include "dumpnames.h"

namespace {

enum : BYTE {
    OP_REG = 1,
    OP_BASEREG = 2,
    OP_ADDR = 3,
    OP_CONST = 4,
    OP_DEREF2 = 5,
    OP_DEREF4 = 6,
    OP_ADD = 7,
};

const DWORD SYAM_LIFETIMEDEAD_MODE = 6;

} // namespace

bool CDwarf1EntryReader::NextEntry()
{
    // Fewer than 4 bytes can't hold a length field; m_bEnded makes every later call return false
    // without reading.
    if (m_bEnded || m_debug.GetRemaining() < 4) {
        m_bEnded = true;
        return false;
    }
    m_nOffset = static_cast<DWORD>(m_debug.GetOffset());
    m_nLength = m_debug.ReadU32();
    if (m_nLength > 0 && m_nLength < 4) {
        // Padding shorter than its own length field: the next entry starts inside it.
        m_debug.Seek(m_nOffset + m_nLength);
        m_entry = CDataCursor();
        m_bNull = true;
        m_nTag = 0;
        return true;
    }
    // m_nLength - 4 can't wrap here, since a length of 0 is caught first and lengths 1 to 3
    // returned above; e.g. a length of 20 needs 16 bytes left after the length field.
    if (m_nLength == 0 || m_nLength - 4 > m_debug.GetRemaining()) {
        m_bEnded = true;
        return false;
    }
    // The sub-cursor covers the body after the length field, so a length of 6 gives a 2-byte body
    // that counts as padding and has no tag read.
    m_entry = m_debug.ReadSubCursor(m_nLength - 4);
    m_bNull = m_nLength < 8;
    m_nTag = m_bNull ? 0 : m_entry.ReadU16();
    return true;
}

bool CDwarf1EntryReader::NextAttribute(Dwarf1Attribute *attribute)
{
    // A padding entry has no tag and no attributes, and fewer than 2 bytes can't hold an attribute
    // code.
    if (m_bNull || m_entry.GetRemaining() < 2)
        return false;
    *attribute = Dwarf1Attribute();
    attribute->code = m_entry.ReadU16();
    // The form is the code's low four bits; e.g. code 0x0111 has form 1 (ADDR) and takes a 4-byte
    // value.
    switch (Dwarf1Form(attribute->code)) {
    case DWARF1_FORM_ADDR:
    case DWARF1_FORM_REF:
    case DWARF1_FORM_DATA4:
        attribute->value = m_entry.ReadU32();
        break;
    case DWARF1_FORM_DATA2:
        attribute->value = m_entry.ReadU16();
        break;
    case DWARF1_FORM_DATA8:
        attribute->value = m_entry.ReadU32();
        attribute->value2 = m_entry.ReadU32();
        break;
    case DWARF1_FORM_BLOCK2:
        attribute->value = m_entry.ReadU16();
        // value keeps the block's length so callers know how many bytes the block pointer covers.
        attribute->block = m_entry.ReadBlock(attribute->value);
        break;
    case DWARF1_FORM_BLOCK4:
        attribute->value = m_entry.ReadU32();
        attribute->block = m_entry.ReadBlock(attribute->value);
        break;
    case DWARF1_FORM_STRING:
        attribute->string = m_entry.ReadString();
        break;
    default:
        // Without its form the attribute's length is unknown, and so are the rest's.
        m_entry = CDataCursor();
        return false;
    }
    // A value that ran past the entry leaves the cursor failed; emptying it stops any further
    // attribute of this entry.
    if (!m_entry) {
        m_entry = CDataCursor();
        return false;
    }
    return true;
}

namespace {

// Folds each operation into `place` in order, so a later operation overwrites what an earlier one
// set; the text is built alongside and written only at the end.
CAddressValue DecodeLocation(const BYTE *block, size_t length, CAddressValue place, CString *text)
{
    CDataCursor cursor(block, length, false);
    CString words;
    while (!cursor.AtEnd()) {
        BYTE op = cursor.ReadU8();
        CString name = ValueName(g_dwarf1OperationNames, op);
        if (op >= OP_REG && op <= OP_CONST) {
            DWORD operand = cursor.ReadU32();
            // A truncated operand ends decoding, keeping the place built from the operations
            // before it.
            if (!cursor)
                break;
            switch (op) {
            case OP_REG:
                place.AddressMode = 3;
                place.AddressValue = operand;
                break;
            case OP_BASEREG:
                place = CAddressValue(0, 2, operand);
                break;
            case OP_ADDR:
                place.AddressMode = 1;
                place.AddressValue = operand;
                break;
            case OP_CONST:
                // Mode 0 is set only when the place is still the untouched (-1, -1, -1) start;
                // after OP_BASEREG the constant only replaces the value, e.g. BASEREG 5, CONST 8,
                // ADD gives (2, 8, 5).
                if (place.AddressMode == 0xFFFFFFFF && place.AddressValue == 0xFFFFFFFF &&
                    place.AddressExtra == 0xFFFFFFFF)
                    place.AddressMode = 0;
                place.AddressValue = operand;
                break;
            }
            CString word;
            word.Format(" %s(%#x)", static_cast<LPCSTR>(name), operand);
            words += word;
        } else if (op >= OP_DEREF2 && op <= OP_ADD) {
            words += " " + name;
        } else {
            words += " " + name;
            break;
        }
    }
    if (text != nullptr)
        *text = words;
    return place;
}

} // namespace

CAddressValue DecodeDwarf1Location(const BYTE *block, size_t length, CString *text)
{
    // (-1, -1, -1) marks a place that no operation has named yet, which the OP_CONST case tests.
    return DecodeLocation(block, length, CAddressValue(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF), text);
}

CAddressValue DecodeDwarf1Location(const BYTE *block, size_t length, const CAddressValue &start)
{
    return DecodeLocation(block, length, start, nullptr);
}

// Begin and end are offsets from `base`; e.g. base 0x1000 and the pair (0x10, 0x20) give an entry
// at 0x1010 with the block's place and one at 0x1020 with mode 6. A failed seek returns false with
// empty text.
bool ReadDwarf1LocationList(const BYTE *locExt, size_t size, DWORD offset, DWORD base,
                            std::vector<Dwarf1LifetimeEntry> *entries, CString *text)
{
    CDataCursor cursor(locExt, size, false);
    CString words;
    bool ended = false;
    if (cursor.Seek(offset)) {
        for (;;) {
            DWORD begin = cursor.ReadU32();
            DWORD end = cursor.ReadU32();
            if (!cursor)
                break;
            // A (0, 0) pair ends the list, and this is the only path that returns true.
            if (begin == 0 && end == 0) {
                ended = true;
                break;
            }
            WORD length = cursor.ReadU16();
            const BYTE *block = cursor.ReadBlock(length);
            // A block that runs past the section leaves the list unfinished, so the result is
            // false.
            if (block == nullptr)
                break;
            CString operations;
            CAddressValue place = DecodeDwarf1Location(block, length, &operations);
            entries->push_back({begin + base, place});
            entries->push_back({end + base, CAddressValue(0xFFFFFFFF, SYAM_LIFETIMEDEAD_MODE, 0xFFFFFFFF)});
            CString pair;
            pair.Format("%#x, %#x,%s;", begin + base, end + base, static_cast<LPCSTR>(operations));
            words += pair;
        }
    }
    if (text != nullptr)
        *text = words;
    return ended;
}

// The modifier bytes come first and the type fills the last 2 bytes (fundamental code) or 4 (user
// type reference); e.g. a 5-byte user block gives one modifier and a 4-byte reference.
bool DecodeDwarf1ModifiedType(const BYTE *block, size_t length, bool userType, Dwarf1ModifiedType *type)
{
    size_t typeSize = userType ? 4 : 2;
    if (block == nullptr || length < typeSize)
        return false;
    type->modifiers.assign(block, block + (length - typeSize));
    CDataCursor cursor(block + (length - typeSize), typeSize, false);
    type->type = static_cast<DWORD>(cursor.ReadUnsigned(typeSize));
    return true;
}
