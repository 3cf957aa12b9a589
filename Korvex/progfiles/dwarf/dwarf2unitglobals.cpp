/*
 * Walks the entries of one compilation unit in order and collects into a Dwarf2UnitGlobals the
 * unit's name and directory, its line-table file and section events, and its functions and
 * address-located variables. A stack of Scope records follows the tree: each entry with children
 * pushes a scope and each null entry pops one, so every entry sees the innermost function, code
 * block and qualifier around it. Qualifiers are stored by entry offset during the walk, for
 * ReadDwarf2EntryValues to add to names taken from declarations. items interleaves functions and
 * variables in the order they are met.
 */
#include "dwarf2unitglobals.h"

#include <packedindex.h>
#include <tagrecords.h>

#include "dwarf2codes.h"
#include "dwarf2entryvalues.h"
#include "dwarflineprogram.h"

namespace {

// What an entry with children means to the entries inside it.
struct Scope {
    // Set once a function or inlined call encloses the entry, even one that got no Functions row.
    bool inFunction = false;
    DWORD scope = 0;      // the innermost function or block with code
    size_t function = 0;  // the innermost function with a Functions row (ordinal)
    CString qualifier;    // the enclosing classes and namespaces
};

void ReadLineEvents(const Dwarf2EntryValues &entry, const BYTE *line, DWORD lineSize, bool bigEndian,
                    const std::vector<SectionTag> &sections, Dwarf2UnitGlobals *unit)
{
    CDwarfLineProgram program;
    if (!entry.hasStatementList || line == nullptr ||
        program.Read(line, lineSize, entry.statementList, bigEndian) != CDwarfLineProgram::LINE_OK)
        return;
    DWORD previousFile = 0;
    int currentSection = -1, hint = -1;
    for (const DwarfLineRow &row : program.GetRows()) {
        // A file event is written when the row's file changes; a file without a name gets no event
        // and only its first row is skipped, since previousFile still moves on.
        if (row.file != previousFile) {
            previousFile = row.file;
            Dwarf2UnitGlobals::LineEvent file;
            file.file = row.file;
            file.name = program.GetFileName(row.file);
            if (file.name.IsEmpty())
                continue;
            file.directory = Dwarf2LineFileDirectory(program, row.file, entry.compilationDirectory);
            unit->lines.push_back(file);
            unit->lineTableHasFiles = true;
            // Reset so that the first code row of each new file reports its section, even when it
            // is the same section as before.
            currentSection = -1;
        }
        // The address of an end of sequence is the first behind the code.
        if (row.endSequence || row.line == 0)
            continue;
        const int section = FindSectionRecord(sections, row.address, &hint);
        if (section >= 0 && section != currentSection) {
            Dwarf2UnitGlobals::LineEvent relation;
            relation.section = section;
            unit->lines.push_back(relation);
            currentSection = section;
        }
    }
}

void AddFunction(const Dwarf2EntryValues &entry, bool inlined, const std::vector<SectionTag> &sections,
                 Dwarf2UnitGlobals *unit, Scope *scope)
{
    scope->inFunction = true;
    // The scope opens even for an entry with no address or name, so the variables inside it still
    // count as inside a function.
    scope->scope = entry.offset;
    // The module pass counts the same entries, so that both number functions alike.
    if (!entry.hasLow || entry.name.IsEmpty())
        return;
    Dwarf2UnitGlobals::Function function;
    function.name = entry.name;
    function.offset = entry.offset;
    function.low = entry.low;
    // In DWARF 2, high_pc is an address, so low 0x1000 and high 0x1040 give a length of 0x40; an
    // entry without high_pc gets 0.
    function.length = entry.hasHigh ? entry.high - entry.low : 0;
    function.returnType = entry.hasType ? entry.type : 0;
    function.external = entry.external && !inlined;
    function.inlined = inlined;
    int hint = -1;
    function.section = FindSectionRecord(sections, entry.low, &hint);
    unit->items.push_back({true, unit->functions.size()});
    unit->functions.push_back(function);
    // The count after the push, so the first function is 1 and 0 means that no function row
    // encloses the entry.
    scope->function = unit->functions.size();
}

void AddVariable(const Dwarf2EntryValues &entry, const Scope &scope, Dwarf2UnitGlobals *unit)
{
    // Only a complete expression whose last operator is DW_OP_addr, a fixed address, makes a row;
    // register- or frame-based locals are left out.
    if (!entry.hasLocation || !entry.location.complete || entry.location.lastOperator != DW_OP_addr ||
        entry.name.IsEmpty())
        return;
    Dwarf2UnitGlobals::Variable variable;
    variable.name = entry.name;
    variable.type = entry.hasType ? static_cast<LONG>(entry.type) : kNoIndex;
    variable.address = entry.location.place.AddressValue;
    if (entry.hasBitSize && entry.bitSize == 1 && entry.hasByteSize && entry.byteSize == 1 && entry.hasBitOffset) {
        variable.mode = 0x40000001;
        variable.extra = entry.bitOffset;
    }
    variable.function = scope.function;
    // A non-external variable inside a function gets symbol id 3 and the enclosing scope; any
    // other variable gets 5 if external and 4 if not.
    if (scope.inFunction && !entry.external) {
        variable.symbolId = 3;
        variable.scope = scope.scope;
    } else {
        variable.symbolId = entry.external ? 5 : 4;
    }
    unit->items.push_back({false, unit->variables.size()});
    unit->variables.push_back(variable);
}

} // namespace

CString Dwarf2LineFileDirectory(const CDwarfLineProgram &program, DWORD file, const CString &compilationDirectory)
{
    CString directory = program.GetFileDirectory(file);
    // Example: "include" with compilation directory "/src" gives "/src/include"; "/usr/include" or
    // "C:inc" is kept as it stands, as is any directory when no compilation directory is known.
    if (directory.IsEmpty())
        return compilationDirectory;
    if (directory[0] == '/' || directory[0] == '\\' || compilationDirectory.IsEmpty() ||
        (directory.GetLength() > 1 && directory[1] == ':'))
        return directory;
    return compilationDirectory + "/" + directory;
}

int FindSectionRecord(const std::vector<SectionTag> &sections, DWORD address, int *hint)
{
    auto holds = [&](const SectionTag &section) {
        // Unsigned subtraction checks both bounds at once: with base 0x1000 and length 0x200,
        // 0x1100 gives 0x100 and is inside, while 0xFFF wraps to 0xFFFFFFFF and is outside; only
        // mode-1 sections match.
        return section.AddressMode == 1 && address - section.AddressValue < section.Length;
    };
    // The hinted section is tried first; a hit in the scan stores the new index, and a failed scan
    // leaves the hint as it was.
    if (*hint >= 0 && static_cast<size_t>(*hint) < sections.size() && holds(sections[*hint]))
        return *hint;
    for (size_t i = 0; i < sections.size(); ++i) {
        if (holds(sections[i])) {
            *hint = static_cast<int>(i);
            return *hint;
        }
    }
    return -1;
}

void ReadDwarf2UnitGlobals(CDwarf2EntryReader &reader, DWORD offset, const BYTE *line, DWORD lineSize,
                           const std::vector<SectionTag> &sections, Dwarf2UnitGlobals *unit)
{
    unit->offset = offset;
    // BeginUnit and NumberEntries must both succeed before any entry is walked; either failure
    // marks the unit unreadable and keeps the reader's diagnostic.
    if (reader.BeginUnit(offset) != CDwarf2EntryReader::UNIT_OK) {
        unit->readable = false;
        unit->diagnostic = reader.GetDiagnostic();
        return;
    }
    if (!reader.NumberEntries(static_cast<DWORD>(kMaxPackedNumber))) {
        unit->readable = false;
        unit->diagnostic = reader.GetDiagnostic() + "; the unit is not read";
        return;
    }
    Dwarf2Qualifiers qualifiers;
    std::vector<Scope> scopes;
    Scope outermost;
    bool first = true;
    while (reader.NextEntry()) {
        // A null entry closes the innermost scope; one met with no scope open is ignored.
        if (reader.GetAbbreviationCode() == 0) {
            if (!scopes.empty())
                scopes.pop_back();
            continue;
        }
        const Scope &around = scopes.empty() ? outermost : scopes.back();
        const DWORD tag = reader.GetTag();
        const DWORD entryOffset = reader.GetEntryOffset();
        const bool children = reader.HasChildren();
        // Recorded before the entry is read, so declarations met earlier in the walk are already
        // qualified when a later definition follows them.
        if (!around.qualifier.IsEmpty() &&
            (tag == DW_TAG_subprogram || tag == DW_TAG_variable || tag == DW_TAG_member))
            qualifiers[entryOffset] = around.qualifier;
        Scope inner = around;

        if (first) {
            // Everything of the unit hangs from its first entry, the unit itself.
            first = false;
            // A unit whose first entry is not DW_TAG_compile_unit yields nothing more, and
            // isCompileUnit is not set here.
            if (tag != DW_TAG_compile_unit)
                return;
            Dwarf2EntryValues entry;
            ReadDwarf2EntryValues(reader, &entry);
            unit->isCompileUnit = true;
            if (entry.hasName)
                unit->name = entry.name;
            unit->compilationDirectory = entry.compilationDirectory;
            ReadLineEvents(entry, line, lineSize, reader.IsBigEndian(), sections, unit);
        } else if (tag == DW_TAG_subprogram || tag == DW_TAG_inlined_subroutine) {
            Dwarf2EntryValues entry;
            ReadDwarf2EntryValues(reader, &entry, &qualifiers);
            AddFunction(entry, tag == DW_TAG_inlined_subroutine, sections, unit, &inner);
        } else if (tag == DW_TAG_lexical_block) {
            Dwarf2EntryValues entry;
            ReadDwarf2EntryValues(reader, &entry);
            // A block narrows the scope only when it has a code range with a nonzero high_pc.
            if (entry.hasLow && entry.hasHigh && entry.high != 0)
                inner.scope = entry.offset;
        } else if (tag == DW_TAG_variable) {
            Dwarf2EntryValues entry;
            ReadDwarf2EntryValues(reader, &entry, &qualifiers);
            AddVariable(entry, around, unit);
        } else if (tag == DW_TAG_structure_type || tag == DW_TAG_class_type || tag == DW_TAG_union_type ||
                   tag == DW_TAG_namespace) {
            Dwarf2EntryValues entry;
            ReadDwarf2EntryValues(reader, &entry);
            // A named class, structure, union or namespace extends the qualifier: N at the top
            // gives N, and C inside N gives N::C.
            if (!entry.name.IsEmpty())
                inner.qualifier = around.qualifier.IsEmpty() ? entry.name : around.qualifier + "::" + entry.name;
        }
        if (children)
            scopes.push_back(inner);
    }
    // A walk that stops before the unit's end met an entry it cannot read.
    if (!reader.GetDiagnostic().IsEmpty()) {
        unit->readable = false;
        unit->diagnostic = reader.GetDiagnostic() + "; the unit is not read";
    }
}
