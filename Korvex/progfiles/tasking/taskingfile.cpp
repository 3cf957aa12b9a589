/*
 * Reads one module of a Tasking program into the symbol database. ReadModules finds the module's
 * row, skips modules already analysed, and runs ReadModule inside a transaction. ReadModule walks
 * the name records from the module's own record up to the next module record with descriptor 0 and
 * hands each one to Dispatch. Dispatch writes source lines, blocks, functions, variables, labels
 * and lifetimes, keeping per-module state in ModulePass: open blocks, current function, source
 * files, pending register and lifetime keys. Function numbers and start addresses come from
 * Functions rows that FirstFunctionOf caches once per reader.
 */
#include "taskingfile.h"

#include <packedindex.h>
#include <symbolwriters.h>
#include <symdbstrings.h>

#include "symbolcodes.h"
#include "taskingmodulepass.h"

#include <cctype>

namespace {

// A local, not a parameter, whose descriptor equals this value is written as a register bit
// instead of a stack slot.
const LONG kOneBitType = 256;

// The text of a 0x65 record: 1 to 8 hexadecimal digits.
BOOL ParseHexOffset(LPCSTR text, LONG *offset)
{
    DWORD value = 0;
    int digits = 0;
    // A ninth digit is refused before it is shifted in, so no high bits are lost. For example,
    // "1f" yields 0x1F.
    for (; text[digits] != '\0'; ++digits) {
        const int c = static_cast<unsigned char>(text[digits]);
        if (digits == 8 || !isxdigit(c))
            return FALSE;
        // Letters are lowered first, so 'F' and 'f' both give 15.
        value = (value << 4) | static_cast<DWORD>(isdigit(c) ? c - '0' : tolower(c) - 'a' + 10);
    }
    *offset = static_cast<LONG>(value);
    // Empty text stores 0 and answers FALSE. Eight digits above 7FFFFFFF become negative, for
    // example FFFFFFF0 becomes -16.
    return digits > 0;
}

} // namespace

// m_types and m_sourceLines are record sets on the same database handle as the base's.
CTaskingOutFile::CTaskingOutFile(CQelDatabase &database, DWORD programId, IUnknown *owner)
    : CTaskingOutGlobals(database, programId, owner), m_types(database.GetDatabase()),
      m_sourceLines(database.GetDatabase())
{
}

CTaskingOutFile::~CTaskingOutFile() = default;

int CTaskingOutFile::ReadModules(int moduleIndex, int)
{
    const CdbVariant key(static_cast<LONG>(moduleIndex));
    // An unknown module index answers 0 without a notice, so one past the last module reads
    // nothing.
    if (!SeekKey(m_moduls, IDS_DB_MODULINDEXKEY, key))
        return 0;
    // The analysed mark makes a second call answer 1 without writing the module's rows again.
    if (m_moduls.m_Analyzed)
        return 1;
    if (!HasImage()) {
        SetFailure(QEL_LOAD_READER_FAILED, "module %d is not read: the program file is not open", moduleIndex);
        return 0;
    }
    ModulePass pass;
    pass.modul = moduleIndex;
    pass.firstRecord = static_cast<DWORD>(m_moduls.m_Offset) / kTaskingNameRecordSize;
    // A negative offset is caught here even though the division above already ran on its DWORD
    // cast.
    if (m_moduls.m_Offset < 0 || pass.firstRecord >= GetImage().GetNameCount()) {
        SetNotice("module %d is not read: its record lies outside the name table", moduleIndex);
        return 0;
    }
    CQelDatabase &database = GetDatabase();
    // Every row of the module goes into one transaction, so a database failure partway leaves none
    // of them.
    database.BeginTrans();
    try {
        pass.nextFunction = FirstFunctionOf(pass.modul);
        ReadModule(pass);
        // The row is sought again before it is marked. If it is not found, the rows are still
        // committed without the mark, and a later call reads the module again.
        if (SeekKey(m_moduls, IDS_DB_MODULINDEXKEY, key)) {
            m_moduls.Edit();
            m_moduls.m_Analyzed = TRUE;
            m_moduls.Update();
        }
        database.CommitTrans();
        return 1;
    } catch (CQeldbException *e) {
        database.Rollback();
        ForgetSourceFileCount();
        SetNotice("module %d is not read: %s", moduleIndex, static_cast<LPCSTR>(e->m_strDescription));
        e->Delete();
    }
    return 0;
}

// The walk over Functions runs once per reader and fills both caches, which stay valid for every
// later module.
LONG CTaskingOutFile::FirstFunctionOf(LONG modul)
{
    // The globals pass wrote the functions module after module: one walk gives every
    // module's first, and where each begins.
    if (m_firstFunctions.empty()) {
        CDBFunctions functions(GetDatabase().GetDatabase());
        for (functions.Open(); !functions.IsEOF(); functions.MoveNext()) {
            // A negative scope is taken as its absolute value, so both signs count toward the same
            // module.
            const LONG owner = functions.m_Scope < 0 ? -functions.m_Scope : functions.m_Scope;
            auto known = m_firstFunctions.find(owner);
            // The smallest function index seen for each module is kept as its first.
            if (known == m_firstFunctions.end() || functions.m_FunctionIndex < known->second)
                m_firstFunctions[owner] = functions.m_FunctionIndex;
            m_functionStarts[functions.m_FunctionIndex] = static_cast<DWORD>(functions.m_AddressValue);
        }
        // Key 0 marks the walk as done even when Functions is empty; a module with no functions
        // then gets 1.
        m_firstFunctions[0] = 0; // walked: the map is not empty any more
    }
    auto first = m_firstFunctions.find(modul);
    return first != m_firstFunctions.end() ? first->second : 1;
}

void CTaskingOutFile::ReadModule(ModulePass &pass)
{
    const CTaskingOutImage &image = GetImage();
    // Starts after the module's own record; a module record whose descriptor is not 0 does not
    // stop the walk and is dispatched instead.
    for (DWORD i = pass.firstRecord + 1; i < image.GetNameCount(); ++i) {
        const TaskingNameRecord record = image.GetNameRecord(i);
        if (record.Kind() == TASKING_MODULE && record.Descriptor == 0)
            break;
        SetCurrentRecord(i);
        BOOL goOn = TRUE;
        try {
            // WriteAssemblerSymbol runs after Dispatch for every record. If an index-range
            // exception skips the rest of a record, goOn stays TRUE and the walk goes on with the
            // next record.
            goOn = Dispatch(pass, i, record);
            WriteAssemblerSymbol(record, pass.modul, FALSE);
        } catch (CQelIndexRangeException *e) {
            SetNotice("module %d: record %u is not written: number %#x is beyond what the database can number",
                      static_cast<int>(pass.modul), i, static_cast<unsigned>(e->m_nNumber));
            e->Delete();
        }
        if (!goOn)
            break;
    }
    // What the module left open ends where it began.
    while (!pass.blocks.empty())
        EndBlock(pass, pass.blocks.back().start);
    if (pass.function != 0)
        EndFunction(pass, pass.functionBlock.start);
}

BOOL CTaskingOutFile::Dispatch(ModulePass &pass, DWORD index, const TaskingNameRecord &record)
{
    switch (record.Kind()) {
    case TASKING_LINE:
        WriteSourceLine(pass, record.Descriptor, record.Value, record.Extra);
        break;
    case TASKING_MODULE:
        // A module record inside the walk starts the source-file map afresh, so later file
        // selections must name files again.
        pass.files.clear();
        pass.currentFile = 0;
        break;
    case TASKING_LOCAL:
    case TASKING_PARAMETER:
    case TASKING_LIFETIME_LOCAL:
    case TASKING_LIFETIME_PARAMETER:
        WriteVariable(pass, index, record);
        break;
    case TASKING_FUNCTION_ATTRIBUTES:
        // A non-zero Value is taken as a line number and written at the start address of the
        // current function.
        if (pass.function != 0 && record.Value != 0)
            WriteSourceLine(pass, static_cast<LONG>(record.Value), pass.functionBlock.start, 0);
        break;
    case TASKING_BLOCK_BEGIN:
        WriteSourceLine(pass, record.Descriptor, record.Value, record.Extra);
        BeginBlock(pass, index, record.Value);
        break;
    case TASKING_BLOCK_END:
        WriteSourceLine(pass, record.Descriptor, record.Value, record.Extra);
        EndBlock(pass, record.Value);
        break;
    case TASKING_FUNCTION_END:
        EndFunction(pass, record.Value);
        break;
    case TASKING_LABEL: {
        SymbolRecordTag label;
        label.Modul = pass.modul;
        label.Name = GetString();
        label.ScopeIndex = CurrentScope(pass);
        label.Data[0] = SYAM_ABSOLUTE;
        label.Data[1] = static_cast<LONG>(record.Value);
        // Unnamed labels are skipped.
        if (!label.Name.IsEmpty())
            WriteLabelSymbol9(label, m_symbols);
        break;
    }
    case TASKING_SOURCE_FILE: {
        const CString path = GetImage().GetText(index);
        // An empty path leaves no map entry, so a later current-file record naming that descriptor
        // selects file 0, and its lines are dropped.
        if (!path.IsEmpty())
            pass.files[record.Descriptor] = RegisterSourceFile(path);
        break;
    }
    case TASKING_FUNCTION_BEGIN:
        BeginFunction(pass, index, record.Value);
        break;
    case TASKING_REGISTER:
        // The next plain local or parameter takes this register and clears it.
        pass.pendingRegister = record.Descriptor;
        break;
    case TASKING_CURRENT_FILE: {
        auto known = pass.files.find(record.Descriptor);
        pass.currentFile = known != pass.files.end() ? known->second : 0;
        if (pass.currentFile == 0)
            SetNotice("module %d: record %u selects source file %u, which the module has not named",
                      static_cast<int>(pass.modul), index, record.Descriptor);
        break;
    }
    case TASKING_SECTION_BEGIN:
        ++pass.nesting;
        pass.section = record.Extra;
        break;
    case TASKING_SECTION_END:
        // Example: one section begin and then its end bring the count back to 0; Dispatch answers
        // FALSE and the module walk stops after this record.
        return --pass.nesting != 0;
    case TASKING_ADDRESS_ROW: {
        UnnamedSymbolRecordTag row;
        row.Modul = pass.modul;
        row.ScopeIndex = CurrentScope(pass);
        row.Data[0] = SYAM_ABSOLUTE;
        // Value holds two 16-bit halves. For example, 0x00120034 gives 0x12 in Data[1] and 0x34 in
        // Data[3].
        row.Data[1] = static_cast<LONG>(record.Value >> 16);
        row.Data[2] = record.Descriptor;
        row.Data[3] = static_cast<LONG>(record.Value & 0xFFFF);
        WriteSymbol10(row, m_symbols);
        break;
    }
    case TASKING_STACK_ADJUST: {
        if (pass.function == 0) {
            SetNotice("module %d: stack adjustment %u lies outside a function", static_cast<int>(pass.modul), index);
            break;
        }
        UnnamedSymbolRecordTag row;
        row.Modul = pass.modul;
        row.ScopeIndex = pass.function;
        row.Data[0] = static_cast<SHORT>(record.Descriptor);
        row.Data[1] = SYAM_ABSOLUTE;
        row.Data[2] = static_cast<LONG>(record.Value);
        row.Data[3] = 0;
        WriteStackAdjustSymbol(row, m_symbols);
        break;
    }
    case TASKING_LIFE_REGISTER:
    case TASKING_LIFE_STACK:
    case TASKING_LIFE_DEAD:
        WriteLifetime(pass, record);
        break;
    default:
        // Kinds not listed above go to DispatchType, and its answer decides whether the walk goes
        // on.
        return DispatchType(pass, index, record);
    }
    return TRUE;
}

// The scope of the innermost open block, else that of the open function, else the module's own
// scope with offset 0.
LONG CTaskingOutFile::CurrentScope(const ModulePass &pass) const
{
    if (!pass.blocks.empty())
        return pass.blocks.back().scope;
    if (pass.function != 0)
        return pass.functionBlock.scope;
    return PackIndexChecked(pass.modul, 0, FALSE);
}

void CTaskingOutFile::WriteSourceLine(ModulePass &pass, LONG line, DWORD address, LONG length)
{
    // Lines need a current source file; without one they are reported and dropped.
    if (pass.currentFile == 0) {
        SetNotice("module %d: the line record %u comes without a current source file", static_cast<int>(pass.modul),
                  GetCurrentRecord());
        return;
    }
    m_sourceLines.AddNew();
    m_sourceLines.m_SourceLine = line;
    m_sourceLines.m_SectionIndex = pass.section;
    m_sourceLines.m_SourceFileIndex = pass.currentFile;
    m_sourceLines.m_AddressMode = SYAM_ABSOLUTE;
    m_sourceLines.m_AddressValue = static_cast<LONG>(address);
    m_sourceLines.m_Length = length;
    m_sourceLines.Update();
}

void CTaskingOutFile::BeginFunction(ModulePass &pass, DWORD index, DWORD start)
{
    // A function that never ended ends where the next one begins.
    if (pass.function != 0)
        EndFunction(pass, start);
    // Functions are numbered in record order from the module's first Functions row, so the n-th
    // function record takes the n-th row.
    pass.function = pass.nextFunction++;
    // Example: a function record 5 records after the module's record gets scope (modul, 5). Its
    // start is the record's Value unless the Functions row gives an address.
    pass.functionBlock = {PackIndexChecked(pass.modul, static_cast<LONG>(index - pass.firstRecord), FALSE), 0, start};
    auto known = m_functionStarts.find(pass.function);
    if (known != m_functionStarts.end())
        pass.functionBlock.start = known->second;
    else
        SetNotice("module %d: function record %u has no Functions row %d", static_cast<int>(pass.modul), index,
                  static_cast<int>(pass.function));
    // Block state starts afresh, so block numbers restart at 1 in each function.
    pass.blocks.clear();
    pass.depth = 0;
    pass.blockCounter = 0;
}

void CTaskingOutFile::EndFunction(ModulePass &pass, DWORD end)
{
    if (pass.function == 0)
        return;
    while (pass.depth > 0)
        EndBlock(pass, end);
    UnnamedSymbolRecordTag block;
    block.Modul = pass.modul;
    block.ScopeIndex = pass.functionBlock.scope;
    block.Data[0] = 0;
    block.Data[1] = SYAM_ABSOLUTE;
    block.Data[2] = static_cast<LONG>(pass.functionBlock.start);
    block.Data[3] = 0;
    // Example: start 0x100 and end 0x140 give length 0x40. An end at or before the start gives 0.
    block.Data[4] = end > pass.functionBlock.start ? static_cast<LONG>(end - pass.functionBlock.start) : 0;
    WriteBlockSymbol(block, m_symbols);
    pass.function = 0;
}

void CTaskingOutFile::BeginBlock(ModulePass &pass, DWORD index, DWORD start)
{
    // depth counts every begin, but only the first kTaskingScopeDepth levels are pushed. A deeper
    // block is reported here, and its end is passed over in EndBlock.
    if (pass.depth++ >= kTaskingScopeDepth) {
        SetNotice("module %d: block record %u is nested deeper than %zu blocks", static_cast<int>(pass.modul), index,
                  kTaskingScopeDepth);
        return;
    }
    pass.blocks.push_back(
        {PackIndexChecked(pass.modul, static_cast<LONG>(index - pass.firstRecord), FALSE), ++pass.blockCounter, start});
}

void CTaskingOutFile::EndBlock(ModulePass &pass, DWORD end)
{
    if (pass.depth == 0)
        return;
    // Example: with a limit of N, the end of the (N + 1)-th level only lowers depth back to N, so
    // the blocks that were pushed still pop in order.
    if (pass.depth-- > kTaskingScopeDepth)
        return;
    const ModulePass::Block open = pass.blocks.back();
    pass.blocks.pop_back();
    UnnamedSymbolRecordTag block;
    block.Modul = pass.modul;
    block.ScopeIndex = open.scope;
    block.Data[0] = open.number;
    block.Data[1] = SYAM_ABSOLUTE;
    block.Data[2] = static_cast<LONG>(open.start);
    block.Data[3] = 0;
    block.Data[4] = end > open.start ? static_cast<LONG>(end - open.start) : 0;
    WriteBlockSymbol(block, m_symbols);
}

void CTaskingOutFile::WriteVariable(ModulePass &pass, DWORD index, const TaskingNameRecord &record)
{
    const DWORD kind = record.Kind();
    const BOOL parameter = kind == TASKING_PARAMETER || kind == TASKING_LIFETIME_PARAMETER;
    const LONG reg = pass.pendingRegister;
    // Only plain locals and parameters use up the pending register; the lifetime kinds leave it
    // for the next one.
    if (kind == TASKING_LOCAL || kind == TASKING_PARAMETER)
        pass.pendingRegister = -1;
    SymbolRecordTag row;
    row.Modul = pass.modul;
    row.Name = GetString();
    if (row.Name.IsEmpty() || (parameter && pass.function == 0)) {
        SetNotice("module %d: variable record %u %s", static_cast<int>(pass.modul), index,
                  row.Name.IsEmpty() ? "has no name" : "is a parameter outside a function");
        return;
    }
    row.Data[0] = record.Descriptor;
    // A location is chosen in this order: lifetime list, pending register, one-bit register,
    // stack. A parameter uses only the low 16 bits of Value as its stack offset.
    if (kind == TASKING_LIFETIME_LOCAL || kind == TASKING_LIFETIME_PARAMETER) {
        const LONG list = pass.nextLifetime++;
        // Value is the key by which later lifetime records (their Descriptor) find this list
        // number.
        pass.lifetimes[record.Value] = list;
        row.Data[1] = SYAM_LIFETIME;
        row.Data[2] = list;
        row.Data[3] = 0;
    } else if (reg >= 0) {
        row.Data[1] = SYAM_REGISTER;
        row.Data[2] = reg;
        row.Data[3] = -1;
    } else if (!parameter && record.Descriptor == kOneBitType) {
        row.Data[1] = static_cast<LONG>(SYAM_REGISTER_BIT);
        // Example: Value 0x35 gives register 3 and bit 5.
        row.Data[2] = static_cast<LONG>((record.Value >> 4) & 0xF);
        row.Data[3] = static_cast<LONG>(record.Value & 0xF);
    } else {
        row.Data[1] = SYAM_STACK;
        row.Data[2] = static_cast<LONG>(parameter ? record.Value & 0xFFFF : record.Value);
        row.Data[3] = 0;
    }
    if (parameter) {
        row.ScopeIndex = pass.function;
        WriteParameterSymbol(row, m_symbols, FALSE);
    } else {
        row.ScopeIndex = CurrentScope(pass);
        WriteLocalSymbol(row, m_symbols, FALSE);
    }
}

void CTaskingOutFile::WriteLifetime(ModulePass &pass, const TaskingNameRecord &record)
{
    // The key must come from an earlier lifetime variable of this module; otherwise the record is
    // reported and skipped.
    auto known = pass.lifetimes.find(record.Descriptor);
    if (known == pass.lifetimes.end()) {
        SetNotice("module %d: lifetime record %u names the unknown key %u", static_cast<int>(pass.modul),
                  GetCurrentRecord(), record.Descriptor);
        return;
    }
    SymbolRecordTag row;
    row.Modul = pass.modul;
    row.ScopeIndex = known->second;
    row.Data[0] = static_cast<LONG>(record.Value);
    if (record.Kind() == TASKING_LIFE_REGISTER) {
        row.Data[1] = SYAM_REGISTER;
        row.Data[2] = record.Extra;
        row.Data[3] = -1;
    } else if (record.Kind() == TASKING_LIFE_STACK) {
        row.Data[1] = SYAM_STACK;
        row.Data[3] = 0;
        // The stack offset is the record's text, parsed as up to 8 hex digits; text that does not
        // parse writes no row.
        if (!ParseHexOffset(GetImage().GetText(GetCurrentRecord()), &row.Data[2])) {
            SetNotice("module %d: lifetime record %u gives no stack offset of at most 8 hexadecimal digits",
                      static_cast<int>(pass.modul), GetCurrentRecord());
            return;
        }
    } else {
        row.Data[1] = SYAM_LIFETIMEDEAD;
        row.Data[2] = -1;
        row.Data[3] = -1;
    }
    WriteLifetimeSymbol(row, m_symbols);
}
