// The module pass's types: the trees of the stabs type parser as Types rows.
#include "gnu166file.h"

#include <packedindex.h>
#include <typewriters.h>

#include <climits>

namespace {

// The stabs number of a typeinfo node: a number node's value, a definition's first child.
LONG NumberOf(const CQelDBXNode *node)
{
    if (node == nullptr)
        return -1;
    if (node->Kind == DBX_NODE_NUMBER)
        return node->Value;
    if (node->Kind == DBX_NODE_INNER && node->Child[0] != nullptr && node->Child[0]->Kind == DBX_NODE_NUMBER)
        return node->Child[0]->Value;
    return -1;
}

// A type that a row refers to; kNoIndex for a number that the database cannot pack, so
// that one odd string costs its reference, not the module.
LONG Reference(LONG number)
{
    return number >= 0 && number <= kMaxPackedNumber ? number : kNoIndex;
}

// The size in bits that a range's bounds give a base type; 0 for none.
LONG RangeBits(LONG lower, LONG upper)
{
    // The bounds are tested in this order, so (0, 65535) gives 16 bits before the INT32_MAX test
    // is reached. A lower bound of 4 or 8 with an upper bound of 0 is read as a byte count, giving
    // 32 or 64 bits.
    if ((lower == -32768 && upper == 32767) || (lower == 0 && upper == 65535))
        return 16;
    // The unsigned 32-bit maximum that stabs writes saturates to this too.
    if (upper == INT32_MAX)
        return 32;
    if ((lower == -128 && upper == 127) || (lower == 0 && upper == 127) || (lower == 0 && upper == 255))
        return 8;
    if (lower == 4 && upper == 0)
        return 32;
    if (lower == 8 && upper == 0)
        return 64;
    return 0;
}

} // namespace

void CGNU166File::ParseTypes(const CString &typePart, const CString &name)
{
    // A bare type number defines nothing.
    if (typePart.Find('=') < 0)
        return;
    const CQelDBXNode *root = m_parser.Parse(typePart, 0);
    if (root != nullptr)
        WriteType(root, name);
}

// Each stabs number is written at most once per module. Negative numbers and numbers already taken
// are refused silently; numbers from 0x20000 up are refused with a notice.
BOOL CGNU166File::TakeTypeNumber(LONG number)
{
    if (number < 0 || m_writtenTypes.count(number) != 0)
        return FALSE;
    if (number >= 0x20000) {
        SetNotice("module %d: stabs type %ld lies among the reader's own type numbers and is not written", m_nModul,
                  static_cast<long>(number));
        return FALSE;
    }
    m_writtenTypes.insert(number);
    return TRUE;
}

// The node's number is returned even when no row is written, so a referring row still gets the
// number. A plain number node writes nothing.
LONG CGNU166File::WriteType(const CQelDBXNode *node, const CString &name)
{
    const LONG number = NumberOf(node);
    if (node == nullptr || node->Kind != DBX_NODE_INNER)
        return number;
    const CQelDBXNode *info = node->Child[1];
    switch (node->Value) {
    case D_VOIDNUMBER: {
        const LONG other = NumberOf(info);
        if (!TakeTypeNumber(number))
            break;
        // "n=n" refers to itself and becomes a base type of 0 bits; any other number makes n an
        // alias of it.
        if (other == number) {
            BaseTypeRecordTag record;
            record.Modul = m_nModul;
            record.Name = name;
            record.Number = number;
            record.Bits = 0;
            WriteBaseTypeRecord(record, m_types, FALSE);
        } else {
            // An alias: a typedef keeps the variables of the name typed.
            TypedefRecordTag record;
            record.Modul = m_nModul;
            record.Name = name;
            record.Number = number;
            record.NamedType = Reference(other);
            WriteTypedefRecord(record, m_types, FALSE);
        }
        break;
    }
    case DBX_RANGE_TYPE:
        WriteRange(number, info, name);
        break;
    case DBX_STRUCT_TYPE:
    case DBX_UNION_TYPE:
        WriteCompound(number, info, name, node->Value == DBX_UNION_TYPE);
        break;
    case DBX_ENUM_TYPE:
        WriteEnum(number, info, name);
        break;
    case DBX_ARRAY_TYPE: {
        // Child[3] is the element type and is written first, through recursion. The array row is
        // written only when the element's reference is above 0.
        const LONG element = Reference(WriteType(info->Child[3], ""));
        if (element > 0 && TakeTypeNumber(number)) {
            ArrayRecordTag record;
            record.Modul = m_nModul;
            record.Number = number;
            record.ElementType = element;
            // The lower bound is not used; a count beyond 32 bits is cut.
            const int64_t count = int64_t(info->Child[2]->Value) + 1;
            // Example: an upper bound of 9 gives 10 elements. The sum is made in 64 bits so that a
            // bound of INT32_MAX cannot overflow.
            record.Count = static_cast<LONG>(count > INT32_MAX ? INT32_MAX : count);
            WriteArrayTypeRecord(record, m_types, FALSE);
        }
        break;
    }
    case DBX_POINTER_TYPE: {
        const LONG target = Reference(WriteType(info->Child[0], ""));
        if (target > 0 && number > 0 && TakeTypeNumber(number)) {
            PointerTypeRecordTag record;
            record.Modul = m_nModul;
            record.Number = number;
            record.TargetType = target;
            // info->Value is the pointer's operator, which PointerKind reads together with the
            // target.
            record.Kind = PointerKind(info->Value, info->Child[0], target);
            WritePointerTypeRecord(record, m_types, FALSE);
        }
        break;
    }
    case DBX_FUNCTION_TYPE: {
        const LONG result = Reference(WriteType(info->Child[0], ""));
        if (TakeTypeNumber(number)) {
            // The number is kept so that a later pointer that names this type only by number is
            // still seen as pointing to a function.
            m_functionTypes.insert(number);
            FunctionTypeRecordTag record;
            record.Modul = m_nModul;
            record.Number = number;
            record.ResultType = result;
            record.ParameterCount = -1;
            record.Extra = -1;
            WriteFunctionTypeRecord(record, m_types, FALSE);
        }
        break;
    }
    default:
        break;
    }
    return number;
}

void CGNU166File::WriteRange(LONG number, const CQelDBXNode *range, const CString &name)
{
    const LONG bits = RangeBits(range->Child[1]->Value, range->Child[2]->Value);
    // Ranges of unknown size, and numbers already taken, are left without a notice.
    if (bits == 0 || m_writtenTypes.count(number) != 0)
        return;
    BaseTypeRecordTag record;
    record.Modul = m_nModul;
    record.Name = name;
    record.Number = number;
    record.Bits = bits;
    // A range whose name and size are no base type of the database gives no row.
    if (!TakeTypeNumber(number))
        return;
    WriteBaseTypeRecord(record, m_types, FALSE);
    // These numbers let WriteCompound tell bit fields apart. They are set only by a 16-bit range
    // with exactly this name.
    if (bits == 16 && name == "int")
        m_nIntType = number;
    else if (bits == 16 && name == "unsigned int")
        m_nUnsignedType = number;
}

void CGNU166File::WriteCompound(LONG number, const CQelDBXNode *info, const CString &name, BOOL isUnion)
{
    LONG count = 0;
    // Members chain through Child[3] and are counted first, because the compound row carries the
    // count. A struct or union with no members writes nothing.
    for (const CQelDBXNode *member = info->Child[1]; member != nullptr; member = member->Child[3])
        ++count;
    if (count == 0 || !TakeTypeNumber(number))
        return;
    CompoundTypeRecordTag compound;
    compound.Modul = m_nModul;
    compound.Name = name.IsEmpty() ? CString("_unnamed_struct_") : name;
    compound.Number = number;
    // Child[0] gives the size in bytes; for example, 6 becomes 48 bits.
    compound.Bits = static_cast<LONG>(static_cast<DWORD>(info->Child[0]->Value) * 8u);
    compound.Count = count;
    if (isUnion)
        WriteUnionTypeRecord(compound, m_types, FALSE);
    else
        WriteStructTypeRecord(compound, m_types, FALSE);

    for (const CQelDBXNode *member = info->Child[1]; member != nullptr; member = member->Child[3]) {
        const CQelDBXNode *variable = member->Child[0];
        LONG type = Reference(WriteType(variable->Child[1], ""));
        LONG offset = member->Child[1]->Value;
        const LONG size = member->Child[2]->Value;
        // An int or unsigned member narrower than 16 bits becomes a bit-field type. Example:
        // offset 19 and size 3 give Data {3, 3, 1 for int}, and the member's offset drops to the
        // byte boundary at 16.
        if ((type == m_nIntType || type == m_nUnsignedType) && type >= 0 && size < 16) {
            BitFieldTypeRecordTag bitField;
            bitField.Modul = m_nModul;
            bitField.Number = TakeRunningNumber();
            bitField.Data[0] = size;
            bitField.Data[1] = offset % 8;
            bitField.Data[2] = type == m_nIntType ? 1 : 0;
            WriteBitFieldTypeRecord(bitField, m_types, FALSE);
            type = bitField.Number;
            offset -= offset % 8;
        }
        StructMemberRecordTag record;
        record.Modul = m_nModul;
        record.Name = variable->Child[0]->Text.c_str();
        // Members and bit fields take running numbers, so they never use up a stabs type number.
        record.Number = TakeRunningNumber();
        record.Type = type;
        record.Offset = offset;
        record.Owner = number;
        WriteStructMemberRecord(record, m_types, FALSE);
    }
}

void CGNU166File::WriteEnum(LONG number, const CQelDBXNode *info, const CString &name)
{
    LONG count = 0;
    for (const CQelDBXNode *item = info->Child[0]; item != nullptr; item = item->Child[3])
        ++count;
    if (count == 0 || !TakeTypeNumber(number))
        return;
    CompoundTypeRecordTag enumeration;
    enumeration.Modul = m_nModul;
    enumeration.Name = name.IsEmpty() ? CString("_unnamed_enum_") : name;
    enumeration.Number = number;
    enumeration.Bits = 16;
    enumeration.Count = count;
    WriteEnumTypeRecord(enumeration, m_types, FALSE);
    // Items chain through Child[3], with the name in Child[0] and the value in Child[1]. The
    // enumeration itself is always written as 16 bits.
    for (const CQelDBXNode *item = info->Child[0]; item != nullptr; item = item->Child[3]) {
        EnumMemberRecordTag record;
        record.Modul = m_nModul;
        record.Name = item->Child[0]->Text.c_str();
        record.Number = TakeRunningNumber();
        record.Value = item->Child[1]->Value;
        record.Owner = number;
        WriteEnumMemberRecord(record, m_types, FALSE);
    }
}

LONG CGNU166File::PointerKind(LONG op, const CQelDBXNode *target, LONG targetNumber) const
{
    // A target counts as a function when it is defined inline as a function type, or when its
    // number was written as one earlier in the module.
    const BOOL function = (target != nullptr && target->Kind == DBX_NODE_INNER && target->Value == DBX_FUNCTION_TYPE) ||
                          m_functionTypes.count(targetNumber) != 0;
    switch (op) {
    case D_NEARPOINTERINFO:
        return 0;
    case D_HUGEPOINTERINFO:
        return 2;
    case D_FARPOINTERINFO:
        return function ? 2 : 1;
    default:
        break;
    }
    // Without an explicit near, huge or far operator, the header's memory model decides. For
    // example, under the large model a function target gives 2 and a data target gives 1.
    switch (GetHeader().Model) {
    case GNU166_MODEL_SMALL:
    case GNU166_MODEL_COMPACT:
        return 0;
    case GNU166_MODEL_SPECIAL_MEDIUM:
        return function ? 2 : 0;
    case GNU166_MODEL_LARGE:
        return function ? 2 : 1;
    default:
        return 1;
    }
}
