/*
 * Writes the program-wide rows of the symbol database for a Tasking program file: the Program row
 * at open, Sections rows as the sections pass reports them, and in one walk over the name table
 * the modules, source files and their relations to modules and sections, functions, global and
 * static variables, global assembler symbols and the register map. ReadGlobals resets the walk
 * state, then hands each record to Dispatch and afterwards to WriteAssemblerSymbol. When the loop
 * is done it closes the last pending function, writes the register map and marks the program
 * analysed. The current module, file, function, open blocks and already written relations live in
 * members, so the records must be read in table order. A function's row waits in PendingFunction
 * until its end, the next function or the next module arrives.
 */
#include "taskingglobals.h"

#include <nameencoding.h>
#include <packedindex.h>
#include <sectionwriter.h>
#include <stringtext.h>
#include <symbolwriters.h>
#include <symdbstrings.h>

#include "demangler.h"
#include "progfilepaths.h"
#include "progfilestrings.h"
#include "symbolcodes.h"

namespace {

// Initial size of the demangler buffer; GetString grows it when a name needs more.
const size_t kDecodeBufferSize = 1024;
// WriteRegisterMap writes one row for each number from 0 up to this count.
const LONG kRegisterCount = 32;

} // namespace

// The function whose Functions row the walk writes when it ends.
struct CTaskingOutGlobals::PendingFunction {
    // Taken from the function-row count when the function begins; as only one function is pending
    // and EndFunction raises the count, the numbers stay consecutive.
    LONG index = 0;
    CString name;
    DWORD address = 0;
    LONG section = 0;
    LONG returnType = 0;
    // The module index, negated by a 0x08 record whose descriptor lacks bit 2.
    LONG scope = 0;
    LONG callType = 0;
    DWORD record = 0; // of its begin, for the scope of its statics
};

// Below 4096 the triple is a bit address: for 37 it is 0xFD00 + 2 * 2 = 0xFD04 with bit 5. From
// 4096 on it is absolute, with the address itself and 0.
void TaskingVariableAddress(DWORD address, LONG *triple)
{
    if (address < 4096) {
        triple[0] = static_cast<LONG>(SYAM_ABSOLUTE_BIT);
        triple[1] = static_cast<LONG>(0xFD00 + (address / 16) * 2);
        triple[2] = static_cast<LONG>(address % 16);
    } else {
        triple[0] = SYAM_ABSOLUTE;
        triple[1] = static_cast<LONG>(address);
        triple[2] = 0;
    }
}

CTaskingOutGlobals::CTaskingOutGlobals(CQelDatabase &database, DWORD programId, IUnknown *owner)
    : CTaskingOutSections(programId, owner), m_moduls(database.GetDatabase()), m_symbols(database.GetDatabase()),
      m_sourceFiles(database.GetDatabase()), m_database(database), m_program(database.GetDatabase()),
      m_functions(database.GetDatabase()), m_sections(database.GetDatabase()),
      m_modulSourceFiles(database.GetDatabase()), m_modulSections(database.GetDatabase()),
      m_sectionSourceFiles(database.GetDatabase()), m_markedSourceFiles(database.GetDatabase()),
      m_decoded(kDecodeBufferSize)
{
}

CTaskingOutGlobals::~CTaskingOutGlobals() = default;

BOOL CTaskingOutGlobals::SeekKey(CQelRecordset &rs, UINT key, const CdbVariant &first, const CdbVariant *second)
{
    return m_seek.Seek(rs, key, first, second);
}

BOOL CTaskingOutGlobals::Open(LPCSTR path, LPCSTR dumpTarget)
{
    if (!CTaskingOutSections::Open(path, dumpTarget))
        return FALSE;
    m_program.Open();
    // Only the first Program row is consulted; an analysed one makes AddSection and ReadGlobals
    // return at once.
    m_bAnalyzed = !m_program.IsEOF() && m_program.m_Analyzed;
    if (m_bAnalyzed)
        return TRUE;
    // The database finds its program again by the full path and the modification time.
    // A row that no load finished is filled anew rather than joined by a second.
    CFileStatus status;
    const BOOL known = CFile::GetStatus(path, status);
    if (m_program.IsEOF()) {
        const LONG count = m_program.GetRecordCount();
        m_program.AddNew();
        m_program.m_ProgramIndex = count + 1;
    } else {
        m_program.Edit();
    }
    // When the file status cannot be read, the name falls back to the reader's path and the time
    // stays at its default.
    m_program.m_Name = known ? CString(status.m_szFullName) : GetFilePath();
    m_program.m_Type = 0;
    m_program.m_ModifiedTime = known ? COleDateTime(status.m_mtime) : COleDateTime();
    m_program.m_Source = GetFilePath();
    m_program.m_EntryPoint = LoadStringText(IDS_TASKING_ENTRY_POINT);
    m_program.m_MainFunction = LoadStringText(IDS_MAIN_FUNCTION);
    m_program.m_AlternateEntryPoint.Empty();
    m_program.m_AlternateMainFunction.Empty();
    m_program.m_Analyzed = FALSE;
    m_program.Update();
    // Leaves the recordset on the first row, which MarkAnalyzed edits again at the end of the
    // walk.
    m_program.MoveFirst();
    return TRUE;
}

int CTaskingOutGlobals::ReadSections(HWND progressWindow)
{
    // Any result other than 1 from the sections pass fails here without a download.
    if (CTaskingOutSections::ReadSections(progressWindow) != 1)
        return 0;
    const BOOL downloaded = DownloadPattern(progressWindow, 2);
    // The image is freed whether or not the download succeeded.
    FreeVectorImage();
    return downloaded ? 1 : 0;
}

int CTaskingOutGlobals::AddSection(int index, SectionTag *record)
{
    if (m_bAnalyzed)
        return 1;
    try {
        WriteSectionRecord(index, *record, m_sections);
    } catch (CQeldbException *e) {
        SetNotice("The Sections row %d cannot be written: %s", index, static_cast<LPCSTR>(e->m_strDescription));
        e->Delete();
        return 0;
    }
    return 1;
}

CString CTaskingOutGlobals::GetString()
{
    const CString raw = CTaskingOutSections::GetString();
    if (raw.IsEmpty())
        return raw;
    int error = 0, overflow = 0;
    UINT required = 0;
    // The first call reports through `overflow` and `required` whether the buffer was too short;
    // only then is the buffer grown to `required` and the call repeated once.
    DecodeIdentifier(raw, m_decoded.data(), static_cast<UINT>(m_decoded.size()), &error, &overflow, &required);
    if (overflow != 0 && error == 0) {
        m_decoded.resize(required);
        DecodeIdentifier(raw, m_decoded.data(), static_cast<UINT>(m_decoded.size()), &error, &overflow, &required);
    }
    // An error, a second overflow or an empty result keeps the raw text, so a name is never lost
    // through demangling.
    if (error != 0 || overflow != 0 || m_decoded[0] == '\0')
        return raw;
    return CString(m_decoded.data());
}

int CTaskingOutGlobals::ReadGlobals(HWND progressWindow)
{
    const CTaskingOutImage &image = GetImage();
    const DWORD total = image.GetNameCount();
    PostProgressStart(progressWindow, total);
    PostProgressTotal(progressWindow, total);
    // An analysed database or a missing image still reports full progress and succeeds.
    if (m_bAnalyzed || !HasImage()) {
        PostProgressPosition(progressWindow, total);
        return 1;
    }
    // Counted here rather than asked of the tables for every row, which counts them.
    m_nModulRows = m_moduls.GetRecordCount();
    m_nFunctionRows = m_functions.GetRecordCount();
    // RegisterSourceFile counts the rows when it adds the first new file.
    m_nSourceFileRows = -1;
    m_nModul = 0;
    m_nModulRecord = 0;
    m_fileIndexes.clear();
    m_nCurrentFile = 0;
    m_nMarkedFile = 0;
    m_markedFiles.clear();
    m_sectionFileRows.clear();
    m_modulSectionRows.clear();
    m_modulSectionAllowed.clear();
    m_pFunction.reset();
    m_scopes.clear();
    m_nDepth = 0;
    for (DWORD i = 0; i < total; ++i) {
        const TaskingNameRecord record = image.GetNameRecord(i);
        // Each record is made current before dispatch, because GetString and DefineSourceFile read
        // the current record's text.
        SetCurrentRecord(i);
        try {
            Dispatch(i, record);
            WriteAssemblerSymbol(record, m_nModul, TRUE);
        } catch (CQelIndexRangeException *e) {
            SetNotice("Name record %u is not written: number %#x of module %d is beyond what the database can number",
                      i, static_cast<unsigned>(e->m_nNumber), static_cast<int>(e->m_nModul));
            e->Delete();
        }
        PostProgressPosition(progressWindow, i + 1);
    }
    // A function still open at the end is closed at its own start, so its Length is 0.
    if (m_pFunction)
        EndFunction(m_pFunction->address);
    WriteRegisterMap();
    MarkAnalyzed();
    PostProgressPosition(progressWindow, total);
    return 1;
}

void CTaskingOutGlobals::Dispatch(DWORD index, const TaskingNameRecord &record)
{
    switch (record.Kind()) {
    case TASKING_LINE:
        MarkSourceLines();
        if (m_nCurrentFile == 0)
            SetNotice("Line record %u comes without a current source file", index);
        break;
    case TASKING_MODULE:
        if (record.Descriptor == 0)
            BeginModule(index);
        break;
    case TASKING_FUNCTION_ATTRIBUTES:
        if (m_pFunction) {
            // With bit 2 set the scope is the module index, else its negation. The call type takes
            // the first set bit of 4, 3 and 5: descriptor 0x18 gives 4, 0x28 gives 3, 0x20 gives
            // 1.
            m_pFunction->scope = (record.Descriptor & 0x04) != 0 ? m_nModul : -m_nModul;
            m_pFunction->callType = (record.Descriptor & 0x10)   ? 4
                                    : (record.Descriptor & 0x08) ? 3
                                    : (record.Descriptor & 0x20) ? 1
                                                                 : 0;
        }
        MarkSourceLines();
        break;
    case TASKING_BLOCK_BEGIN:
        // Only the first kTaskingScopeDepth blocks get a place in m_scopes, but m_nDepth counts
        // every one, so the ends stay paired with their begins.
        if (m_nDepth++ < kTaskingScopeDepth)
            m_scopes.push_back(index);
        else
            SetNotice("Block record %u is nested deeper than %zu blocks", index, kTaskingScopeDepth);
        MarkSourceLines();
        break;
    case TASKING_BLOCK_END:
        // Pops only for an end whose block was pushed: at depth 257 the end lowers the depth to
        // 256 and leaves m_scopes alone; a stray end at depth 0 does nothing.
        if (m_nDepth > 0 && m_nDepth-- <= kTaskingScopeDepth)
            m_scopes.pop_back();
        MarkSourceLines();
        break;
    case TASKING_FUNCTION_END:
        EndFunction(record.Value);
        break;
    case TASKING_GLOBAL:
        WriteVariable(index, record, TRUE);
        break;
    case TASKING_SOURCE_FILE:
        DefineSourceFile(record);
        break;
    case TASKING_STATIC:
        WriteVariable(index, record, FALSE);
        break;
    case TASKING_FUNCTION_BEGIN:
        BeginFunction(index, record);
        break;
    case TASKING_CURRENT_FILE:
        SelectSourceFile(record.Descriptor);
        break;
    case TASKING_SECTION_BEGIN:
        RelateSection(record.Extra, TRUE);
        break;
    case TASKING_SECTION_END:
        RelateSection(record.Extra, FALSE);
        break;
    default:
        break;
    }
}

void CTaskingOutGlobals::BeginModule(DWORD index)
{
    // A pending function ends at its own address (Length 0) as the new module begins.
    if (m_pFunction)
        EndFunction(m_pFunction->address);
    // Module rows are numbered on from the count taken at the start of the walk.
    const LONG modul = ++m_nModulRows;
    m_moduls.AddNew();
    m_moduls.m_ModulIndex = modul;
    m_moduls.m_Name = GetImage().GetText(index);
    // The byte position of the record in the name table, kTaskingNameRecordSize bytes per record.
    m_moduls.m_Offset = static_cast<LONG>(kTaskingNameRecordSize * index);
    m_moduls.m_Analyzed = FALSE;
    m_moduls.Update();
    m_nModul = modul;
    m_nModulRecord = index;
    // File numbers, the current file and open blocks belong to one module and start afresh.
    m_fileIndexes.clear();
    m_nCurrentFile = 0;
    m_nMarkedFile = 0;
    m_scopes.clear();
    m_nDepth = 0;
}

void CTaskingOutGlobals::BeginFunction(DWORD index, const TaskingNameRecord &record)
{
    // A function that never ended ends where the next one begins.
    if (m_pFunction)
        EndFunction(record.Value);
    std::unique_ptr<PendingFunction> function(new PendingFunction);
    function->name = GetString();
    function->address = record.Value;
    function->section = record.Extra;
    // The descriptor's type number becomes a packed index within the current module.
    function->returnType = PackIndexChecked(m_nModul, record.Descriptor, FALSE);
    function->scope = m_nModul;
    function->record = index;
    function->index = m_nFunctionRows + 1;
    m_pFunction = std::move(function);
    // Blocks open before the function begins belong to no function and are dropped.
    m_scopes.clear();
    m_nDepth = 0;
}

void CTaskingOutGlobals::EndFunction(DWORD end)
{
    if (!m_pFunction)
        return;
    const PendingFunction &function = *m_pFunction;
    m_functions.AddNew();
    m_functions.m_FunctionIndex = function.index;
    if (function.name.IsEmpty())
        m_functions.m_Name.Format("_unnamed_function_%d_", static_cast<int>(function.index));
    else
        m_functions.m_Name = function.name;
    EncodeNameString(m_functions.m_Name, m_functions.m_NameString);
    m_functions.m_AddressMode = SYAM_ABSOLUTE;
    m_functions.m_AddressValue = static_cast<LONG>(function.address);
    // An end at or before the start gives Length 0 rather than a wrapped difference.
    m_functions.m_Length = end > function.address ? static_cast<LONG>(end - function.address) : 0;
    m_functions.m_SectionIndex = function.section;
    m_functions.m_ReturnType = function.returnType;
    m_functions.m_Scope = function.scope;
    m_functions.m_CallType = function.callType;
    m_functions.Update();
    ++m_nFunctionRows;
    m_pFunction.reset();
    m_scopes.clear();
    m_nDepth = 0;
}

void CTaskingOutGlobals::MarkSourceLines()
{
    // Nothing to do without a current file, or when it is the file marked last, which covers runs
    // of line records in one file.
    if (m_nCurrentFile == 0 || m_nCurrentFile == m_nMarkedFile)
        return;
    // A module's lines go back and forth between its files (a header's and its own).
    if (!m_markedFiles.insert(m_nCurrentFile).second) {
        m_nMarkedFile = m_nCurrentFile;
        return;
    }
    // The set lets each file be sought and edited at most once per pass. Type 1000 marks it as
    // having lines; a file without a row is only remembered.
    if (SeekKey(m_markedSourceFiles, IDS_DB_SOURCEFILEINDEXKEY, CdbVariant(m_nCurrentFile))) {
        m_markedSourceFiles.Edit();
        m_markedSourceFiles.m_Type = 1000;
        m_markedSourceFiles.Update();
    }
    m_nMarkedFile = m_nCurrentFile;
}

LONG CTaskingOutGlobals::RegisterSourceFile(LPCSTR path)
{
    // A path already in SourceFiles, from this or an earlier pass, returns its existing index.
    if (SeekKey(m_sourceFiles, IDS_DB_ENTRYINFILEKEY, CdbVariant(path)))
        return m_sourceFiles.m_SourceFileIndex;
    // The count is read once per walk, or again after ForgetSourceFileCount, and then kept up
    // here.
    if (m_nSourceFileRows < 0)
        m_nSourceFileRows = m_sourceFiles.GetRecordCount();
    const LONG index = m_nSourceFileRows + 1;
    m_sourceFiles.AddNew();
    m_sourceFiles.m_SourceFileIndex = index;
    m_sourceFiles.m_Type = 0;
    m_sourceFiles.m_EntryInFile = path;
    m_sourceFiles.m_Name = ExtractFileName(path);
    m_sourceFiles.m_Analyzed = FALSE;
    m_sourceFiles.Update();
    m_nSourceFileRows = index;
    return index;
}

void CTaskingOutGlobals::DefineSourceFile(const TaskingNameRecord &record)
{
    // The path is the text of the current record, which ReadGlobals set before dispatch.
    const CString path = GetImage().GetText(GetCurrentRecord());
    if (path.IsEmpty()) {
        SetNotice("Source file record %u names no file", GetCurrentRecord());
        return;
    }
    const LONG file = RegisterSourceFile(path);
    // A file number defined again in the module replaces the earlier mapping.
    m_fileIndexes[record.Descriptor] = file;
    // Outside a module the file is registered but related to no module.
    if (m_nModul == 0)
        return;
    const CdbVariant modulKey(m_nModul), fileKey(file);
    if (!SeekKey(m_modulSourceFiles, IDS_DB_MODULSOURCEFILEKEY, modulKey, &fileKey)) {
        m_modulSourceFiles.AddNew();
        m_modulSourceFiles.m_ModulIndex = m_nModul;
        m_modulSourceFiles.m_SourceFileIndex = file;
        m_modulSourceFiles.Update();
    }
}

void CTaskingOutGlobals::SelectSourceFile(WORD number)
{
    auto known = m_fileIndexes.find(number);
    // An unknown number leaves no current file, so line marking and section-file relations pause
    // until a known file is selected.
    m_nCurrentFile = known != m_fileIndexes.end() ? known->second : 0;
    if (m_nCurrentFile == 0)
        SetNotice("Record %u selects source file %u, which the module has not named", GetCurrentRecord(), number);
}

void CTaskingOutGlobals::RelateSection(WORD section, BOOL withModule)
{
    const CdbVariant sectionKey(static_cast<LONG>(section));
    // Each pair of section and file is sought at most once per pass.
    if (m_nCurrentFile != 0 && m_sectionFileRows.emplace(section, m_nCurrentFile).second) {
        const CdbVariant fileKey(m_nCurrentFile);
        if (!SeekKey(m_sectionSourceFiles, IDS_DB_SECTIONSOURCEFILEKEY, sectionKey, &fileKey)) {
            m_sectionSourceFiles.AddNew();
            m_sectionSourceFiles.m_SectionIndex = section;
            m_sectionSourceFiles.m_SourceFileIndex = m_nCurrentFile;
            m_sectionSourceFiles.Update();
        }
    }
    // The interrupt vectors belong to no module, though every module adds to them.
    if (!withModule || m_nModul == 0)
        return;
    // Whether a section may be related to modules is decided once per section: it needs a Sections
    // row and a name other than "?INTVECT".
    auto allowed = m_modulSectionAllowed.find(section);
    if (allowed == m_modulSectionAllowed.end())
        allowed = m_modulSectionAllowed
                      .emplace(section, SeekKey(m_sections, IDS_DB_SECTIONINDEXKEY, sectionKey) &&
                                            m_sections.m_Name != "?INTVECT")
                      .first;
    // Only 0x5C records get this far, and each pair of module and section is written at most once.
    if (!allowed->second || !m_modulSectionRows.emplace(m_nModul, section).second)
        return;
    const CdbVariant modulKey(m_nModul);
    if (!SeekKey(m_modulSections, IDS_DB_MODULSECTIONKEY, modulKey, &sectionKey)) {
        m_modulSections.AddNew();
        m_modulSections.m_ModulIndex = m_nModul;
        m_modulSections.m_SectionIndex = section;
        m_modulSections.Update();
    }
}

void CTaskingOutGlobals::WriteVariable(DWORD index, const TaskingNameRecord &record, BOOL global)
{
    SymbolRecordTag row;
    row.Modul = m_nModul;
    row.Name = GetString();
    if (row.Name.IsEmpty()) {
        SetNotice("Variable record %u has no name", index);
        return;
    }
    row.ScopeIndex = m_nModul;
    // Data holds the type number, the address triple in slots 1 to 3, the current file, and the
    // pending function's index or 0.
    row.Data[0] = record.Descriptor;
    TaskingVariableAddress(record.Value, row.Data + 1);
    row.Data[4] = m_nCurrentFile;
    row.Data[5] = m_pFunction ? m_pFunction->index : 0;
    if (global) {
        WriteGlobalSymbol(row, m_symbols, FALSE);
    } else if (m_pFunction) {
        // The scope is the innermost open block, or the function itself, numbered as the
        // module pass numbers them: by its record's place in the module.
        const DWORD scope = m_scopes.empty() ? m_pFunction->record : m_scopes.back();
        // With the module record at 100 and a block opened at record 130, the place is 30.
        row.ScopeIndex = PackIndexChecked(m_nModul, static_cast<LONG>(scope - m_nModulRecord), FALSE);
        WriteLocalStaticSymbol(row, m_symbols, FALSE);
    } else {
        // Outside a function a static belongs to the whole module.
        WriteModulStaticSymbol(row, m_symbols, FALSE);
    }
}

void CTaskingOutGlobals::WriteAssemblerSymbol(const TaskingNameRecord &record, LONG modul, BOOL global)
{
    // Bits 6-7 must be 11 in the globals pass and 10 in the module pass; any other record writes
    // nothing here.
    if (record.Scope() != (global ? 0xC0u : 0x80u))
        return;
    LONG code = 0;
    BOOL label = FALSE;
    switch (record.Class()) {
    case 12: code = 14; break; // byte
    case 16: code = 15; break; // word
    case 20: code = 13; break; // bit
    case 24: code = 17; break; // bitword
    case 28: code = 2; label = TRUE; break;
    case 32: code = 1; label = TRUE; break;
    case 36: code = 3; label = TRUE; break;
    default: return;
    }
    SymbolRecordTag row;
    row.Modul = modul;
    row.Name = GetString();
    if (row.Name.IsEmpty())
        return;
    row.ScopeIndex = -1;
    row.Data[0] = code;
    // Only the bit class gets the bit-address triple; the other classes and the labels take the
    // value as an absolute address.
    if (code == 13 && !label) {
        TaskingVariableAddress(record.Value, row.Data + 1);
    } else {
        row.Data[1] = SYAM_ABSOLUTE;
        row.Data[2] = static_cast<LONG>(record.Value);
        row.Data[3] = 0;
    }
    if (label)
        (global ? WriteGlobalLabelSymbol : WriteStaticLabelSymbol)(row, m_symbols);
    else
        (global ? WriteGlobalAsmSymbol : WriteStaticAsmSymbol)(row, m_symbols);
}

void CTaskingOutGlobals::WriteRegisterMap()
{
    // A recordset of its own, opened and closed within this call.
    CDBRegisterMap registers(m_database.GetDatabase());
    registers.Open();
    for (LONG number = 0; number < kRegisterCount; ++number) {
        registers.AddNew();
        // Number 20 gives "RL4", and 27 gives "RH3".
        if (number < 16)
            registers.m_Name.Format("R%d", static_cast<int>(number));
        else if (number < 24)
            registers.m_Name.Format("RL%d", static_cast<int>(number - 16));
        else
            registers.m_Name.Format("RH%d", static_cast<int>(number - 24));
        registers.m_Number = number;
        registers.Update();
    }
    registers.Close();
}

void CTaskingOutGlobals::MarkAnalyzed()
{
    // Set last, so a walk that stops early leaves the Program row unanalysed for the next load.
    m_program.MoveFirst();
    m_program.Edit();
    m_program.m_Analyzed = TRUE;
    m_program.Update();
}
