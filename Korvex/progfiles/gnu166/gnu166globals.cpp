/*
 * Runs the globals pass for a GNU C166 program, writing the program, module, section, source file,
 * line, function and symbol rows once, on the first load. Open reads or creates the program row,
 * and its Analyzed flag sets m_bAnalyzed. Once that flag is set, every callback returns at once,
 * and ReadGlobals only looks up the interrupt and PXROS labels. During a pass, the AddModule,
 * AddSection, ProcessSymbol and EndModule callbacks fill rows, while some rows are held back until
 * later. A function row waits for the next N_FUN or for its section end to learn its length,
 * source files wait until their line flag is known, and N_GSYM globals wait for the data symbol
 * that carries their address. ReadGlobals writes what is still pending and then sets the analyzed
 * flag last.
 */
#include "gnu166globals.h"

#include <nameencoding.h>
#include <packedindex.h>
#include <qelquerydef.h>
#include <sectionwriter.h>
#include <stringtext.h>
#include <symbolwriters.h>
#include <symdbstrings.h>

#include "c16xinfo.h"
#include "gnu166stabs.h"
#include "progfilepaths.h"
#include "progfilestrings.h"
#include "symbolcodes.h"

namespace {

// The types that each module pass writes first: a bit and a word of the bit-addressable
// area, which the 0x4711 and 0x4712 symbols have.
const LONG kBitType = 0x20000;
const LONG kWordType = 0x20001;

// Builds a label with no module or scope (-1) at an absolute address, with Data[3] set to -1. It
// serves exported code labels and data symbols that no N_GSYM matched.
SymbolRecordTag LabelRecord(const CString &name, DWORD address)
{
    SymbolRecordTag record;
    record.Modul = -1;
    record.Name = name;
    record.ScopeIndex = -1;
    record.Data[0] = 0;
    record.Data[1] = SYAM_ABSOLUTE;
    record.Data[2] = static_cast<LONG>(address);
    record.Data[3] = -1;
    return record;
}

BOOL IsAbsolutePath(const CString &path)
{
    // A path counts as absolute when it starts with a slash or backslash, or has a drive colon as
    // its second character, as in "C:x.c". The only caller passes non-empty names.
    return path[0] == '/' || path[0] == '\\' || (path.GetLength() >= 2 && path[1] == ':');
}

} // namespace

CGNU166Globals::CGNU166Globals(CQelDatabase &database, DWORD programId, IUnknown *host)
    : CGNU166Sections(programId, host), m_moduls(database.GetDatabase()), m_symbols(database.GetDatabase()),
      m_functions(database.GetDatabase()), m_database(database), m_program(database.GetDatabase()),
      m_sections(database.GetDatabase()), m_sourceFiles(database.GetDatabase()),
      m_sourceLines(database.GetDatabase()), m_modulSourceFiles(database.GetDatabase()),
      m_modulSections(database.GetDatabase()), m_sectionSourceFiles(database.GetDatabase())
{
}

CGNU166Globals::~CGNU166Globals() = default;

BOOL CGNU166Globals::SeekKey(CQelRecordset &rs, UINT key, const CdbVariant &first, const CdbVariant *second)
{
    return m_seek.Seek(rs, key, first, second);
}

LONG CGNU166Globals::PackedType(LONG modul, LONG number)
{
    // Returns kNoIndex when the module or the number cannot be packed, for example a type number
    // of -1. Callers use this as a range test and then store the raw type number.
    if (number < 0 || number > kMaxPackedNumber || modul < 0 || modul > kMaxPackedModul)
        return kNoIndex;
    return PackTypeIndex(modul, number);
}

BOOL CGNU166Globals::Open(LPCSTR path, LPCSTR dumpTarget)
{
    if (!CGNU166Sections::Open(path, dumpTarget))
        return FALSE;
    m_program.Open();
    // The row's Analyzed field is read only when a row exists.
    m_bAnalyzed = !m_program.IsEOF() && m_program.m_Analyzed;
    if (!m_program.IsEOF())
        return TRUE;
    CFileStatus status;
    const BOOL known = CFile::GetStatus(path, status);
    // With no program row yet, this creates one with index 1 and Analyzed FALSE, so the next
    // ReadSections runs the full globals pass. The name is the full path when CFile::GetStatus
    // finds the file, and the reader's file path otherwise.
    m_program.AddNew();
    m_program.m_ProgramIndex = 1;
    m_program.m_Name = known ? CString(status.m_szFullName) : GetFilePath();
    m_program.m_Type = 0;
    m_program.m_ModifiedTime = known ? COleDateTime(status.m_mtime) : COleDateTime();
    m_program.m_Source = GetFilePath();
    m_program.m_EntryPoint = LoadStringText(IDS_START_LABEL);
    m_program.m_MainFunction = LoadStringText(IDS_MAIN_FUNCTION);
    m_program.m_AlternateEntryPoint.Empty();
    m_program.m_AlternateMainFunction.Empty();
    m_program.m_Analyzed = FALSE;
    m_program.Update();
    m_program.MoveFirst();
    return TRUE;
}

int CGNU166Globals::ReadSections(HWND progressWindow)
{
    // On an analyzed program, the base reader still walks the file, but every callback returns at
    // its first line without writing.
    if (m_bAnalyzed)
        return CGNU166Sections::ReadSections(progressWindow);
    return ReadGlobals(progressWindow);
}

int CGNU166Globals::ReadGlobals(HWND progressWindow)
{
    if (m_bAnalyzed) {
        LookUpSpecialSymbols();
        return 1;
    }
    // Resets the per-pass state. m_nSection stays -1 until the first module. The function count
    // starts from the rows already in the table, so new FunctionIndex values continue after them.
    m_nModul = 0;
    m_nSection = -1;
    m_nSourceFile = 0;
    m_strDirectory.Empty();
    if (!m_functions.IsOpen())
        m_functions.Open();
    m_nFunctionCount = m_functions.GetRecordCount();
    m_nFunction = 0;
    m_bFunctionPending = FALSE;
    m_nBlockDepth = 0;
    m_newSourceFiles.clear();
    m_sourceFileIndexes.clear();
    m_relations.clear();
    m_pendingGlobals.clear();
    // On failure, none of the pending rows, source files, register map or analyzed flag are
    // written, so the program row stays unanalyzed.
    if (CGNU166Sections::ReadSections(progressWindow) != 1)
        return 0;
    // The last function ends with the code section that holds it.
    DWORD end = 0;
    // The last function has no following N_FUN to end it. If its code section's end is not found,
    // its length stays 0.
    if (m_bFunctionPending) {
        if (FindCodeSectionEnd(m_pendingFunction.Address, &end))
            m_pendingFunction.Length = static_cast<LONG>(end - m_pendingFunction.Address);
        WritePendingFunction();
    }
    WriteSourceFiles();
    WriteRegisterMap();
    // This comes last, so the flag is set only after every row of the pass has been written.
    MarkAnalyzed();
    return 1;
}

int CGNU166Globals::ReadModules(int, int)
{
    // Reads no modules at this level and reports none. CGNU166File overrides this.
    return 0;
}

int CGNU166Globals::AddModule(int number, DWORD fileOffset, const SectionTag &entry)
{
    if (m_bAnalyzed)
        return 1;
    m_nModul = number;
    // Each module number doubles as its section number, and EndModule relates module n to section
    // n.
    m_nSection = number;
    m_nSourceFile = 0;
    m_strDirectory.Empty();
    // Scope numbering and the function-block scope restart for each module.
    m_nBlockDepth = 0;
    m_nScopeCounter = 0;
    m_bScopeBegun = FALSE;
    m_nFunctionBlockScope = 0;
    if (!m_moduls.IsOpen())
        m_moduls.Open();
    m_moduls.AddNew();
    m_moduls.m_ModulIndex = number;
    // Drops the last five characters of the name, so an entry named "main.text" gives module
    // "main".
    m_moduls.m_Name = entry.Name.Left(entry.Name.GetLength() - 5);
    m_moduls.m_Analyzed = FALSE;
    m_moduls.m_Offset = static_cast<LONG>(fileOffset);
    m_moduls.Update();
    return 1;
}

int CGNU166Globals::AddSection(int number, SectionTag *entry)
{
    if (m_bAnalyzed)
        return 1;
    if (!m_sections.IsOpen())
        m_sections.Open();
    WriteSectionRecord(number, *entry, m_sections);
    return 1;
}

int CGNU166Globals::EndModule(int number)
{
    if (m_bAnalyzed)
        return 1;
    // m_relations remembers every (key, first, second) triple written in this pass, so each
    // relation row is written at most once.
    if (m_relations.insert({IDS_DB_MODULSECTIONKEY, number, number}).second) {
        if (!m_modulSections.IsOpen())
            m_modulSections.Open();
        m_modulSections.AddNew();
        m_modulSections.m_ModulIndex = number;
        m_modulSections.m_SectionIndex = number;
        m_modulSections.Update();
    }
    return 1;
}

int CGNU166Globals::ProcessSymbol(const Gnu166Symbol &symbol, const CString &name, DWORD)
{
    if (m_bAnalyzed)
        return 1;
    switch (symbol.Type) {
    case GNU166_N_SO:
    case GNU166_N_SOL:
        AddSourceFile(name);
        break;
    case GNU166_N_FUN:
        AddFunction(name, symbol.Value);
        break;
    case GNU166_N_SLINE:
        AddSourceLine(symbol.Description, symbol.Value);
        break;
    case GNU166_N_GSYM: {
        const Gnu166Stab stab = SplitGnu166Stab(name);
        m_pendingGlobals[static_cast<LPCSTR>(stab.Name)] = PendingGlobal{stab.Name, stab.TypeNumber, m_nModul};
        break;
    }
    case GNU166_N_STSYM:
    case GNU166_N_LCSYM:
        AddStaticVariable(name, symbol.Value);
        break;
    case GNU166_N_LBRAC:
        // Takes the function-block scope number, unless AddFunction or an earlier local already
        // took it.
        BeginScopeBeforeFunction();
        // The outermost block is the function's own scope; each below it has its own.
        if (m_nBlockDepth > 0)
            ++m_nScopeCounter;
        ++m_nBlockDepth;
        break;
    case GNU166_N_RSYM:
    case GNU166_N_LSYM: {
        // Locals (letter 'r', or none with a type number) open the function block too.
        const Gnu166Stab stab = SplitGnu166Stab(name);
        // N_RSYM counts only with letter 'r'. N_LSYM counts only with no letter and a type number
        // of 0 or more, so type descriptions do not open the block.
        if (symbol.Type == GNU166_N_RSYM ? stab.Letter == 'r' : stab.Letter == 0 && stab.TypeNumber >= 0)
            BeginScopeBeforeFunction();
        break;
    }
    case GNU166_N_RBRAC:
        // A closing block with none open fails the whole pass.
        if (m_nBlockDepth == 0) {
            SetFailure(QEL_LOAD_READER_FAILED, "A block of module %d ends (N_RBRAC) that did not begin.", m_nModul);
            return 0;
        }
        --m_nBlockDepth;
        break;
    case GNU166_N_TEXT | GNU166_N_EXT:
        // Only exported code labels at even addresses whose names do not start with "__dpp" are
        // written.
        if ((symbol.Value & 1) == 0 && name.Left(5) != "__dpp")
            WriteGlobalLabelSymbol(LabelRecord(name, symbol.Value), m_symbols);
        break;
    case GNU166_N_DATA | GNU166_N_EXT:
    case GNU166_N_BSS | GNU166_N_EXT:
        AddExternalData(symbol, name);
        break;
    case GNU166_N_DATA:
        // Module-local data is written only for the bit and word descriptions, and any other
        // N_DATA symbol is dropped.
        AddModuleData(symbol, name);
        break;
    default:
        break;
    }
    return 1;
}

void CGNU166Globals::AddSourceFile(const CString &name)
{
    if (name.IsEmpty())
        return;
    // A name ending in '/' sets the directory for the relative names that follow. For example,
    // "/src/" then "main.c" gives "/src/main.c".
    if (name[name.GetLength() - 1] == '/') {
        m_strDirectory = name;
        return;
    }
    const CString path = IsAbsolutePath(name) ? name : m_strDirectory + name;
    // The database compares paths blind to case; so does the pass.
    CString key = path;
    key.MakeUpper();
    auto known = m_sourceFileIndexes.find(static_cast<LPCSTR>(key));
    if (known == m_sourceFileIndexes.end()) {
        if (!m_sourceFiles.IsOpen())
            m_sourceFiles.Open();
        // Indexes continue after the table's rows and this pass's new files. With 3 rows and 2 new
        // files, the next index is 6.
        const LONG index = m_sourceFiles.GetRecordCount() + static_cast<LONG>(m_newSourceFiles.size()) + 1;
        known = m_sourceFileIndexes.emplace(static_cast<LPCSTR>(key), index).first;
        m_newSourceFiles.push_back(NewSourceFile{index, path, FALSE});
    }
    // This file becomes the current one for the N_SLINE rows that follow.
    m_nSourceFile = known->second;
    if (m_relations.insert({IDS_DB_MODULSOURCEFILEKEY, m_nModul, m_nSourceFile}).second) {
        if (!m_modulSourceFiles.IsOpen())
            m_modulSourceFiles.Open();
        m_modulSourceFiles.AddNew();
        m_modulSourceFiles.m_ModulIndex = m_nModul;
        m_modulSourceFiles.m_SourceFileIndex = m_nSourceFile;
        m_modulSourceFiles.Update();
    }
    if (m_relations.insert({IDS_DB_SECTIONSOURCEFILEKEY, m_nSection, m_nSourceFile}).second) {
        if (!m_sectionSourceFiles.IsOpen())
            m_sectionSourceFiles.Open();
        m_sectionSourceFiles.AddNew();
        m_sectionSourceFiles.m_SectionIndex = m_nSection;
        m_sectionSourceFiles.m_SourceFileIndex = m_nSourceFile;
        m_sectionSourceFiles.Update();
    }
}

void CGNU166Globals::WriteSourceFiles()
{
    // Written once their line flag is known, rather than each edited at its first line.
    for (const NewSourceFile &file : m_newSourceFiles) {
        m_sourceFiles.AddNew();
        m_sourceFiles.m_SourceFileIndex = file.Index;
        m_sourceFiles.m_Type = file.HasLines ? 1000 : 0;
        m_sourceFiles.m_EntryInFile = file.Path;
        m_sourceFiles.m_Name = ExtractFileName(file.Path);
        m_sourceFiles.m_Analyzed = FALSE;
        m_sourceFiles.Update();
    }
    m_newSourceFiles.clear();
}

void CGNU166Globals::AddFunction(const CString &text, DWORD address)
{
    const Gnu166Stab stab = SplitGnu166Stab(text);
    // A function row needs a name; the module pass skips such an N_FUN alike.
    if (stab.Name.IsEmpty())
        return;
    // The previous function ends where this one begins; its row waits for that.
    if (m_bFunctionPending) {
        // If the new function lies below the pending one, the pending row keeps length 0.
        if (address >= m_pendingFunction.Address)
            m_pendingFunction.Length = static_cast<LONG>(address - m_pendingFunction.Address);
        WritePendingFunction();
    }
    const LONG index = ++m_nFunctionCount;
    // Letter 'f' gets the module number as its scope, and any other letter gets its negation.
    const LONG scope = stab.Letter == 'f' ? m_nModul : -m_nModul;
    // Each N_FUN takes a new block scope itself. Setting the flag keeps BeginScopeBeforeFunction
    // from taking another before the next module.
    m_bScopeBegun = TRUE;
    m_nFunctionBlockScope = PackIndexChecked(m_nModul, ++m_nScopeCounter, FALSE);
    m_pendingFunction = PendingFunction{index, stab.Name, address, 0, m_nSection,
                                        PackedType(m_nModul, stab.TypeNumber), scope};
    m_bFunctionPending = TRUE;
    m_nFunction = index;
    // Block nesting is counted per function.
    m_nBlockDepth = 0;
}

void CGNU166Globals::WritePendingFunction()
{
    // m_functions is open here because ReadGlobals opened it before the pass.
    const PendingFunction &row = m_pendingFunction;
    m_functions.AddNew();
    m_functions.m_FunctionIndex = row.Index;
    m_functions.m_Name = row.Name;
    EncodeNameString(row.Name, m_functions.m_NameString);
    m_functions.m_Length = row.Length;
    m_functions.m_SectionIndex = row.Section;
    m_functions.m_CallType = 0;
    m_functions.m_ReturnType = row.ReturnType;
    m_functions.m_AddressMode = SYAM_ABSOLUTE;
    m_functions.m_AddressValue = static_cast<LONG>(row.Address);
    m_functions.m_Scope = row.Scope;
    m_functions.Update();
    m_bFunctionPending = FALSE;
}

void CGNU166Globals::AddSourceLine(WORD line, DWORD address)
{
    if (!m_sourceLines.IsOpen())
        m_sourceLines.Open();
    m_sourceLines.AddNew();
    m_sourceLines.m_SourceLine = line;
    m_sourceLines.m_SectionIndex = m_nSection;
    m_sourceLines.m_SourceFileIndex = m_nSourceFile;
    m_sourceLines.m_AddressMode = SYAM_ABSOLUTE;
    m_sourceLines.m_AddressValue = static_cast<LONG>(address);
    // The length is left unknown (-1) on each line row.
    m_sourceLines.m_Length = -1;
    m_sourceLines.Update();
    // The files of this pass are numbered on from the first of them.
    if (!m_newSourceFiles.empty() && m_nSourceFile >= m_newSourceFiles.front().Index) {
        // This is the current file's position among the new files. For example, the first new
        // index 6 and current file 7 give position 1. Files from earlier rows fail the test above
        // and keep their rows unchanged.
        const size_t at = static_cast<size_t>(m_nSourceFile - m_newSourceFiles.front().Index);
        if (at < m_newSourceFiles.size())
            m_newSourceFiles[at].HasLines = TRUE;
    }
}

void CGNU166Globals::BeginScopeBeforeFunction()
{
    // A scope number is taken once per module, until AddModule clears the flag.
    if (m_bScopeBegun)
        return;
    m_bScopeBegun = TRUE;
    m_nFunctionBlockScope = PackIndexChecked(m_nModul, ++m_nScopeCounter, FALSE);
}

void CGNU166Globals::AddStaticVariable(const CString &text, DWORD address)
{
    const Gnu166Stab stab = SplitGnu166Stab(text);
    SymbolRecordTag record;
    record.Modul = m_nModul;
    record.Name = stab.Name;
    record.ScopeIndex = m_nModul;
    // The raw stabs type number is stored only when it can be packed with the module, and kNoIndex
    // otherwise.
    record.Data[0] = PackedType(m_nModul, stab.TypeNumber) == kNoIndex ? kNoIndex : stab.TypeNumber;
    record.Data[1] = SYAM_ABSOLUTE;
    record.Data[2] = static_cast<LONG>(address);
    record.Data[3] = 0;
    record.Data[4] = m_nSourceFile;
    // Letter 'V' makes a local static that carries the current function's block scope and
    // FunctionIndex in Data[5]. Any other letter makes a module static.
    if (stab.Letter == 'V') {
        record.ScopeIndex = m_nFunctionBlockScope;
        record.Data[5] = m_nFunction;
        WriteLocalStaticSymbol(record, m_symbols, FALSE);
    } else {
        WriteModulStaticSymbol(record, m_symbols, FALSE);
    }
}

BOOL CGNU166Globals::BitOrWordRecord(const Gnu166Symbol &symbol, const CString &name, SymbolRecordTag *record) const
{
    record->Modul = m_nModul;
    record->Name = name;
    record->ScopeIndex = m_nModul;
    if (symbol.Description == GNU166_DESC_BIT) {
        record->Data[0] = PackedType(m_nModul, kBitType) == kNoIndex ? kNoIndex : kBitType;
        record->Data[1] = static_cast<LONG>(SYAM_ABSOLUTE_BIT);
        // A bit takes the low half times 2 plus 0xFD00 as its address, and the high half goes in
        // Data[3]. For example, value 0x00030005 gives 0xFD0A and 3.
        record->Data[2] = static_cast<LONG>((symbol.Value & 0xFFFF) * 2 + 0xFD00);
        record->Data[3] = static_cast<LONG>(symbol.Value >> 16);
    } else if (symbol.Description == GNU166_DESC_WORD) {
        record->Data[0] = PackedType(m_nModul, kWordType) == kNoIndex ? kNoIndex : kWordType;
        record->Data[1] = SYAM_ABSOLUTE;
        record->Data[2] = static_cast<LONG>(symbol.Value & 0xFFFF);
        record->Data[3] = 0;
    } else {
        // Any other description returns FALSE, leaving the record partly filled for the caller to
        // drop or overwrite.
        return FALSE;
    }
    record->Data[4] = m_nSourceFile;
    return TRUE;
}

void CGNU166Globals::AddExternalData(const Gnu166Symbol &symbol, const CString &name)
{
    SymbolRecordTag record;
    // The bit and word test applies only to N_DATA|N_EXT, so external bss symbols go straight to
    // the N_GSYM match.
    if ((symbol.Type & 0x1F) == (GNU166_N_DATA | GNU166_N_EXT) && BitOrWordRecord(symbol, name, &record)) {
        WriteGlobalSymbol(record, m_symbols, FALSE);
        return;
    }
    // Matches the N_GSYM by the symbol name without its first character. For example, "_count"
    // matches the stab "count". An unmatched name becomes an assembler label.
    auto pending = m_pendingGlobals.find(static_cast<LPCSTR>(name.Mid(1)));
    if (pending == m_pendingGlobals.end()) {
        WriteGlobalAsmSymbol(LabelRecord(name, symbol.Value), m_symbols);
        return;
    }
    const PendingGlobal &global = pending->second;
    // Module and type come from the module that held the N_GSYM, not from the current one.
    record.Modul = global.Modul;
    record.Name = global.Name;
    record.ScopeIndex = global.Modul;
    record.Data[0] = PackedType(global.Modul, global.Type) == kNoIndex ? kNoIndex : global.Type;
    record.Data[1] = SYAM_ABSOLUTE;
    record.Data[2] = static_cast<LONG>(symbol.Value);
    record.Data[3] = 0;
    WriteGlobalSymbol(record, m_symbols, FALSE);
    // Erasing the entry lets each N_GSYM supply at most one global row.
    m_pendingGlobals.erase(pending);
}

void CGNU166Globals::AddModuleData(const Gnu166Symbol &symbol, const CString &name)
{
    SymbolRecordTag record;
    if (BitOrWordRecord(symbol, name, &record))
        WriteModulStaticSymbol(record, m_symbols, FALSE);
}

void CGNU166Globals::WriteRegisterMap()
{
    CDBRegisterMap registers(m_database.GetDatabase());
    registers.Open();
    // Writes sixteen register rows, named R0 to R15 and numbered 0 to 15.
    for (int number = 0; number < 16; ++number) {
        registers.AddNew();
        registers.m_Name.Format("R%d", number);
        registers.m_Number = number;
        registers.Update();
    }
    registers.Close();
}

void CGNU166Globals::MarkAnalyzed()
{
    m_program.MoveFirst();
    m_program.Edit();
    m_program.m_Analyzed = TRUE;
    m_program.Update();
    // Setting the member as well as the database flag makes every later callback of this object
    // return early.
    m_bAnalyzed = TRUE;
}

BOOL CGNU166Globals::FindGlobalLabel(LPCSTR name, DWORD *address)
{
    CQelQueryDef query(m_database.GetDatabase());
    query.Open(LoadStringText(IDS_Q_GLOBALLABELBYNAME));
    CString encoded;
    EncodeNameString(name, encoded);
    query.SetParameter("_Name", CdbVariant(static_cast<LPCSTR>(encoded)));
    CDBSymbolInfo rows(m_database.GetDatabase());
    rows.OpenQueryDef(query);
    // An unknown label returns FALSE and leaves *address unchanged.
    if (rows.IsEOF())
        return FALSE;
    *address = static_cast<DWORD>(rows.m_Data_3);
    return TRUE;
}

void CGNU166Globals::LookUpSpecialSymbols()
{
    CGNUC16xInfo *info = dynamic_cast<CGNUC16xInfo *>(GetProgramInfo());
    // The lookups run only when the program info is a CGNUC16xInfo.
    if (info == nullptr)
        return;
    // The interrupt call and return code: from the label to the end of its section, the
    // first of two that overlap cut where the other begins.
    struct Range {
        LPCSTR Name;
        ULONG *Start;
        ULONG *Length;
        BOOL Found = FALSE;
    } ranges[] = {{"X167Call", &info->m_nICallStart, &info->m_nICallLength},
                  {"X167Ret", &info->m_nIRetStart, &info->m_nIRetLength}};
    for (Range &range : ranges) {
        DWORD address = 0, end = 0;
        if (!FindGlobalLabel(range.Name, &address))
            continue;
        range.Found = TRUE;
        *range.Start = address;
        *range.Length = FindCodeSectionEnd(address, &end) ? end - address : 0;
    }
    if (ranges[0].Found && ranges[1].Found) {
        // For example, Call at 0x1000 with length 0x200 and Ret at 0x1100 cuts Call's length to
        // 0x100. The sum is taken in 64 bits so it cannot wrap.
        Range &first = *ranges[0].Start <= *ranges[1].Start ? ranges[0] : ranges[1];
        Range &second = &first == &ranges[0] ? ranges[1] : ranges[0];
        if (uint64_t(*first.Start) + *first.Length > *second.Start)
            *first.Length = *second.Start - *first.Start;
    }
    const struct {
        LPCSTR Name;
        ULONG *Value;
    } pxros[] = {{"Px_taskret", &info->m_nPxrosValue1},
                 {"Px_intentry", &info->m_nPxrosValue2},
                 {"PX_MON166_FIX", &info->m_nPxrosValue3}};
    for (const auto &value : pxros) {
        DWORD address = 0;
        // A PXROS label that is not found leaves its info field as it was.
        if (FindGlobalLabel(value.Name, &address))
            *value.Value = address;
    }
}
