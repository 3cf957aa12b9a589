// The DWARF 1.1 module pass (CELFFile::ReadDwarf1Module): one compilation unit's types,
// blocks, parameters, locals, labels, lifetimes and source lines.
//
// Scopes are named by a running number per module, counted by every subroutine and
// lexical block in entry order, exactly as the globals pass counts them for function
// statics; the function counter goes up for every subroutine that has a low address and
// a name, as the globals pass gives Functions rows, PCP modules included (their code is
// only kept out of the block rows). An entry's children run up to its sibling, so the pass keeps
// the entries whose children it is inside and closes each where its sibling begins.
#include "elffile.h"

#include <packedindex.h>
#include <symbolwriters.h>
#include <symdbstrings.h>
#include <typewriters.h>

#include "dwarf1modulestate.h"
#include "dwarf1types.h"

namespace {

// Address modes as the rows store them: an absolute address, a register, a lifetime list, and the
// row that ends a lifetime list.
const LONG MODE_ABSOLUTE = 1;
const LONG MODE_REGISTER = 3;
const LONG MODE_LIFETIME_LIST = 5;
const LONG MODE_LIST_END = 6;
// Marks a word the location decoding left unset; an AddressMode of UNSET means the entry has no
// usable place at all.
const DWORD UNSET = 0xFFFFFFFF;

// A decoded place as the rows keep it: the third word of an address or a register,
// which the location block leaves unset, is 0.
CAddressValue RowPlace(CAddressValue place)
{
    // Only absolute and register places get the 0; every other mode keeps its third word as
    // decoded.
    if ((place.AddressMode == MODE_ABSOLUTE || place.AddressMode == MODE_REGISTER) && place.AddressExtra == UNSET)
        place.AddressExtra = 0;
    return place;
}

} // namespace

// Returns 1 when the module is read now or was already analyzed, and 0 when its row or compilation
// unit cannot be found or a database exception stops the pass; all rows of one module are written
// in a single transaction, so a failure leaves none of them behind.
int CELFFile::ReadDwarf1Module(LONG modul)
{
    const CdbVariant key(modul);
    if (!SeekKey(m_moduls, IDS_DB_MODULINDEXKEY, key))
        return 0;
    if (m_moduls.m_Analyzed)
        return 1;
    // The module row holds the offset of its compilation unit, which is matched against the
    // offsets of the units in the debug information.
    const DWORD offset = static_cast<DWORD>(m_moduls.m_Offset);

    Dwarf1ModuleState state;
    state.sections = GetDwarf1Sections();
    state.modul = modul;
    BOOL found = FALSE;
    // The loop does not stop at a match, so if two units share an offset the last one is used.
    for (const Dwarf1Unit &unit : GetDwarf1Units()) {
        if (unit.offset == offset) {
            state.unit = unit;
            found = TRUE;
        }
    }
    if (!found) {
        SetNotice("module %d is not read: no compilation unit at %#x", modul, offset);
        return 0;
    }

    CQelDatabase &database = GetDatabase();
    // The transaction opens only once the unit is known, so a missing unit returns without
    // touching the database.
    database.BeginTrans();
    try {
        BeginModule(modul);
        ReadDwarf1ModuleUnit(state);
        ClearAnalyzedSourceFiles();
        // The module is marked analyzed inside the same transaction as its rows, so a rollback
        // also leaves it unmarked and a later call reads it again.
        if (SeekKey(m_moduls, IDS_DB_MODULINDEXKEY, key)) {
            m_moduls.Edit();
            m_moduls.m_Analyzed = TRUE;
            m_moduls.Update();
        }
        database.CommitTrans();
        return 1;
    } catch (CQelIndexRangeException *e) {
        database.Rollback();
        SetNotice("module %d is not read: type %#x of module %d is beyond what the database can number", modul,
                  e->m_nNumber, e->m_nModul);
        e->Delete();
    } catch (CQeldbException *e) {
        database.Rollback();
        SetNotice("module %d is not read: %s", modul, static_cast<LPCSTR>(e->m_strDescription));
        e->Delete();
    }
    return 0;
}

// Walks the unit's entries twice: first to collect the typedefs, then to write every row, closing
// each open construct when the walk reaches its sibling.
BOOL CELFFile::ReadDwarf1ModuleUnit(Dwarf1ModuleState &state)
{
    // Entry numbers are offsets in the unit and must stay below the synthetic ones.
    const DWORD size = state.unit.end - state.unit.offset;
    // Example: a unit of 0x1200 bytes numbers its entries 0 to 0x11FF, which must stay under
    // DWARF1_FIRST_SYNTHETIC_TYPE; a unit that reaches it throws and the module is rolled back.
    if (size >= static_cast<DWORD>(DWARF1_FIRST_SYNTHETIC_TYPE))
        throw new CQelIndexRangeException(state.modul, static_cast<LONG>(size));
    m_nSyntheticType = DWARF1_FIRST_SYNTHETIC_TYPE;
    // The unit size, one past the highest entry number, is kept as the bound for synthetic
    // numbers.
    m_nLowestSynthetic = static_cast<LONG>(size);

    // Typedefs may stand behind the structures whose bit-fields they type.
    {
        CDwarf1EntryReader reader(state.sections, state.unit.offset, state.unit.end);
        while (reader.NextEntry()) {
            // Only typedefs are read here, so that IsDwarf1SignedMember can follow a typedef whose
            // entry comes after the structure using it.
            if (reader.IsNull() || reader.GetTag() != DWARF1_TAG_TYPEDEF)
                continue;
            Dwarf1EntryValues entry;
            ReadDwarf1EntryValues(reader, state.sections, &entry);
            state.typedefs[entry.offset] = entry.type;
        }
    }

    // The fundamental types are written before any entry of this module refers to them.
    WriteDwarf1FundamentalTypes();
    CDwarf1EntryReader reader(state.sections, state.unit.offset, state.unit.end);
    while (reader.NextEntry()) {
        // Null entries are skipped before any closing, so constructs are closed only when the next
        // real entry is reached.
        if (reader.IsNull())
            continue;
        // Closes innermost first every construct whose children end at or before this entry; its
        // end is its sibling's offset, so the entry at that offset is already outside.
        while (!state.opens.empty() && state.opens.back().end <= reader.GetEntryOffset())
            CloseDwarf1Construct(state);
        Dwarf1EntryValues entry;
        ReadDwarf1EntryValues(reader, state.sections, &entry);
        HandleDwarf1Entry(entry, state);
    }
    // Constructs still open at the unit's end are closed so their type rows are written too.
    while (!state.opens.empty())
        CloseDwarf1Construct(state);
    // Runs last because it needs both the lowest lines, filled from the compile-unit entry, and
    // the function addresses, gathered from every subroutine.
    AddDwarf1FunctionLines(state);
    return TRUE;
}

void CELFFile::HandleDwarf1Entry(const Dwarf1EntryValues &entry, Dwarf1ModuleState &state)
{
    // The innermost open construct of any kind, or null at the unit's top level.
    const Dwarf1ModuleState::Open *parent = state.opens.empty() ? nullptr : &state.opens.back();
    switch (entry.tag) {
    case DWARF1_TAG_COMPILE_UNIT:
        // A compile-unit entry at any other offset than the unit's own is ignored.
        if (entry.offset != state.unit.offset)
            break;
        state.language = entry.hasLanguage ? entry.language : 2;
        // PCP is decided here, before the later entries whose label, scope and line addresses
        // depend on it; the source lines are read at once, so the lowest lines are ready for
        // AddDwarf1FunctionLines.
        state.pcp = IsDwarf1PcpUnit(Dwarf1Name(entry.name, state.language));
        state.unitLow = entry.low;
        ReadDwarf1SourceLines(entry, state);
        break;
    case DWARF1_TAG_ARRAY_TYPE:
        WriteDwarf1Array(entry, state);
        break;
    case DWARF1_TAG_ENUMERATION_TYPE:
        WriteDwarf1Enumeration(entry, state);
        break;
    case DWARF1_TAG_STRUCTURE_TYPE:
    case DWARF1_TAG_UNION_TYPE:
    case DWARF1_TAG_SUBROUTINE_TYPE:
    case DWARF1_TAG_POINTER_TYPE:
    case DWARF1_TAG_TYPEDEF:
        WriteDwarf1TypeEntry(entry, state);
        break;
    case DWARF1_TAG_MEMBER:
    case DWARF1_TAG_INHERITANCE:
        // A member or base class counts only when a structure or union is the innermost open
        // construct; anywhere else it writes no row.
        if (parent != nullptr && parent->kind == Dwarf1ModuleState::COMPOUND)
            WriteDwarf1Member(entry, state);
        break;
    case DWARF1_TAG_GLOBAL_SUBROUTINE:
    case DWARF1_TAG_SUBROUTINE:
    case DWARF1_TAG_LEXICAL_BLOCK:
        BeginDwarf1Scope(entry, state);
        break;
    case DWARF1_TAG_FORMAL_PARAMETER:
        // A parameter directly under a subroutine type is counted as one of its parameters, even
        // when it has no type, and gets a link row owned by that type; under anything else it is a
        // parameter variable.
        if (parent != nullptr && parent->kind == Dwarf1ModuleState::FUNCTION_TYPE) {
            Dwarf1ModuleState::Open &function = state.opens.back();
            ++function.count;
            const LONG type = Dwarf1ModuleType(entry.type, entry.offset, state);
            if (type != kNoIndex) {
                TypeLinkRecordTag link;
                link.Modul = m_nModul;
                link.Number = static_cast<LONG>(state.InUnit(entry.offset));
                link.Type = type;
                link.Owner = function.number;
                WriteTypeLinkRecord(link, m_types, FALSE);
            }
        } else {
            WriteDwarf1Variable(entry, state);
        }
        break;
    case DWARF1_TAG_LOCAL_VARIABLE:
        WriteDwarf1Variable(entry, state);
        break;
    case DWARF1_TAG_GLOBAL_VARIABLE:
        // The globals pass writes global variables; here only their type and the pointer rows its
        // modifiers make are written.
        Dwarf1ModuleType(entry.type, entry.offset, state);
        break;
    case DWARF1_TAG_LABEL:
        // A label needs both a name and a low address; it is scoped by m_nFunctionCounter, the
        // number of the last function begun so far.
        if (!entry.name.IsEmpty() && entry.hasLow) {
            SymbolRecordTag label;
            label.Modul = m_nModul;
            label.Name = Dwarf1Name(entry.name, state.language);
            label.ScopeIndex = m_nFunctionCounter;
            label.Data[0] = MODE_ABSOLUTE;
            label.Data[1] = static_cast<LONG>(state.pcp ? PcpCodeAddress(entry.low) : entry.low);
            WriteLabelSymbol9(label, m_symbols);
        }
        break;
    default:
        break;
    }
}

void CELFFile::BeginDwarf1Scope(const Dwarf1EntryValues &entry, Dwarf1ModuleState &state)
{
    const bool subroutine = entry.tag != DWARF1_TAG_LEXICAL_BLOCK;
    // Taken before this scope is pushed, so it is the scope around it; a block inherits that
    // scope's function index.
    const Dwarf1ModuleState::Open *outer =
        state.Innermost({Dwarf1ModuleState::SUBROUTINE, Dwarf1ModuleState::BLOCK});
    Dwarf1ModuleState::Open scope;
    scope.kind = subroutine ? Dwarf1ModuleState::SUBROUTINE : Dwarf1ModuleState::BLOCK;
    scope.end = Dwarf1ChildrenEnd(entry, state.unit.end);
    // Every subroutine and block takes a scope number, also in PCP units and beyond the nesting
    // limit, so the numbers stay aligned with the globals pass. Example: a subroutine with two
    // blocks takes 1, and its blocks 2 and 3.
    scope.number = ++state.scopeNumber;
    scope.functionIndex = outer != nullptr ? outer->functionIndex : 0;
    LONG blockNumber = 0;
    if (subroutine) {
        // Block numbers restart at each subroutine: its blocks, nested ones included, are 1, 2,
        // ... in entry order.
        state.blockCounter = 0;
        Dwarf1ModuleType(entry.type, entry.offset, state);
        // A subroutine that IsDwarf1Function rejects keeps the function index of the scope around
        // it and adds no function address.
        if (IsDwarf1Function(entry, state.language)) {
            scope.functionIndex = ++m_nFunctionCounter;
            state.functionAddresses.push_back(state.pcp ? PcpCodeAddress(entry.low) : entry.low);
        }
        scope.hasBody = entry.hasBodyBegin && entry.hasBodyEnd;
        scope.bodyBegin = entry.bodyBegin;
        scope.bodyEnd = entry.bodyEnd;
    } else {
        blockNumber = ++state.blockCounter;
    }
    // A block row needs a low address; PCP units write none. A subroutine's row has block number
    // 0, and its length is high minus low, or 0 without a high address.
    if (!state.pcp && entry.hasLow) {
        UnnamedSymbolRecordTag block;
        block.Modul = m_nModul;
        block.ScopeIndex = scope.number;
        block.Data[0] = blockNumber;
        block.Data[1] = MODE_ABSOLUTE;
        block.Data[2] = static_cast<LONG>(entry.low);
        block.Data[3] = 0;
        block.Data[4] = entry.hasHigh ? static_cast<LONG>(entry.high - entry.low) : 0;
        WriteBlockSymbol(block, m_symbols);
    }
    // Past MAX_DWARF1_NESTING the scope is not pushed, so its children fall to the scope around
    // it, though its number was already taken.
    if (state.opens.size() < MAX_DWARF1_NESTING) {
        // A child never outlives its parent, whatever its sibling says.
        if (!state.opens.empty() && scope.end > state.opens.back().end)
            scope.end = state.opens.back().end;
        state.opens.push_back(scope);
    }
}

void CELFFile::WriteDwarf1Variable(const Dwarf1EntryValues &entry, Dwarf1ModuleState &state)
{
    const bool parameter = entry.tag == DWARF1_TAG_FORMAL_PARAMETER;
    // The type and its pointer rows are written before the name check, so an unnamed variable
    // still writes them.
    const LONG type = Dwarf1ModuleType(entry.type, entry.offset, state);
    const CString name = Dwarf1Name(entry.name, state.language);
    if (name.IsEmpty())
        return;
    const Dwarf1ModuleState::Open *scope =
        state.Innermost({Dwarf1ModuleState::SUBROUTINE, Dwarf1ModuleState::BLOCK});
    SymbolRecordTag record;
    record.Modul = m_nModul;
    record.Name = name;
    // A local, not a parameter, at a single absolute address is a static.
    if (!parameter && !entry.hasLocationList && entry.hasLocation && entry.location.AddressMode == MODE_ABSOLUTE) {
        // A static: the globals pass wrote it; here it is a label of its function.
        record.ScopeIndex = m_nFunctionCounter;
        record.Data[0] = MODE_ABSOLUTE;
        record.Data[1] = static_cast<LONG>(entry.location.AddressValue);
        WriteLabelSymbol9(record, m_symbols);
        return;
    }
    LONG triple[3];
    // A variable with no place writes no row.
    if (!PlaceDwarf1Variable(entry, state, triple))
        return;
    record.Data[0] = type;
    std::copy(triple, triple + 3, record.Data + 1);
    if (parameter) {
        // Parameters are scoped by their function's index, locals by their innermost scope's
        // number. Example: a local in block scope 3 of function 2 gets 3; a parameter of function
        // 2 gets 2.
        record.ScopeIndex = scope != nullptr ? scope->functionIndex : 0;
        WriteParameterSymbol(record, m_symbols, FALSE);
    } else {
        record.ScopeIndex = scope != nullptr ? scope->number : 0;
        WriteLocalSymbol(record, m_symbols, FALSE);
    }
}

// Fills triple with the place itself (mode, value, extra) or with a lifetime-list reference
// (MODE_LIFETIME_LIST, list number, 1), and returns FALSE when the entry has no place;
// m_nLifetimeList advances only when list rows were written.
BOOL CELFFile::PlaceDwarf1Variable(const Dwarf1EntryValues &entry, const Dwarf1ModuleState &state, LONG *triple)
{
    const LONG list = m_nLifetimeList;
    if (entry.hasLocationList) {
        std::vector<Dwarf1LifetimeEntry> ranges;
        // Location list addresses are read relative to the unit's low address.
        ReadDwarf1LocationList(state.sections.locExt, state.sections.locExtSize, entry.locationList, state.unitLow,
                               &ranges);
        // An empty list writes nothing, returns FALSE and leaves the list counter unchanged.
        if (ranges.empty())
            return FALSE;
        for (const Dwarf1LifetimeEntry &range : ranges) {
            const CAddressValue place = RowPlace(range.place);
            WriteLifetime(list, range.address, static_cast<LONG>(place.AddressMode),
                          static_cast<LONG>(place.AddressValue), static_cast<LONG>(place.AddressExtra));
        }
    } else if (entry.hasLocation && entry.location.AddressMode != UNSET) {
        const CAddressValue place = RowPlace(entry.location);
        const Dwarf1ModuleState::Open *subroutine = state.Innermost({Dwarf1ModuleState::SUBROUTINE});
        // Outside a subroutine, or in one lacking a body begin or end, the place is given
        // directly.
        if (subroutine == nullptr || !subroutine->hasBody) {
            triple[0] = static_cast<LONG>(place.AddressMode);
            triple[1] = static_cast<LONG>(place.AddressValue);
            triple[2] = static_cast<LONG>(place.AddressExtra);
            return TRUE;
        }
        // Otherwise a two-row list holds the place from body begin to body end. Example: body
        // 0x100 to 0x180 gives rows (0x100, place) and (0x180, MODE_LIST_END, -1, -1).
        WriteLifetime(list, subroutine->bodyBegin, static_cast<LONG>(place.AddressMode),
                      static_cast<LONG>(place.AddressValue), static_cast<LONG>(place.AddressExtra));
        WriteLifetime(list, subroutine->bodyEnd, MODE_LIST_END, -1, -1);
    } else {
        return FALSE;
    }
    ++m_nLifetimeList;
    triple[0] = MODE_LIFETIME_LIST;
    triple[1] = list;
    triple[2] = 1;
    return TRUE;
}

void CELFFile::ReadDwarf1SourceLines(const Dwarf1EntryValues &unit, Dwarf1ModuleState &state)
{
    struct Run {
        LONG file;
        DWORD table, first, until;
    };
    // Each run is one source file and the slice of a line table that belongs to it.
    std::vector<Run> runs;
    DWORD lineSize = 0, srcinfoSize = 0, sfnamesSize = 0;
    const BYTE *line = GetDebugSectionData(ELF_LINE, &lineSize);
    const BYTE *srcinfo = GetDebugSectionData(ELF_DEBUG_SRCINFO, &srcinfoSize);
    const BYTE *sfnames = GetDebugSectionData(ELF_DEBUG_SFNAMES, &sfnamesSize);
    // Per-file runs need both sections and both attributes; without them the whole statement list
    // is given to the unit's own name.
    if (srcinfo != nullptr && sfnames != nullptr && unit.hasSourceInfo && unit.hasNames) {
        Dwarf1SourceInfo info;
        if (ReadDwarf1SourceInfo(srcinfo, srcinfoSize, sfnames, sfnamesSize, unit.sourceInfo, unit.names, &info))
            for (const Dwarf1SourceFile &file : info.files)
                runs.push_back({FindSourceFile(file.name, unit.compilationDirectory), info.lineTable, file.lineOffset,
                                file.lineEnd});
    } else if (unit.hasStatementList) {
        runs.push_back({FindSourceFile(unit.name, unit.compilationDirectory), unit.statementList, 0, 0});
    }
    // With no line section or no runs, no line rows are written and the lowest lines stay empty.
    if (line == nullptr || runs.empty())
        return;

    if (!m_sourceLines.IsOpen())
        m_sourceLines.Open();
    for (const Run &run : runs) {
        std::vector<Dwarf1LineEntry> entries;
        // A negative file means FindSourceFile found no source file row; its run is skipped, as is
        // any table that cannot be read.
        if (run.file < 0 || !ReadDwarf1LineTable(line, lineSize, run.table, run.first, run.until, &entries))
            continue;
        BOOL any = FALSE;
        for (size_t i = 0; i < entries.size(); ++i) {
            const Dwarf1LineEntry &entry = entries[i];
            DWORD address = entry.address;
            if (state.pcp) {
                // PCP tables end at an offset of -1 or -2, repeat entries, and start
                // over at offset 0 only at their first entry.
                if (entry.delta == 0xFFFFFFFF || entry.delta == 0xFFFFFFFE)
                    break;
                // Skips an entry repeating the previous line and offset.
                if (i > 0 && entry.line == entries[i - 1].line && entry.delta == entries[i - 1].delta)
                    continue;
                if (i > 0 && entry.delta == 0)
                    continue;
                address = PcpCodeAddress(entry.address);
            }
            if (entry.line == 0)
                continue;
            const int section = FindSectionIndex(address);
            // Addresses outside every section are dropped.
            if (section < 0)
                continue;
            m_sourceLines.AddNew();
            m_sourceLines.m_SourceLine = static_cast<LONG>(entry.line);
            m_sourceLines.m_SectionIndex = section;
            m_sourceLines.m_SourceFileIndex = run.file;
            m_sourceLines.m_AddressMode = MODE_ABSOLUTE;
            m_sourceLines.m_AddressValue = static_cast<LONG>(address);
            m_sourceLines.m_Length = -1;
            m_sourceLines.Update();
            m_linedSourceFiles.insert(run.file);
            any = TRUE;
            auto lowest = state.lowest.find(section);
            // Keeps per section the line at its lowest address; with strict less, the first entry
            // seen wins a tie.
            if (lowest == state.lowest.end() || address < lowest->second.address)
                state.lowest[section] = {address, entry.line, run.file};
        }
        // A PCP source file that got at least one line here is given type 1002, written only when
        // it differs.
        if (state.pcp && any && SeekKey(m_sourceFiles, IDS_DB_SOURCEFILEINDEXKEY, CdbVariant(run.file)) &&
            m_sourceFiles.m_Type != 1002) {
            m_sourceFiles.Edit();
            m_sourceFiles.m_Type = 1002;
            m_sourceFiles.Update();
        }
    }
}

void CELFFile::AddDwarf1FunctionLines(const Dwarf1ModuleState &state)
{
    // A function that begins before the first line of its section (its entry code has
    // no line of its own) takes that first line.
    for (DWORD address : state.functionAddresses) {
        const int section = FindSectionIndex(address);
        auto lowest = state.lowest.find(section);
        if (section < 0 || lowest == state.lowest.end() || address >= lowest->second.address)
            continue;
        m_sourceLines.AddNew();
        m_sourceLines.m_SourceLine = static_cast<LONG>(lowest->second.line);
        m_sourceLines.m_SectionIndex = section;
        m_sourceLines.m_SourceFileIndex = lowest->second.file;
        m_sourceLines.m_AddressMode = MODE_ABSOLUTE;
        m_sourceLines.m_AddressValue = static_cast<LONG>(address);
        m_sourceLines.m_Length = -1;
        m_sourceLines.Update();
    }
}
