/*
 * Reads one module of a GNU C166 symbol table into the database. ReadModules wraps ReadModule in a
 * transaction and marks the module as read. ReadModule walks the table's entries from the module's
 * start up to the next module's ".text" marker and hands each entry to HandleSymbol. Type parts go
 * to ParseTypes, while locals, parameters and the N_LBRAC/N_RBRAC block structure become symbol
 * rows. m_blocks is a stack whose bottom is the function's own block from BeginFunction: braces
 * push onto it, EndBlock pops, and FlushBlocks empties it, writing the lifetimes each block
 * collected.
 */
#include "gnu166file.h"

#include <packedindex.h>
#include <stringtext.h>
#include <symbolwriters.h>
#include <symdbstrings.h>
#include <typewriters.h>

#include "gnu166stabs.h"
#include "symbolcodes.h"

namespace {

// Where the running type numbers of members, enumerators and bit-fields start, above
// every number a stabs string gives; the first two are the module's bit and word.
const LONG kFirstRunningType = 0x20000;

} // namespace

// The parser starts with a 1024-byte input buffer, which a longer stabs text enlarges.
CGNU166File::CGNU166File(CQelDatabase &database, DWORD programId, IUnknown *host)
    : CGNU166Globals(database, programId, host), m_types(database.GetDatabase()), m_parser(1024)
{
}

CGNU166File::~CGNU166File() = default;

// A module already marked analyzed answers 1 without being read again. The second argument is not
// used.
int CGNU166File::ReadModules(int moduleIndex, int)
{
    const CdbVariant key(static_cast<LONG>(moduleIndex));
    if (!SeekKey(m_moduls, IDS_DB_MODULINDEXKEY, key))
        return 0;
    if (m_moduls.m_Analyzed)
        return 1;
    const DWORD offset = static_cast<DWORD>(m_moduls.m_Offset);

    CQelDatabase &database = GetDatabase();
    database.BeginTrans();
    try {
        // Edit changes the row the recordset stands on, so the module's row is sought again before
        // it is marked. A failed read or a lost row rolls back everything the module wrote.
        if (ReadModule(moduleIndex, offset) && SeekKey(m_moduls, IDS_DB_MODULINDEXKEY, key)) {
            m_moduls.Edit();
            m_moduls.m_Analyzed = TRUE;
            m_moduls.Update();
            database.CommitTrans();
            return 1;
        }
        database.Rollback();
    } catch (CQelIndexRangeException *e) {
        database.Rollback();
        SetNotice("module %d is not read: type %#x of module %d is beyond what the database can number", moduleIndex,
                  e->m_nNumber, e->m_nModul);
        e->Delete();
    } catch (CQeldbException *e) {
        database.Rollback();
        SetNotice("module %d is not read: %s", moduleIndex, static_cast<LPCSTR>(e->m_strDescription));
        e->Delete();
    }
    return 0;
}

LONG CGNU166File::FirstFunctionOf(LONG modul)
{
    // What $FirstFunctionOfModul answers, for every module in one walk: the query scans
    // the functions once per module, the walk once per reader. The globals pass wrote
    // them, and they do not change.
    if (m_firstFunctions.empty()) {
        CDBFunctions functions(GetDatabase().GetDatabase());
        for (functions.Open(); !functions.IsEOF(); functions.MoveNext()) {
            // A negative scope counts for the same module as its positive. Functions 7 (scope 3)
            // and 9 (scope -3) give module 3 the first index 7.
            const LONG owner = functions.m_Scope < 0 ? -functions.m_Scope : functions.m_Scope;
            auto known = m_firstFunctions.find(owner);
            if (known == m_firstFunctions.end() || functions.m_FunctionIndex < known->second)
                m_firstFunctions[owner] = functions.m_FunctionIndex;
        }
        m_firstFunctions.emplace(-1, 0); // walked: the map is not empty any more
    }
    auto first = m_firstFunctions.find(modul);
    // A module with no function gets 1, so ReadModule starts its counter at 0 and the first named
    // N_FUN takes 1.
    return first != m_firstFunctions.end() ? first->second : 1;
}

BOOL CGNU166File::ReadModule(LONG modul, DWORD offset)
{
    const DWORD table = GetSymbolTableOffset();
    // The end is computed in 64 bits so that a large symbol count cannot wrap it.
    const uint64_t tableEnd = uint64_t(table) + uint64_t(GetSymbolCount()) * GNU166_ENTRY_SIZE;
    // The start must lie inside the table and a whole number of entries past the table's offset.
    if (offset < table || offset >= tableEnd || (offset - table) % GNU166_ENTRY_SIZE != 0) {
        SetNotice("module %d is not read: its start %u is no symbol of the table", modul, offset);
        return FALSE;
    }
    // The per-module state is reset, so the running types, scopes and lifetime lists all begin
    // anew in each module.
    m_nModul = modul;
    m_nRunningType = kFirstRunningType;
    m_writtenTypes.clear();
    m_functionTypes.clear();
    m_nIntType = -1;
    m_nUnsignedType = -1;
    m_nFunctionIndex = 0;
    m_nScopeCounter = 0;
    m_nLifetimeList = 0;
    m_blocks.clear();
    // The globals pass wrote a row for every named N_FUN, so the module's functions are
    // numbered on from its first.
    m_nFunctionCounter = FirstFunctionOf(modul) - 1;
    // The recordsets are opened once and stay open for later modules.
    if (!m_types.IsOpen())
        m_types.Open();
    if (!m_symbols.IsOpen())
        m_symbols.Open();

    const struct {
        LPCSTR Name;
        LONG Bits;
    } baseTypes[] = {{"bit", 1}, {"unsigned int", 16}};
    // The base rows are written before any symbol is read, so they come first among the module's
    // type rows.
    for (const auto &base : baseTypes) {
        BaseTypeRecordTag record;
        record.Modul = modul;
        record.Name = base.Name;
        record.Number = TakeRunningNumber();
        record.Bits = base.Bits;
        WriteBaseTypeRecord(record, m_types, FALSE);
    }

    BOOL ownMarker = FALSE;
    for (uint64_t at = offset; at < tableEnd; at += GNU166_ENTRY_SIZE) {
        const Gnu166Symbol symbol = ReadSymbol(static_cast<DWORD>(at));
        CString name;
        if (!GetSymbolName(symbol.NameOffset, &name)) {
            SetNotice("module %d is not read: a name lies outside the string table", modul);
            return FALSE;
        }
        // The first ".text" marker met is the module's own and is passed over. The second begins
        // the next module and ends the walk, as the end of the table does.
        if (IsModuleMarker(symbol, name, ".text")) {
            if (ownMarker)
                break;
            ownMarker = TRUE;
            continue;
        }
        if (!HandleSymbol(symbol, name))
            return FALSE;
    }
    // The last function's blocks are still open, so their lifetimes are written here and end at
    // the function's end.
    FlushBlocks();
    return TRUE;
}

BOOL CGNU166File::HandleSymbol(const Gnu166Symbol &symbol, const CString &name)
{
    const Gnu166Stab stab = SplitGnu166Stab(name);
    switch (symbol.Type) {
    case GNU166_N_FUN:
        // An N_FUN without a name opens no function.
        if (stab.Name.IsEmpty())
            break;
        // The previous function's blocks are closed first, because BeginFunction clears the stack
        // without writing their lifetimes.
        FlushBlocks();
        ++m_nFunctionCounter;
        BeginFunction();
        ParseTypes(stab.TypePart, "");
        break;
    case GNU166_N_LBRAC: {
        // A brace that comes before any function gets a function block of its own.
        if (m_blocks.empty())
            BeginFunction();
        Block block;
        block.Offset = symbol.Value;
        // The value is an offset within the function, so the block's address is the function's
        // start plus that offset.
        block.Start = m_nFunctionStart + symbol.Value;
        // The size is counted before the push. With only the function's own block open (size 1),
        // the brace is the function's body and shares its scope with number 0. From size 2 on,
        // each brace gets the next block number and a new scope: own block, brace, brace gives
        // numbers 0, 0, 1.
        if (m_blocks.size() >= 2) {
            // Below the outermost level each block is a scope of its own.
            block.Number = ++m_nBlockNumber;
            block.Scope = PackIndexChecked(m_nModul, ++m_nScopeCounter, FALSE);
        } else {
            block.Number = 0;
            block.Scope = m_blocks.back().Scope;
        }
        m_blocks.push_back(block);
        break;
    }
    case GNU166_N_RBRAC:
        // A closing brace with no open brace fails the whole module.
        if (!EndBlock(symbol.Value))
            return FALSE;
        break;
    case GNU166_N_RSYM:
        ParseTypes(stab.TypePart, "");
        // The letter 'r' marks a register local, written without a lifetime list; any other letter
        // makes the symbol a register parameter.
        if (stab.Letter == 'r')
            AddLocal(stab.Name, stab.TypeNumber, SYAM_REGISTER, static_cast<LONG>(symbol.Value), FALSE);
        else
            AddParameter(stab.Name, stab.TypeNumber, SYAM_REGISTER, static_cast<LONG>(symbol.Value));
        break;
    case GNU166_N_PSYM:
        ParseTypes(stab.TypePart, "");
        AddParameter(stab.Name, stab.TypeNumber, SYAM_STACK, static_cast<LONG>(symbol.Value));
        break;
    case GNU166_N_LSYM:
        // Only a plain local (no letter) that has a type number is listed on the stack. The
        // letters 't' and 'T' name a type, and that name goes to ParseTypes; other symbols are
        // skipped.
        if (stab.Letter == 0 && stab.TypeNumber >= 0) {
            ParseTypes(stab.TypePart, "");
            AddLocal(stab.Name, stab.TypeNumber, SYAM_STACK, static_cast<LONG>(symbol.Value), TRUE);
        } else if (stab.Letter == 't' || stab.Letter == 'T') {
            ParseTypes(stab.TypePart, stab.Name);
        }
        break;
    // For these symbols only the types are parsed.
    case GNU166_N_GSYM:
    case GNU166_N_STSYM:
    case GNU166_N_LCSYM:
        ParseTypes(stab.TypePart, "");
        break;
    default:
        break;
    }
    return TRUE;
}

void CGNU166File::BeginFunction()
{
    // The stack is cleared, not flushed. HandleSymbol flushes before a named N_FUN, and the other
    // callers reach here with the stack empty.
    m_blocks.clear();
    m_nBlockNumber = 0;
    m_nFunctionIndex = 0;
    m_nFunctionStart = 0;
    m_nFunctionLength = 0;
    Block own;
    own.Number = 0;
    own.Scope = PackIndexChecked(m_nModul, ++m_nScopeCounter, FALSE);
    own.Offset = 0;
    // Without a function row (counter 0, or no row with that index), the index, start and length
    // stay 0 and no block row is written. The function's parameters then get scope 0.
    if (m_nFunctionCounter > 0 && SeekKey(m_functions, IDS_DB_FUNCTIONINDEXKEY, CdbVariant(m_nFunctionCounter))) {
        m_nFunctionIndex = m_nFunctionCounter;
        m_nFunctionScope = m_functions.m_Scope;
        m_nFunctionStart = static_cast<DWORD>(m_functions.m_AddressValue);
        m_nFunctionLength = static_cast<DWORD>(m_functions.m_Length);
        UnnamedSymbolRecordTag row;
        row.Modul = m_nModul;
        row.ScopeIndex = own.Scope;
        row.Data[0] = own.Number;
        row.Data[1] = SYAM_ABSOLUTE;
        row.Data[2] = static_cast<LONG>(m_nFunctionStart);
        row.Data[3] = 0;
        row.Data[4] = static_cast<LONG>(m_nFunctionLength);
        WriteBlockSymbol(row, m_symbols);
    }
    own.Start = m_nFunctionStart;
    m_blocks.push_back(own);
}

BOOL CGNU166File::EndBlock(DWORD offset)
{
    // The function's own block sits at the bottom and no brace pops it, so at least two blocks
    // must be open.
    if (m_blocks.size() < 2) {
        SetNotice("module %d is not read: a block ends (N_RBRAC) that did not begin", m_nModul);
        return FALSE;
    }
    const Block block = m_blocks.back();
    m_blocks.pop_back();
    // An end before the start gives length 0.
    const DWORD length = offset >= block.Offset ? offset - block.Offset : 0;
    // This is checked after the pop: only nested braces get a block row, because the outermost
    // brace shares the row BeginFunction wrote. With own, brace, brace open, the inner brace gets
    // a row and the outer one does not.
    if (m_blocks.size() >= 2) {
        UnnamedSymbolRecordTag row;
        row.Modul = m_nModul;
        row.ScopeIndex = block.Scope;
        row.Data[0] = block.Number;
        row.Data[1] = SYAM_ABSOLUTE;
        row.Data[2] = static_cast<LONG>(block.Start);
        row.Data[3] = 0;
        row.Data[4] = static_cast<LONG>(length);
        WriteBlockSymbol(row, m_symbols);
    }
    WriteLifetimes(block, block.Start + length);
    return TRUE;
}

void CGNU166File::WriteLifetimes(const Block &block, DWORD end)
{
    // Each stack local gets two rows in its list: alive from the block's start with its place, and
    // dead at end - 1, the block's last address. A block at 0x100 of length 0x20 dies at 0x11F.
    for (const Local &local : block.Locals) {
        SymbolRecordTag row;
        row.Modul = m_nModul;
        row.ScopeIndex = local.List;
        row.Data[0] = static_cast<LONG>(block.Start);
        row.Data[1] = local.Mode;
        row.Data[2] = local.Value;
        row.Data[3] = 0;
        WriteLifetimeSymbol(row, m_symbols);
        row.Data[0] = static_cast<LONG>(end - 1);
        row.Data[1] = SYAM_LIFETIMEDEAD;
        row.Data[2] = -1;
        row.Data[3] = -1;
        WriteLifetimeSymbol(row, m_symbols);
    }
}

void CGNU166File::FlushBlocks()
{
    // Every open block, the function's own included, ends at the function's end, innermost first.
    const DWORD end = m_nFunctionStart + m_nFunctionLength;
    while (!m_blocks.empty()) {
        WriteLifetimes(m_blocks.back(), end);
        m_blocks.pop_back();
    }
}

void CGNU166File::AddLocal(const CString &name, LONG type, LONG mode, LONG value, BOOL listed)
{
    if (m_blocks.empty())
        BeginFunction();
    Block &block = m_blocks.back();
    SymbolRecordTag record;
    record.Modul = m_nModul;
    record.Name = name;
    record.ScopeIndex = block.Scope;
    // A type the module cannot pack is written as kNoIndex.
    record.Data[0] = PackedType(m_nModul, type) == kNoIndex ? kNoIndex : type;
    if (listed) {
        // A local on the stack lives in its block: its place is a lifetime list, written
        // when the block ends.
        const LONG list = ++m_nLifetimeList;
        // The list numbers run from 1 within each module, because ReadModule resets the counter.
        block.Locals.push_back(Local{list, mode, value});
        record.Data[1] = SYAM_LIFETIME;
        record.Data[2] = list;
        record.Data[3] = 1;
    } else {
        record.Data[1] = mode;
        record.Data[2] = value;
        record.Data[3] = 0;
    }
    WriteLocalSymbol(record, m_symbols, FALSE);
}

void CGNU166File::AddParameter(const CString &name, LONG type, LONG mode, LONG value)
{
    SymbolRecordTag record;
    record.Modul = m_nModul;
    record.Name = name;
    // Parameters belong to the function's index, which is 0 when BeginFunction found no function
    // row.
    record.ScopeIndex = m_nFunctionIndex;
    record.Data[0] = PackedType(m_nModul, type) == kNoIndex ? kNoIndex : type;
    record.Data[1] = mode;
    record.Data[2] = value;
    record.Data[3] = 0;
    WriteParameterSymbol(record, m_symbols, FALSE);
}
