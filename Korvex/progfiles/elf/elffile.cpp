/*
 * Reads one module's debugging information at a time into the program's database, as DWARF 1.1
 * when the file has it, else as DWARF 2 when that is all it has. A DWARF 2 module is read inside a
 * transaction. BeginModule clears the per-module state, then ReadDwarf2ModuleUnit walks the unit
 * twice: first it collects base encodings, type aliases and signed enumerations, then it writes
 * rows through HandleEntry and CloseScope while a stack of ModuleScope follows the nesting of
 * entries. A successful read marks the module analysed and commits. Any failure rolls back and
 * leaves a notice.
 */
#include "elffile.h"

#include <packedindex.h>
#include <symbolwriters.h>
#include <stringtext.h>
#include <symdbstrings.h>
#include <typewriters.h>

#include "dwarf2codes.h"
#include "dwarf2modulescope.h"

CELFFile::CELFFile(CQelDatabase &database, DWORD programId, IUnknown *host)
    : CELFGlobals(database, programId, host), m_types(database.GetDatabase()),
      m_sourceLines(database.GetDatabase())
{
}

CELFFile::~CELFFile() = default;

int CELFFile::ReadModules(int moduleIndex, int)
{
    // DWARF 1.1 is read whatever else the file carries, as the globals pass read it.
    if (HasDwarf1())
        return ReadDwarf1Module(moduleIndex);
    // With neither kind of debugging information, nothing is read and 0 is returned.
    if (!HasDwarf2Only())
        return 0;
    return ReadDwarf2Module(moduleIndex);
}

// Returns 1 when the module is read or was already analysed, and 0 when its row is missing or the
// read fails. A failed read leaves the database as it was.
int CELFFile::ReadDwarf2Module(LONG modul)
{
    const CdbVariant key(modul);
    if (!SeekKey(m_moduls, IDS_DB_MODULINDEXKEY, key))
        return 0;
    if (m_moduls.m_Analyzed)
        return 1;
    // The module row's stored offset is where its unit begins in the DWARF 2 information.
    const DWORD offset = static_cast<DWORD>(m_moduls.m_Offset);

    CQelDatabase &database = GetDatabase();
    database.BeginTrans();
    try {
        BeginModule(modul);
        CDwarf2EntryReader reader(GetDwarf2Sections());
        // The unit header, the numbering of entries and the unit's read must all succeed before
        // anything is committed; otherwise the rollback below undoes the partial writes.
        if (reader.BeginUnit(offset) == CDwarf2EntryReader::UNIT_OK &&
            reader.NumberEntries(static_cast<DWORD>(kMaxPackedNumber)) && ReadDwarf2ModuleUnit(reader, modul)) {
            MarkAnalysedSourceFiles();
            // The module row is sought again before it is edited, rather than relying on where the
            // recordset's cursor was left.
            if (SeekKey(m_moduls, IDS_DB_MODULINDEXKEY, key)) {
                m_moduls.Edit();
                m_moduls.m_Analyzed = TRUE;
                m_moduls.Update();
            }
            database.CommitTrans();
            return 1;
        }
        database.Rollback();
        SetNotice("module %d is not read: %s", modul, static_cast<LPCSTR>(reader.GetDiagnostic()));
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

void CELFFile::BeginModule(LONG modul)
{
    m_nModul = modul;
    // Synthetic type numbers are given out from the top of the packed range downward.
    m_nSyntheticType = kMaxPackedNumber;
    m_nLifetimeList = 1;
    m_baseEncodings.clear();
    m_signedEnumerations.clear();
    m_typeAliases.clear();
    m_staticScopes.clear();
    m_instanceBlocks.clear();
    m_linedSourceFiles.clear();
    m_unendedSourceFiles.clear();
    // A module pass writes in a savepoint that a failure rolls back, so a module not yet
    // analysed has none of its Symbols and Types rows: there is nothing of an earlier
    // attempt to delete (and the delete, by a column without an index, would scan both
    // tables once for every module).
    m_symbols.Close();
    m_symbols.Open();
    m_types.Close();
    m_types.Open();
    // Set one below the module's first function index. For example, a module whose functions start
    // at 12 gets 11.
    m_nFunctionCounter = FirstFunctionOf(modul) - 1;
}

// On its first call, builds a map from owning module to the lowest function index in one pass over
// the functions. A negative scope counts as the module of its absolute value, so scopes -3 and 3
// both belong to module 3. A module with no functions gets 1.
LONG CELFFile::FirstFunctionOf(LONG modul)
{
    // The globals pass wrote the functions module after module, and they do not change:
    // one walk gives every module's first, where a query for each would walk them all.
    if (m_firstFunctions.empty()) {
        CDBFunctions functions(GetDatabase().GetDatabase());
        for (functions.Open(); !functions.IsEOF(); functions.MoveNext()) {
            const LONG owner = functions.m_Scope < 0 ? -functions.m_Scope : functions.m_Scope;
            auto known = m_firstFunctions.find(owner);
            if (known == m_firstFunctions.end() || functions.m_FunctionIndex < known->second)
                m_firstFunctions[owner] = functions.m_FunctionIndex;
        }
        // The entry for 0 only marks the map as built, so later calls skip the walk.
        m_firstFunctions[0] = 0; // walked: the map is not empty any more
    }
    auto first = m_firstFunctions.find(modul);
    return first != m_firstFunctions.end() ? first->second : 1;
}

// The first pass reads values only for the entries that bitfield signedness depends on. The second
// pass rewinds to the unit's start and writes every row. A reader diagnostic after either pass
// returns FALSE, so the caller rolls back.
BOOL CELFFile::ReadDwarf2ModuleUnit(CDwarf2EntryReader &reader, LONG modul)
{
    // Synthetic type numbers count down from the top and must not meet the numbers of
    // the unit's own entries.
    m_nLowestSynthetic = static_cast<LONG>(reader.GetIdentityLimit());

    // Signedness of bit-fields is looked up through typedefs and qualifiers, and gcc
    // writes base types after the structures that use them, so the unit's base types,
    // aliases and enumerations are collected first. An enumeration holds a sign when one
    // of its values is negative, as C's does; its enumerators follow it.
    DWORD enumeration = 0;
    // Never reset, so each enumerator is credited to the most recent enumeration in entry order.
    bool inEnumeration = false;
    while (reader.NextEntry()) {
        const DWORD tag = reader.GetTag();
        if (tag != DW_TAG_base_type && tag != DW_TAG_typedef && tag != DW_TAG_const_type &&
            tag != DW_TAG_volatile_type && tag != DW_TAG_enumeration_type && tag != DW_TAG_enumerator)
            continue;
        Dwarf2EntryValues entry;
        ReadDwarf2EntryValues(reader, &entry);
        if (tag == DW_TAG_enumeration_type) {
            enumeration = entry.offset;
            inEnumeration = true;
        } else if (tag == DW_TAG_enumerator) {
            // The value is read as signed, so a constant of 0xFFFFFFFF counts as -1 and marks its
            // enumeration as signed.
            if (inEnumeration && entry.hasConstValue && static_cast<LONG>(entry.constValue) < 0)
                m_signedEnumerations.insert(enumeration);
        } else if (tag == DW_TAG_base_type) {
            m_baseEncodings[entry.offset] = entry.encoding;
        } else if (entry.hasType) {
            m_typeAliases[entry.offset] = entry.type;
        }
    }
    if (!reader.GetDiagnostic().IsEmpty())
        return FALSE;
    // Rewinds to the same unit for the writing pass; both calls already succeeded at the start of
    // the read.
    reader.BeginUnit(reader.GetUnit().offset);
    reader.NumberEntries(static_cast<DWORD>(kMaxPackedNumber));

    // Row 0 is void; it is the result type a subroutine type gets when it names none (see 670).
    BaseTypeRecordTag voidType;
    voidType.Modul = modul;
    voidType.Name = "void";
    voidType.Number = 0;
    voidType.Bits = 0;
    WriteBaseTypeRecord(voidType, m_types, FALSE);

    // The stack holds one scope per open entry that has children. outermost serves as the parent
    // of top-level entries.
    std::vector<ModuleScope> scopes;
    ModuleScope outermost;
    BOOL first = TRUE;
    while (reader.NextEntry()) {
        // A null entry (abbreviation code 0) ends a list of children, so it closes the innermost
        // open scope.
        if (reader.GetAbbreviationCode() == 0) {
            if (!scopes.empty()) {
                CloseScope(scopes.back());
                scopes.pop_back();
            }
            continue;
        }
        // A unit that does not begin with a compile unit ends the walk without writing any
        // entries.
        if (first && reader.GetTag() != DW_TAG_compile_unit)
            break;
        first = FALSE;
        const bool children = reader.HasChildren();
        ModuleScope &around = scopes.empty() ? outermost : scopes.back();
        ModuleScope inner;
        // The new entry's identity becomes its scope's offset, which later rows use as their
        // Number or Owner.
        reader.EntryIdentity(reader.GetEntryOffset(), &inner.offset);
        // A child inherits its parent's scope, static scope, function index, frame base and block
        // counter, which HandleEntry may then change.
        inner.scope = around.scope;
        inner.staticScope = around.staticScope;
        inner.functionIndex = around.functionIndex;
        inner.frameBase = around.frameBase;
        inner.blockCounter = around.blockCounter;
        HandleEntry(reader, around, &inner);
        // An entry with children stays open so that its children find it as their parent; a
        // childless entry is closed at once.
        if (children)
            scopes.push_back(std::move(inner));
        else
            CloseScope(inner);
    }
    if (!reader.GetDiagnostic().IsEmpty())
        return FALSE;
    // A unit cut off before its last null entries still closes what it opened.
    while (!scopes.empty()) {
        CloseScope(scopes.back());
        scopes.pop_back();
    }
    WriteCopiesOfStaticScopes();
    return TRUE;
}

// Only the listed tags have their values read; any other entry is left untouched, which also means
// it opens no construct. around is the parent's scope. The construct that inner takes decides what
// CloseScope writes when the entry ends.
void CELFFile::HandleEntry(CDwarf2EntryReader &reader, ModuleScope &around, ModuleScope *inner)
{
    const DWORD tag = reader.GetTag();
    switch (tag) {
    case DW_TAG_compile_unit:
    case DW_TAG_base_type:
    case DW_TAG_typedef:
    case DW_TAG_pointer_type:
    case DW_TAG_const_type:
    case DW_TAG_volatile_type:
    case DW_TAG_array_type:
    case DW_TAG_subrange_type:
    case DW_TAG_enumeration_type:
    case DW_TAG_enumerator:
    case DW_TAG_structure_type:
    case DW_TAG_class_type:
    case DW_TAG_union_type:
    case DW_TAG_member:
    case DW_TAG_subroutine_type:
    case DW_TAG_subprogram:
    case DW_TAG_inlined_subroutine:
    case DW_TAG_lexical_block:
    case DW_TAG_formal_parameter:
    case DW_TAG_variable:
    case DW_TAG_label:
        break;
    default:
        return; // its attributes are stepped over
    }
    Dwarf2EntryValues entry;
    ReadDwarf2EntryValues(reader, &entry);
    ModuleScope &parent = around;

    switch (tag) {
    case DW_TAG_compile_unit:
        WriteSourceLines(entry);
        break;
    case DW_TAG_base_type:
        WriteBaseType(entry);
        break;
    case DW_TAG_typedef:
    case DW_TAG_pointer_type:
    case DW_TAG_const_type:
    case DW_TAG_volatile_type:
        WriteTypeReference(entry);
        break;
    case DW_TAG_array_type:
        // An array with an element type opens an ARRAY scope whose first dimension has count 0;
        // its subrange children add dimensions to it through AddDimension.
        if (entry.hasType) {
            inner->construct = ModuleScope::ARRAY;
            ArrayRecordTag outermost;
            outermost.Modul = m_nModul;
            outermost.Number = static_cast<LONG>(entry.offset);
            outermost.ElementType = static_cast<LONG>(entry.type);
            outermost.Count = 0;
            inner->dimensions.push_back(outermost);
        }
        break;
    case DW_TAG_subrange_type:
        if (parent.construct == ModuleScope::ARRAY)
            AddDimension(entry, parent);
        break;
    case DW_TAG_enumeration_type:
        // An enumeration without a byte size opens no scope, so its enumerators are not written.
        // The size is kept in bits, for example 4 bytes becomes 32.
        if (entry.hasByteSize) {
            inner->construct = ModuleScope::ENUMERATION;
            inner->name = entry.name.IsEmpty() ? CString("_unnamed_enumeration") : entry.name;
            inner->bits = static_cast<LONG>(entry.byteSize * 8);
        }
        break;
    case DW_TAG_enumerator:
        if (parent.construct == ModuleScope::ENUMERATION)
            WriteEnumerator(entry, parent);
        break;
    case DW_TAG_structure_type:
    case DW_TAG_class_type:
    case DW_TAG_union_type:
        // A declaration without a size (an incomplete type) has neither members nor a row.
        if (entry.hasByteSize) {
            inner->construct = ModuleScope::COMPOUND;
            inner->isUnion = tag == DW_TAG_union_type;
            if (!entry.name.IsEmpty())
                inner->name = entry.name;
            else
                inner->name = inner->isUnion ? "_unnamed_union" : "_unnamed_struct";
            inner->bits = static_cast<LONG>(entry.byteSize * 8);
        }
        break;
    case DW_TAG_member:
        if (parent.construct == ModuleScope::COMPOUND)
            WriteMember(entry, parent);
        break;
    case DW_TAG_subroutine_type:
        // A subroutine type always opens a scope; its parameter children raise the count that
        // becomes ParameterCount when the scope closes.
        inner->construct = ModuleScope::FUNCTION_TYPE;
        inner->resultType = entry.hasType ? static_cast<LONG>(entry.type) : 0;
        break;
    case DW_TAG_subprogram:
    case DW_TAG_inlined_subroutine:
    case DW_TAG_lexical_block:
        BeginBlock(entry, reader.GetUnit().addressSize, inner);
        break;
    case DW_TAG_formal_parameter:
        // Inside a subroutine type, a parameter is counted and linked to the function type by its
        // identity; anywhere else it is written as a parameter variable.
        if (parent.construct == ModuleScope::FUNCTION_TYPE) {
            ++parent.count;
            if (entry.hasType) {
                TypeLinkRecordTag link;
                link.Modul = m_nModul;
                link.Number = static_cast<LONG>(entry.offset);
                link.Type = static_cast<LONG>(entry.type);
                link.Owner = static_cast<LONG>(parent.offset);
                WriteTypeLinkRecord(link, m_types, FALSE);
            }
        } else {
            WriteVariable(entry, around, TRUE);
        }
        break;
    case DW_TAG_variable:
        NoteStatic(entry, around);
        WriteVariable(entry, around, FALSE);
        break;
    case DW_TAG_label:
        // A label is written only when it has both a name and a low address.
        if (!entry.name.IsEmpty() && entry.hasLow) {
            SymbolRecordTag label;
            label.Modul = m_nModul;
            label.Name = entry.name;
            label.ScopeIndex = around.functionIndex;
            label.Data[0] = 1;
            label.Data[1] = static_cast<LONG>(entry.low);
            WriteLabelSymbol9(label, m_symbols);
        }
        break;
    default:
        break;
    }
}

// Writes the row that the scope's construct calls for, then resets the construct to NONE, so
// closing the same scope again writes nothing. An enumeration or compound type without enumerators
// or members writes no row. A function type is written even with zero parameters.
void CELFFile::CloseScope(ModuleScope &scope)
{
    switch (scope.construct) {
    case ModuleScope::ARRAY:
        WriteArray(scope);
        break;
    case ModuleScope::ENUMERATION:
    case ModuleScope::COMPOUND:
        // Without an enumerator or a member there is nothing to show of the type.
        if (scope.count > 0) {
            CompoundTypeRecordTag compound;
            compound.Modul = m_nModul;
            compound.Name = scope.name;
            compound.Number = static_cast<LONG>(scope.offset);
            compound.Bits = scope.bits;
            compound.Count = scope.count;
            if (scope.construct == ModuleScope::ENUMERATION)
                WriteEnumTypeRecord(compound, m_types, FALSE);
            else if (scope.isUnion)
                WriteUnionTypeRecord(compound, m_types, FALSE);
            else
                WriteStructTypeRecord(compound, m_types, FALSE);
        }
        break;
    case ModuleScope::FUNCTION_TYPE: {
        FunctionTypeRecordTag function;
        function.Modul = m_nModul;
        function.Number = static_cast<LONG>(scope.offset);
        function.ResultType = scope.resultType;
        function.ParameterCount = scope.count;
        function.Extra = 0;
        WriteFunctionTypeRecord(function, m_types, FALSE);
        break;
    }
    case ModuleScope::NONE:
        break;
    }
    scope.construct = ModuleScope::NONE;
}
