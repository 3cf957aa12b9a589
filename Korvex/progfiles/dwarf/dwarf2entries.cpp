/*
 * Reads ".debug_info" one unit at a time. PeekUnit checks a unit's header; BeginUnit does the
 * same, takes the unit's abbreviation table from the cache and sets a cursor over the unit.
 * NextEntry reads an abbreviation code and points a second cursor at that abbreviation's (name,
 * form) pairs in ".debug_abbrev". NextAttribute reads one pair and its value through ReadValue,
 * which KeepValue then files into the kept values or decodes into a location. Calls go BeginUnit,
 * then NextEntry and NextAttribute in turn, and NextEntry steps over the attributes left unread. A
 * failed value or an unknown abbreviation empties the unit cursor, so NextEntry answers false
 * until BeginUnit or JumpToEntry set it again.
 */
#include "dwarf2entries.h"

#include "dwarf2codes.h"

#include <algorithm>
#include <cstdarg>

namespace {

// DW_FORM_indirect names the form in the data; a chain of them is no real producer's.
const int MAX_INDIRECT_DEPTH = 4;

bool IsBlockForm(DWORD form)
{
    return form == DW_FORM_block || form == DW_FORM_block1 || form == DW_FORM_block2 || form == DW_FORM_block4;
}

} // namespace

CDwarf2EntryReader::CDwarf2EntryReader(const Dwarf2Sections &sections)
    : m_sections(sections), m_abbrevCache(sections.abbrev, sections.abbrevSize, sections.bigEndian)
{
}

// Emptying m_info makes NextEntry answer false at once, since it checks for a cursor without data,
// until BeginUnit or JumpToEntry set a new one. The status passes through so a caller can return
// it in one line.
CDwarf2EntryReader::UnitStatus CDwarf2EntryReader::FailUnit(UnitStatus status, LPCSTR format, ...)
{
    va_list args;
    va_start(args, format);
    m_strDiagnostic.FormatV(format, args);
    va_end(args);
    m_info = CDataCursor();
    m_bInEntry = false;
    return status;
}

namespace {

CDwarf2EntryReader::UnitStatus Refuse(CDwarf2EntryReader::UnitStatus status, CString *diagnostic, LPCSTR format,
                                      ...) __attribute__((format(printf, 3, 4)));

// Unlike FailUnit it touches no reader state, which lets the static PeekUnit use it; a null
// diagnostic skips the formatting.
CDwarf2EntryReader::UnitStatus Refuse(CDwarf2EntryReader::UnitStatus status, CString *diagnostic, LPCSTR format, ...)
{
    if (diagnostic != nullptr) {
        va_list args;
        va_start(args, format);
        diagnostic->FormatV(format, args);
        va_end(args);
    }
    return status;
}

} // namespace

CDwarf2EntryReader::UnitStatus CDwarf2EntryReader::PeekUnit(const Dwarf2Sections &sections, DWORD offset,
                                                            Dwarf2UnitHeader *unit, CString *diagnostic)
{
    *unit = Dwarf2UnitHeader();
    unit->offset = offset;
    // end starts at the section's size, so a refused unit whose length cannot be trusted still
    // leaves the caller an end to step to; a BeginUnit there answers UNIT_END.
    unit->end = static_cast<DWORD>(sections.infoSize);
    CDataCursor cursor(sections.info, sections.infoSize, sections.bigEndian);
    if (!cursor.Seek(offset) || cursor.AtEnd())
        return Refuse(UNIT_END, diagnostic, "no unit at %#x", offset);
    unit->length = cursor.ReadU32();
    if (!cursor)
        return Refuse(UNIT_MALFORMED, diagnostic, "unit at %#x: its header is cut off", offset);
    if (unit->length == 0xFFFFFFFF) {
        // A 64-bit unit: its real length follows in 8 bytes, by which it is stepped over.
        uint64_t length = cursor.ReadUnsigned(8);
        // When the 8-byte length is cut off or longer than what remains, end stays at the
        // section's size. Example: FF FF FF FF followed by the length 3 leaves the cursor at 12,
        // so end is 15.
        if (cursor && length <= cursor.GetRemaining())
            unit->end = static_cast<DWORD>(cursor.GetOffset() + length);
        return Refuse(UNIT_SKIPPED, diagnostic, "unit at %#x is a 64-bit unit, not read", offset);
    }
    // DWARF reserves 0xFFFFFFF0 through 0xFFFFFFFE; 0xFFFFFFFF was taken above.
    if (unit->length >= 0xFFFFFFF0)
        return Refuse(UNIT_MALFORMED, diagnostic, "unit at %#x has the reserved length %#x", offset, unit->length);
    if (unit->length > cursor.GetRemaining())
        return Refuse(UNIT_MALFORMED, diagnostic, "unit at %#x runs past the end of .debug_info", offset);
    // end counts from behind the 4-byte length field: a length of 8 at offset 0 ends the unit at
    // 12.
    unit->end = static_cast<DWORD>(cursor.GetOffset() + unit->length);
    // The header fields are read through a sub-cursor of the unit's length, so a length below 7
    // shows as a cut-off header instead of reading into the next unit.
    CDataCursor header = cursor.ReadSubCursor(unit->length);
    unit->version = header.ReadU16();
    // The version is judged before the rest is read, so a unit of another version is skipped with
    // its end already set. A version that is itself cut off falls through to the check below.
    if (header && unit->version != 2 && unit->version != 3)
        return Refuse(UNIT_SKIPPED, diagnostic, "unit at %#x has version %u, not read", offset, unit->version);
    unit->abbrevOffset = header.ReadU32();
    unit->addressSize = header.ReadU8();
    if (!header)
        return Refuse(UNIT_MALFORMED, diagnostic, "unit at %#x: its header is cut off", offset);
    // An 8-byte address would not fit the DWORD values of Dwarf2Attribute.
    if (unit->addressSize != 2 && unit->addressSize != 4)
        return Refuse(UNIT_SKIPPED, diagnostic, "unit at %#x has addresses of %u bytes, not read", offset,
                      unit->addressSize);
    return UNIT_OK;
}

CDwarf2EntryReader::UnitStatus CDwarf2EntryReader::BeginUnit(DWORD offset)
{
    m_strDiagnostic.Empty();
    m_bInEntry = false;
    m_bFirstEntry = true;
    // Cleared first so that a refused unit also leaves JumpToEntry refusing.
    m_bUnitReadable = false;
    m_bByOrdinal = false;
    m_nIdentityLimit = 0;
    m_nUnitBase = 0;
    const UnitStatus status = PeekUnit(m_sections, offset, &m_unit, &m_strDiagnostic);
    if (status != UNIT_OK)
        return FailUnit(status, "%s", static_cast<LPCSTR>(CString(m_strDiagnostic)));
    m_abbreviations = m_abbrevCache.Get(m_unit.abbrevOffset);
    // A table that broke off after some abbreviations is still used; only one with none at all
    // refuses the unit. Codes missing from it fail later, in NextEntry.
    if (!m_abbreviations->IsComplete() && m_abbreviations->GetCount() == 0)
        return FailUnit(UNIT_MALFORMED, "unit at %#x: no abbreviations at %#x of .debug_abbrev", offset,
                        m_unit.abbrevOffset);
    // Entry offsets are the unit's own: a cursor over the whole unit from its length on,
    // the first entry behind the 11 bytes of the header.
    m_info = CDataCursor(m_sections.info + offset, m_unit.end - offset, m_sections.bigEndian);
    m_info.Seek(11);
    m_bUnitReadable = true;
    // Until NumberEntries runs, identities are the unit-relative offsets, all below the unit's
    // size.
    m_nIdentityLimit = m_unit.end - offset;
    return UNIT_OK;
}

bool CDwarf2EntryReader::NumberEntries(DWORD most)
{
    const DWORD size = m_unit.end - m_unit.offset;
    // Offsets run from 0 to size - 1, so they fit under most exactly when size is at most most +
    // 1. Example: with most 0xFFFF, a unit of 0x10000 bytes keeps offsets and one of 0x10001 bytes
    // is numbered by ordinals.
    m_bByOrdinal = size > most + 1;
    m_nIdentityLimit = size;
    if (!m_bByOrdinal)
        return true;
    if (m_nOrdinalUnit != m_unit.offset) {
        m_entryOffsets.clear();
        // Marked invalid before the walk, so a walk that fails is redone by the next call instead
        // of being reused half-filled.
        m_nOrdinalUnit = 0xFFFFFFFF;
        // A reader of its own, so that this one stays where its caller left it.
        CDwarf2EntryReader walker(m_sections);
        walker.SetReadLocationLists(false);
        if (walker.BeginUnit(m_unit.offset) != UNIT_OK) {
            m_strDiagnostic = walker.GetDiagnostic();
            return false;
        }
        // The walk stops once most + 1 offsets are in, which is enough to know there are too many.
        // Null entries get no ordinal.
        while (walker.NextEntry() && m_entryOffsets.size() <= most) {
            if (walker.GetAbbreviationCode() != 0)
                m_entryOffsets.push_back(walker.GetEntryOffset());
        }
        if (!walker.GetDiagnostic().IsEmpty()) {
            m_strDiagnostic = walker.GetDiagnostic();
            return false;
        }
        if (m_entryOffsets.size() > most) {
            m_strDiagnostic.Format("unit at %#x has more entries than can be numbered", m_unit.offset);
            return false;
        }
        m_nOrdinalUnit = m_unit.offset;
    }
    // Ordinals run from 1 to the count, so the limit is the count plus one.
    m_nIdentityLimit = static_cast<DWORD>(m_entryOffsets.size()) + 1;
    return true;
}

bool CDwarf2EntryReader::EntryIdentity(DWORD offset, DWORD *identity) const
{
    if (!m_bByOrdinal) {
        *identity = offset;
        return true;
    }
    // The offsets are ascending because the walk reads the unit forward, as lower_bound needs. An
    // offset where no non-null entry starts gives false.
    auto at = std::lower_bound(m_entryOffsets.begin(), m_entryOffsets.end(), offset);
    if (at == m_entryOffsets.end() || *at != offset)
        return false;
    *identity = static_cast<DWORD>(at - m_entryOffsets.begin()) + 1;
    return true;
}

bool CDwarf2EntryReader::JumpToEntry(DWORD offset)
{
    // A reference that led into damage must not cost the walk that followed it, so the
    // cursor is made anew over the unit, whose header was sound.
    const DWORD first = 11; // behind the unit header
    const DWORD size = m_unit.end - m_unit.offset;
    // An offset equal to the unit's size is allowed: it puts the cursor at the unit's end, where
    // NextEntry answers false.
    if (!m_bUnitReadable || offset < first || offset > size)
        return false;
    m_info = CDataCursor(m_sections.info + m_unit.offset, size, m_sections.bigEndian);
    m_info.Seek(offset);
    m_bInEntry = false;
    m_strDiagnostic.Empty();
    return true;
}

// Ends on the same conditions as NextAttribute, but the values go through ReadValue only to move
// the cursor. KeepValue is not called, so no kept value, location or list is taken, except the
// first entry's DW_AT_low_pc as the unit base.
void CDwarf2EntryReader::SkipAttributes()
{
    while (m_bInEntry) {
        DWORD name = static_cast<DWORD>(m_abbrevCursor.ReadULEB128());
        DWORD form = static_cast<DWORD>(m_abbrevCursor.ReadULEB128());
        if (!m_abbrevCursor || name == 0 || form == 0 || m_info.AtEnd()) {
            m_bInEntry = false;
            m_bFirstEntry = false;
            return;
        }
        m_attribute.name = name;
        // The unit base comes from the first entry, read or not.
        if (!ReadValue(form, 0)) {
            m_strDiagnostic.Format("entry at %#x: attribute %#x of form %#x cut off or not known",
                                   m_unit.offset + m_nEntryOffset, name, form);
            m_info = CDataCursor();
            m_bInEntry = false;
            return;
        }
        if (m_bFirstEntry && name == DW_AT_low_pc)
            m_nUnitBase = m_attribute.value;
    }
}

bool CDwarf2EntryReader::NextEntry()
{
    SkipAttributes();
    m_bInEntry = false;
    m_attribute = Dwarf2Attribute();
    m_kept = Dwarf2KeptValues();
    // An emptied cursor, left by a failure, and the unit's clean end both answer false; only the
    // latter leaves no diagnostic.
    if (m_info.GetData() == nullptr || m_info.AtEnd())
        return false;
    // Offsets are unit-relative because m_info starts at the unit's length field.
    m_nEntryOffset = static_cast<DWORD>(m_info.GetOffset());
    m_nCode = m_info.ReadULEB128();
    if (!m_info) {
        m_strDiagnostic.Format("entry at %#x: cut off by the unit's end", m_unit.offset + m_nEntryOffset);
        return false;
    }
    m_nTag = 0;
    m_bHasChildren = false;
    // A null entry ends a list of children. It has no tag or attributes, and m_bInEntry stays
    // false, so NextAttribute gives 0.
    if (m_nCode == 0)
        return true;
    const Dwarf2Abbreviation *abbreviation = m_abbreviations->Find(m_nCode);
    if (abbreviation == nullptr) {
        m_strDiagnostic.Format("entry at %#x: abbreviation %llu is not in the unit's table",
                               m_unit.offset + m_nEntryOffset, static_cast<unsigned long long>(m_nCode));
        m_info = CDataCursor();
        return false;
    }
    m_nTag = abbreviation->tag;
    m_bHasChildren = abbreviation->hasChildren;
    // The attribute pairs are read from ".debug_abbrev" itself, from where the cached abbreviation
    // says they begin.
    m_abbrevCursor = CDataCursor(m_sections.abbrev, m_sections.abbrevSize, m_sections.bigEndian);
    m_abbrevCursor.Seek(abbreviation->attributesOffset);
    m_bInEntry = true;
    return true;
}

int CDwarf2EntryReader::NextAttribute()
{
    if (!m_bInEntry)
        return 0;
    DWORD name = static_cast<DWORD>(m_abbrevCursor.ReadULEB128());
    DWORD form = static_cast<DWORD>(m_abbrevCursor.ReadULEB128());
    // A (0, 0) pair ends the list. Reaching the unit's end also ends the entry, even when the
    // abbreviation names more attributes. Leaving the first entry clears m_bFirstEntry, after
    // which DW_AT_low_pc no longer sets the unit base.
    if (!m_abbrevCursor || name == 0 || form == 0 || m_info.AtEnd()) {
        m_bInEntry = false;
        m_bFirstEntry = false;
        return 0;
    }
    // Reset for each attribute, so that a block, string or location of the previous one does not
    // carry over.
    m_attribute = Dwarf2Attribute();
    m_attribute.name = name;
    if (!ReadValue(form, 0)) {
        m_strDiagnostic.Format("entry at %#x: attribute %#x of form %#x cut off or not known",
                               m_unit.offset + m_nEntryOffset, name, form);
        // The rest of the unit cannot be found without this value's length.
        m_info = CDataCursor();
        m_bInEntry = false;
        return 0;
    }
    KeepValue();
    return 1;
}

bool CDwarf2EntryReader::ReadValue(DWORD form, int depth)
{
    Dwarf2Attribute &a = m_attribute;
    a.form = form;
    switch (form) {
    case DW_FORM_addr:
    case DW_FORM_ref_addr:
        // In DWARF 2 a DW_FORM_ref_addr has the size of an address, so both forms read addressSize
        // bytes.
        a.value = static_cast<DWORD>(m_info.ReadUnsigned(m_unit.addressSize));
        break;
    case DW_FORM_block2:
        a.value = m_info.ReadU16();
        a.block = m_info.ReadBlock(a.value);
        break;
    case DW_FORM_block4:
        a.value = m_info.ReadU32();
        a.block = m_info.ReadBlock(a.value);
        break;
    case DW_FORM_block1:
        a.value = m_info.ReadU8();
        a.block = m_info.ReadBlock(a.value);
        break;
    case DW_FORM_block: {
        uint64_t length = m_info.ReadULEB128();
        // The length is checked while still 64 bits wide, so a huge LEB128 cannot wrap into a
        // small DWORD length.
        if (length > m_info.GetRemaining())
            return false;
        a.value = static_cast<DWORD>(length);
        a.block = m_info.ReadBlock(a.value);
        break;
    }
    case DW_FORM_data2:
    case DW_FORM_ref2:
        a.value = m_info.ReadU16();
        break;
    case DW_FORM_data4:
    case DW_FORM_ref4:
        a.value = m_info.ReadU32();
        break;
    case DW_FORM_data8:
    case DW_FORM_ref8: {
        // The low word goes to value and the high word to value2.
        uint64_t value = m_info.ReadUnsigned(8);
        a.value = static_cast<DWORD>(value);
        a.value2 = static_cast<DWORD>(value >> 32);
        break;
    }
    case DW_FORM_string:
        a.string = m_info.ReadString();
        break;
    case DW_FORM_data1:
    case DW_FORM_flag:
    case DW_FORM_ref1:
        a.value = m_info.ReadU8();
        break;
    case DW_FORM_sdata:
        a.signedValue = m_info.ReadSLEB128();
        // value keeps the low 32 bits, so -2 reads as 0xFFFFFFFE.
        a.value = static_cast<DWORD>(a.signedValue);
        break;
    case DW_FORM_strp: {
        a.value = m_info.ReadU32();
        CDataCursor strings(m_sections.str, m_sections.strSize, m_sections.bigEndian);
        // A file without ".debug_str", or an offset outside it, gives an empty text.
        a.string = strings.Seek(a.value) ? strings.ReadString() : "";
        break;
    }
    case DW_FORM_udata:
    case DW_FORM_ref_udata:
        // Values above 32 bits are cut to their low word.
        a.value = static_cast<DWORD>(m_info.ReadULEB128());
        break;
    case DW_FORM_indirect: {
        DWORD actual = static_cast<DWORD>(m_info.ReadULEB128());
        // With the abbreviation's own DW_FORM_indirect at depth 0, the data may name up to three
        // more before a real form. A fourth indirect form in the data fails the value, whatever
        // follows it.
        if (!m_info || depth >= MAX_INDIRECT_DEPTH)
            return false;
        return ReadValue(actual, depth + 1);
    }
    default:
        // An unknown form has no known length, so the caller cannot find the rest of the unit.
        return false;
    }
    // Any read in the switch that failed the cursor fails the value, whatever the form.
    return static_cast<bool>(m_info);
}

void CDwarf2EntryReader::KeepValue()
{
    Dwarf2Attribute &a = m_attribute;
    switch (a.name) {
    case DW_AT_ordering:
        m_kept.orderingOrConvention = a.value;
        break;
    case DW_AT_calling_convention:
        // Conventions 0x40 through 0xFF fold to 0xFF. Ordering and convention share one slot, and
        // the later of the two attributes wins.
        m_kept.orderingOrConvention = a.value >= 0x40 && a.value <= 0xFF ? 0xFF : a.value;
        break;
    case DW_AT_language:
        m_kept.language = a.value;
        break;
    case DW_AT_visibility:
        m_kept.visibility = a.value;
        break;
    case DW_AT_inline:
        m_kept.inlineKind = a.value;
        break;
    case DW_AT_accessibility:
        m_kept.accessibility = a.value;
        break;
    case DW_AT_encoding:
        // Encodings 0x80 through 0xFF fold to 0xFF the same way, so 0x85 is kept as 0xFF.
        m_kept.encoding = a.value >= 0x80 && a.value <= 0xFF ? 0xFF : a.value;
        break;
    case DW_AT_identifier_case:
        m_kept.identifierCase = a.value;
        break;
    case DW_AT_virtuality:
        m_kept.virtuality = a.value;
        break;
    case DW_AT_low_pc:
        if (m_bFirstEntry)
            m_nUnitBase = a.value;
        break;
    case DW_AT_location:
    case DW_AT_frame_base:
        // A data4 location is an offset into ".debug_loc". hasLocationList is set even when lists
        // are not read, so a caller can tell that one exists.
        if (a.form == DW_FORM_data4) {
            a.hasLocationList = true;
            if (!m_bReadLocationLists)
                break;
            ReadDwarf2LocationList(m_sections.loc, m_sections.locSize, a.value, m_unit.addressSize,
                                   m_sections.bigEndian, m_nUnitBase, &a.locationList);
        } else if (a.form == DW_FORM_block1 || a.form == DW_FORM_block) {
            a.hasLocation = true;
            a.location = DecodeDwarf2Location(a.block, a.value, m_unit.addressSize, m_sections.bigEndian);
        }
        break;
    case DW_AT_lower_bound:
    case DW_AT_upper_bound:
    case DW_AT_data_member_location:
        if (IsBlockForm(a.form)) {
            a.hasLocation = true;
            a.location = DecodeDwarf2Location(a.block, a.value, m_unit.addressSize, m_sections.bigEndian);
        }
        break;
    default:
        // Attributes numbered from DW_AT_vtable_elem_location through DW_AT_stride are decoded as
        // expressions when their value is a block of any size.
        if (a.name >= DW_AT_vtable_elem_location && a.name <= DW_AT_stride && IsBlockForm(a.form)) {
            a.hasLocation = true;
            a.location = DecodeDwarf2Location(a.block, a.value, m_unit.addressSize, m_sections.bigEndian);
        }
        break;
    }
}
