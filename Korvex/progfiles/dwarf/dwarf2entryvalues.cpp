/*
 * Gathers the attributes of one DWARF 2 entry into a Dwarf2EntryValues, then fills in what the
 * entry lacks from the entries that its DW_AT_abstract_origin and DW_AT_specification lead to.
 * ReadAttributes decodes one entry's attributes. FollowReferences jumps along the reference chain,
 * reads each target with ReadAttributes, merges it through FillGaps, and then returns the reader
 * to where it was. Reference offsets stay unit-relative while the chain is followed;
 * NameByIdentities turns them into entry identities only at the end.
 */
#include "dwarf2entryvalues.h"

#include "dwarf2codes.h"

namespace {

// No producer chains more than a concrete instance, its abstract origin and a
// declaration; a longer chain, or a loop, is a damaged file.
const int MAX_REFERENCE_CHAIN = 8;

// Folds every encoding in 0x80-0xFF into 0xFF and leaves the others as they are: 0x85 becomes
// 0xFF, while 0x07 stays 0x07.
DWORD EncodingOf(DWORD value)
{
    return value >= 0x80 && value <= 0xFF ? 0xFF : value;
}

// The value of a bound, count or member offset: a constant form, or the constant that a
// location block leaves.
bool ConstantOf(const Dwarf2Attribute &a, DWORD *value)
{
    // A block form counts only when its expression decoded completely and left a plain value (mode
    // 0), as DW_OP_plus_uconst 8 does with (0, 8, 0); an address or register place is no constant.
    if (a.block != nullptr) {
        if (!a.hasLocation || !a.location.complete || a.location.place.AddressMode != 0)
            return false;
        *value = a.location.place.AddressValue;
        return true;
    }
    *value = a.value;
    // A string form gives false, though *value has still been written.
    return a.string == nullptr;
}

// The references an entry names, kept apart from the values so that each step of the chain reads
// only its own target's references.
struct References {
    bool hasOrigin = false;
    DWORD origin = 0;
    bool hasDeclaration = false;
    DWORD declaration = 0; // DW_AT_specification: the declaration a definition completes
};

void ReadAttributes(CDwarf2EntryReader &reader, Dwarf2EntryValues *v, References *references)
{
    while (reader.NextAttribute()) {
        const Dwarf2Attribute &a = reader.GetAttribute();
        switch (a.name) {
        case DW_AT_name:
            if (a.string != nullptr) {
                v->name = a.string;
                v->hasName = true;
            }
            break;
        case DW_AT_low_pc:
            v->hasLow = true;
            v->low = a.value;
            break;
        case DW_AT_high_pc:
            v->hasHigh = true;
            v->high = a.value;
            break;
        case DW_AT_external:
            v->external = a.value != 0;
            break;
        case DW_AT_type:
            v->hasType = Dwarf2UnitReference(a, reader.GetUnit(), &v->type);
            break;
        case DW_AT_byte_size:
            v->hasByteSize = ConstantOf(a, &v->byteSize);
            break;
        case DW_AT_bit_offset:
            v->hasBitOffset = true;
            // Only DW_FORM_sdata is read as signed; the unsigned value of any other form is cast
            // to LONG as it stands.
            v->bitOffset = a.form == DW_FORM_sdata ? static_cast<LONG>(a.signedValue) : static_cast<LONG>(a.value);
            break;
        case DW_AT_bit_size:
            v->hasBitSize = ConstantOf(a, &v->bitSize);
            break;
        case DW_AT_data_member_location:
            v->hasMemberLocation = ConstantOf(a, &v->memberLocation);
            break;
        case DW_AT_upper_bound:
            v->hasUpperBound = ConstantOf(a, &v->upperBound);
            break;
        case DW_AT_count:
            v->hasCount = ConstantOf(a, &v->count);
            break;
        case DW_AT_const_value:
            // The value and form are stored even for a block or string form, but only a plain
            // constant form sets hasConstValue.
            v->hasConstValue = a.block == nullptr && a.string == nullptr;
            v->constValue = a.value;
            v->constValueForm = a.form;
            break;
        case DW_AT_stmt_list:
            v->hasStatementList = true;
            v->statementList = a.value;
            break;
        case DW_AT_comp_dir:
            if (a.string != nullptr)
                v->compilationDirectory = a.string;
            break;
        case DW_AT_encoding:
            v->encoding = EncodingOf(a.value);
            break;
        case DW_AT_location:
            v->hasLocation = a.hasLocation;
            v->location = a.location;
            v->hasLocationList = a.hasLocationList;
            v->locationList = a.locationList;
            break;
        case DW_AT_frame_base:
            v->hasFrameBase = a.hasLocation;
            v->frameBase = a.location;
            v->hasFrameBaseList = a.hasLocationList;
            v->frameBaseList = a.locationList;
            break;
        case DW_AT_abstract_origin:
            references->hasOrigin = Dwarf2UnitReference(a, reader.GetUnit(), &references->origin);
            break;
        case DW_AT_specification:
            references->hasDeclaration = Dwarf2UnitReference(a, reader.GetUnit(), &references->declaration);
            break;
        default:
            break;
        }
    }
}

// Takes from `from`, the entry at `offset`, what `to` lacks.
void FillGaps(Dwarf2EntryValues *to, const Dwarf2EntryValues &from, DWORD offset, bool byDeclaration,
              const Dwarf2Qualifiers *qualifiers)
{
    // Only a missing name is taken; when it comes from a declaration whose offset has a qualifier,
    // a declaration of f inside class C gives "C::f".
    if (!to->hasName && from.hasName) {
        to->name = from.name;
        to->hasName = true;
        if (byDeclaration && qualifiers != nullptr) {
            auto qualifier = qualifiers->find(offset);
            if (qualifier != qualifiers->end())
                to->name = qualifier->second + "::" + to->name;
        }
    }
    if (!to->hasType && from.hasType) {
        to->hasType = true;
        to->type = from.type;
    }
    // Once the entry or any entry along the chain is external, the result stays external.
    to->external = to->external || from.external;
}

// The entry's offsets as the identities by which the database names entries.
void NameByIdentities(const CDwarf2EntryReader &reader, Dwarf2EntryValues *values)
{
    // The entry's own offset is replaced whatever EntryIdentity returns, whereas a type or origin
    // without an identity is dropped.
    reader.EntryIdentity(values->offset, &values->offset);
    if (values->hasType)
        values->hasType = reader.EntryIdentity(values->type, &values->type);
    if (values->hasOrigin)
        values->hasOrigin = reader.EntryIdentity(values->origin, &values->origin);
}

// Takes what `values` lacks from the entries that `references` lead to, and comes back.
void FollowReferences(CDwarf2EntryReader &reader, Dwarf2EntryValues *values, References references,
                      const Dwarf2Qualifiers *qualifiers)
{
    // The position after the entry's attributes, where the reader is put back however the chain
    // ends.
    const DWORD resume = reader.GetPosition();
    DWORD visited[MAX_REFERENCE_CHAIN];
    int chain = 0;
    while (chain < MAX_REFERENCE_CHAIN && (references.hasOrigin || references.hasDeclaration)) {
        // An abstract origin wins over a declaration when an entry names both; the declaration is
        // then not followed.
        const bool byDeclaration = !references.hasOrigin;
        const DWORD target = byDeclaration ? references.declaration : references.origin;
        // A target equal to the starting entry or to one already visited ends the walk, so a cycle
        // A→B→A stops after reading B.
        bool loop = target == values->offset;
        for (int i = 0; i < chain; ++i)
            loop = loop || visited[i] == target;
        // A failed jump, an unreadable entry or a null entry (abbreviation code 0) at the target
        // also ends the chain.
        if (loop || !reader.JumpToEntry(target) || !reader.NextEntry() || reader.GetAbbreviationCode() == 0)
            break;
        visited[chain++] = target;
        Dwarf2EntryValues referenced;
        // Reset before reading, so only the target's own references lead on; a target that names
        // none ends the loop.
        references = References();
        ReadAttributes(reader, &referenced, &references);
        FillGaps(values, referenced, target, byDeclaration, qualifiers);
    }
    reader.JumpToEntry(resume);
}

} // namespace

// Example: for a unit at 0x100 ending at 0x300, DW_FORM_ref_addr 0x180 becomes 0x80, which is
// accepted as below 0x200; ref_addr 0xF0 lies before the unit and is refused.
bool Dwarf2UnitReference(const Dwarf2Attribute &attribute, const Dwarf2UnitHeader &unit, DWORD *offset)
{
    DWORD reference = attribute.value;
    if (attribute.form == DW_FORM_ref_addr) {
        if (reference < unit.offset)
            return false;
        reference -= unit.offset;
    } else if (attribute.form == DW_FORM_ref8 && attribute.value2 != 0) {
        return false;
    }
    if (reference >= unit.end - unit.offset)
        return false;
    *offset = reference;
    return true;
}

void ReadDwarf2EntryValues(CDwarf2EntryReader &reader, Dwarf2EntryValues *values, const Dwarf2Qualifiers *qualifiers)
{
    values->tag = reader.GetTag();
    values->offset = reader.GetEntryOffset();
    values->hasChildren = reader.HasChildren();
    References references;
    ReadAttributes(reader, values, &references);
    // The recorded origin is the entry's own, taken before the chain is followed; targets further
    // along never replace it.
    values->hasOrigin = references.hasOrigin;
    values->origin = references.origin;
    // An entry that could not be read whole leaves no place to come back to: the walk
    // ends there, and following its references would start it again further up.
    if ((references.hasOrigin || references.hasDeclaration) && reader.GetDiagnostic().IsEmpty())
        FollowReferences(reader, values, references, qualifiers);
    // Runs after the chain, because FollowReferences compares unit-relative offsets against
    // values->offset.
    NameByIdentities(reader, values);
}
