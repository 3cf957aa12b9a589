// The types of the EOMF globals level: written on demand, program-wide.
#include "eomfglobals.h"

#include <packedindex.h>
#include <symdbstrings.h>
#include <typewriters.h>

// Finds the type's TYPNEW record through its stored offset and decodes it; FALSE when the type has
// no offset, no whole record stands there or it does not decode. A fresh cursor is used, so no
// other walk over the file is moved.
BOOL CEOMFGlobals::ReadType(DWORD type, EomfTypeDescriptor *descriptor) const
{
    const DWORD offset = GetTypeOffset(type);
    if (offset == 0)
        return FALSE;
    CEomfCursor cursor = MakeCursor();
    EomfRecord record;
    return cursor.First(offset, &record) == CEomfCursor::RECORD && ReadEomfTypeDescriptor(record, descriptor);
}

// Post-increment: hands out the current number and advances, for rows that have no type index of
// their own (members, links, further array dimensions).
LONG CEOMFGlobals::TakeTypeNumber()
{
    return m_nNextTypeNumber++;
}

// Writes a type and every type it reaches, each at most once; indexes below 128 and indexes
// without a TYPNEW record are skipped. The list is taken from its back, so the types a row names
// are written depth first.
void CEOMFGlobals::WriteTypeOnDemand(DWORD type)
{
    // A work list, not recursion: a chain of thousands of pointers costs memory in
    // proportion to the file, never stack.
    std::vector<DWORD> pending{type};
    while (!pending.empty()) {
        const DWORD next = pending.back();
        pending.pop_back();
        if (next < 128 || GetTypeOffset(next) == 0)
            continue;
        // The marks grow on demand, zero-filled, so a type index far above the others costs one
        // slot per index up to it.
        const size_t slot = next - 128;
        if (m_typeMarks.size() <= slot)
            m_typeMarks.resize(slot + 1, 0);
        // Marked before its parts are written: a structure that points to itself is
        // written once.
        if (m_typeMarks[slot])
            continue;
        m_typeMarks[slot] = 1;
        // A type whose row is already in the database is left as it is, but stays marked, so it is
        // not looked up again.
        if (SeekKey(m_types, IDS_DB_TYPEINDEXKEY, CdbVariant(PackTypeIndex(0, static_cast<LONG>(next)))))
            continue;
        EomfTypeDescriptor descriptor;
        if (ReadType(next, &descriptor))
            WriteTypeRows(next, descriptor, &pending);
    }
}

// Writes one row per component of a component list and returns how many there were; 0 when the
// index is below 128, unreadable or not a component list. Each component's type is queued for
// writing.
LONG CEOMFGlobals::WriteComponents(DWORD list, DWORD owner, std::vector<DWORD> *pending)
{
    EomfTypeDescriptor components;
    if (list < 128 || !ReadType(list, &components) || components.Kind != EOMF_TYPE_COMPONENTS)
        return 0;
    for (const EomfComponent &component : components.Components) {
        // Only a component with neither a parameter kind nor a bit becomes a structure member; any
        // other becomes a type link to its owner.
        if (component.ParameterKind == 0 && component.Bit == 0) {
            StructMemberRecordTag member;
            member.Name = component.Name;
            member.Number = TakeTypeNumber();
            member.Type = component.Type;
            // The offset is stored in bits: a member at byte offset 2 gets 16.
            member.Offset = static_cast<LONG>(component.Value * 8);
            member.Owner = static_cast<LONG>(owner);
            WriteStructMemberRecord(member, m_types, TRUE);
        } else {
            TypeLinkRecordTag link;
            link.Number = TakeTypeNumber();
            link.Type = component.Type;
            link.Owner = static_cast<LONG>(owner);
            WriteTypeLinkRecord(link, m_types, TRUE);
        }
        pending->push_back(component.Type);
    }
    return static_cast<LONG>(components.Components.size());
}

namespace {

LONG CountComponents(const EomfTypeDescriptor &list)
{
    return list.Kind == EOMF_TYPE_COMPONENTS ? static_cast<LONG>(list.Components.size()) : 0;
}

} // namespace

// The type index itself is the row number of the main row; component lists get no row of their
// own.
void CEOMFGlobals::WriteTypeRows(DWORD type, const EomfTypeDescriptor &descriptor, std::vector<DWORD> *pending)
{
    const LONG number = static_cast<LONG>(type);
    switch (descriptor.Kind) {
    case EOMF_TYPE_POINTER: {
        const BYTE a = descriptor.Attribute;
        PointerTypeRecordTag pointer;
        pointer.Number = number;
        pointer.TargetType = descriptor.Type;
        // Attributes 0 to 2 give kind 1, 3 and 4 give 0, 9 and 0xD give 2, and any other gives 1;
        // attribute 4, for example, gives 0.
        pointer.Kind = a < 3 ? 1 : a <= 4 ? 0 : (a == 9 || a == 0xD) ? 2 : 1;
        WritePointerTypeRecord(pointer, m_types, TRUE);
        pending->push_back(descriptor.Type);
        break;
    }
    case EOMF_TYPE_ARRAY: {
        if (!descriptor.BoundsFit || descriptor.Bounds.empty())
            break;
        // The first dimension is the type itself, each further one the element of the
        // one before, the last one's element the element type.
        std::vector<LONG> numbers{number};
        for (size_t i = 1; i < descriptor.Bounds.size(); ++i)
            numbers.push_back(TakeTypeNumber());
        for (size_t i = 0; i < descriptor.Bounds.size(); ++i) {
            ArrayRecordTag array;
            array.Number = numbers[i];
            array.ElementType = i + 1 < numbers.size() ? numbers[i + 1] : descriptor.Type;
            array.Count = static_cast<LONG>(descriptor.Bounds[i]);
            WriteArrayTypeRecord(array, m_types, TRUE);
        }
        pending->push_back(descriptor.Type);
        break;
    }
    case EOMF_TYPE_FUNCTION: {
        EomfTypeDescriptor list;
        // The parameter list is read here for its count and again in WriteComponents; a list index
        // below 128 or unreadable counts as 0 parameters.
        const LONG count = descriptor.List >= 128 && ReadType(descriptor.List, &list) ? CountComponents(list) : 0;
        FunctionTypeRecordTag function;
        function.Number = number;
        function.ResultType = descriptor.Type;
        function.ParameterCount = count;
        function.Extra = -1;
        WriteFunctionTypeRecord(function, m_types, TRUE);
        WriteComponents(descriptor.List, type, pending);
        pending->push_back(descriptor.Type);
        break;
    }
    case EOMF_TYPE_STRUCT: {
        EomfTypeDescriptor list;
        CompoundTypeRecordTag compound;
        compound.Name = descriptor.Name;
        compound.Number = number;
        // The size is stored in bits: a structure of 4 bytes gets 32.
        compound.Bits = static_cast<LONG>(descriptor.Size * 8);
        compound.Count = descriptor.List >= 128 && ReadType(descriptor.List, &list) ? CountComponents(list) : 0;
        if (descriptor.Attribute == 2)
            WriteUnionTypeRecord(compound, m_types, TRUE);
        else
            WriteStructTypeRecord(compound, m_types, TRUE);
        WriteComponents(descriptor.List, type, pending);
        break;
    }
    case EOMF_TYPE_BITFIELD: {
        BitFieldTypeRecordTag bitField;
        bitField.Number = number;
        bitField.Data[0] = descriptor.BitWidth;
        bitField.Data[1] = descriptor.BitOffset;
        // Set to 1 only for base types 0x42, 0x44 and 0x46.
        bitField.Data[2] = (descriptor.Type == 0x42 || descriptor.Type == 0x44 || descriptor.Type == 0x46) ? 1 : 0;
        WriteBitFieldTypeRecord(bitField, m_types, TRUE);
        pending->push_back(descriptor.Type);
        break;
    }
    default: // a component list is written only as part of its owner
        break;
    }
}

// Gives the size in bytes of a type, multiplying the bounds of nested arrays into one factor. 0x42
// and 0x43 count 1, 0x46 to 0x48 count 4, 0x49 counts 8, any other or unreadable type counts 2; an
// array [3][4] of 0x46 gives 12 * 4 = 48. Every result is held at FFFFFFFFh at most.
DWORD CEOMFGlobals::TypeSize(DWORD type)
{
    uint64_t factor = 1;
    // An array's element may be an array again; the steps are bounded, so that an
    // array that names itself ends.
    for (int step = 0; step < 64; ++step) {
        switch (type) {
        case 0x42:
        case 0x43:
            return static_cast<DWORD>(factor);
        case 0x46:
        case 0x47:
        case 0x48:
            return static_cast<DWORD>(factor * 4 > 0xFFFFFFFFu ? 0xFFFFFFFFu : factor * 4);
        case 0x49:
            return static_cast<DWORD>(factor * 8 > 0xFFFFFFFFu ? 0xFFFFFFFFu : factor * 8);
        default:
            break;
        }
        EomfTypeDescriptor descriptor;
        if (type < 128 || !ReadType(type, &descriptor))
            return static_cast<DWORD>(factor * 2 > 0xFFFFFFFFu ? 0xFFFFFFFFu : factor * 2);
        uint64_t size = 2;
        switch (descriptor.Kind) {
        case EOMF_TYPE_POINTER: {
            const BYTE a = descriptor.Attribute;
            // Pointers with attributes 5, 6, 9 and 0xD take 4 bytes, all others 2.
            size = (a == 5 || a == 6 || a == 9 || a == 0xD) ? 4 : 2;
            break;
        }
        case EOMF_TYPE_STRUCT:
            size = descriptor.Size;
            break;
        case EOMF_TYPE_ARRAY:
            if (descriptor.BoundsFit) {
                for (DWORD bound : descriptor.Bounds)
                    factor = factor * bound > 0xFFFFFFFFu ? 0x100000000ull : factor * bound;
                type = descriptor.Type;
                continue;
            }
            break;
        default:
            break;
        }
        const uint64_t total = factor * size;
        return static_cast<DWORD>(total > 0xFFFFFFFFu ? 0xFFFFFFFFu : total);
    }
    // Reached only after 64 array steps, as with an array that names itself as its element.
    return 0xFFFFFFFFu;
}
