/*
 * Builds the program-wide part of the symbol database in one pass over the EOMF records, and on
 * later loads only reopens it. Open finds or creates the single program row, and its analyzed flag
 * decides the rest. ReadGlobals writes the base types before the section walk of CEOMFSections,
 * and writes the register map and the analyzed mark only after that walk returns 1. AddSection and
 * ProcessRecord write only while the program is unanalyzed. Per-module state (module, source file,
 * section, C flag, default call type, procedure depth) is shared with CEOMFFile's module pass, and
 * functions are buffered in m_functionList until their module ends.
 */
#include "eomfglobals.h"

#include <nameencoding.h>
#include <packedindex.h>
#include <sectionwriter.h>
#include <stringtext.h>
#include <symbolwriters.h>
#include <symdbstrings.h>
#include <typewriters.h>

#include "progfilepaths.h"
#include "progfilestrings.h"
#include "symbolcodes.h"

// Every recordset is bound to the same database handle. m_database is kept for the temporary
// recordset of WriteRegisterMap.
CEOMFGlobals::CEOMFGlobals(CQelDatabase &database, DWORD programId, IUnknown *host)
    : CEOMFSections(programId, host), m_moduls(database.GetDatabase()), m_symbols(database.GetDatabase()),
      m_sourceFiles(database.GetDatabase()), m_types(database.GetDatabase()), m_database(database),
      m_program(database.GetDatabase()), m_functions(database.GetDatabase()),
      m_modulSourceFiles(database.GetDatabase()), m_modulSections(database.GetDatabase()),
      m_sectionSourceFiles(database.GetDatabase()), m_sectionRows(database.GetDatabase())
{
}

CEOMFGlobals::~CEOMFGlobals() = default;

// second is optional and used for two-part keys, such as module plus section.
BOOL CEOMFGlobals::SeekKey(CQelRecordset &rs, UINT key, const CdbVariant &first, const CdbVariant *second)
{
    return m_seek.Seek(rs, key, first, second);
}

// Returns TRUE with m_bAnalyzed taken from the existing program row, or after inserting a fresh
// unanalyzed row with index 1 when the table is empty.
BOOL CEOMFGlobals::Open(LPCSTR path, LPCSTR dumpTarget)
{
    if (!CEOMFSections::Open(path, dumpTarget))
        return FALSE;
    m_program.Open();
    if (!m_program.IsEOF()) {
        m_bAnalyzed = m_program.m_Analyzed;
        return TRUE;
    }
    // The database finds its program again by the full path and the modification time
    // that CFile gives.
    CFileStatus status;
    const BOOL known = CFile::GetStatus(path, status);
    m_program.AddNew();
    m_program.m_ProgramIndex = 1;
    // When GetStatus fails, the name falls back to the view's file path and the time stays a
    // default COleDateTime.
    m_program.m_Name = known ? CString(status.m_szFullName) : GetFilePath();
    m_program.m_Type = 0;
    m_program.m_ModifiedTime = known ? COleDateTime(status.m_mtime) : COleDateTime();
    m_program.m_Source = GetFilePath();
    m_program.m_EntryPoint = LoadStringText(IDS_EOMF_ENTRY_POINT);
    m_program.m_MainFunction = LoadStringText(IDS_MAIN_FUNCTION);
    m_program.m_AlternateEntryPoint.Empty();
    m_program.m_AlternateMainFunction.Empty();
    m_program.m_Analyzed = FALSE;
    m_program.Update();
    m_program.MoveFirst();
    m_bAnalyzed = FALSE;
    return TRUE;
}

int CEOMFGlobals::ReadSections(HWND progressWindow)
{
    // Progress starts and ends on the view size, whichever branch runs. An analyzed program only
    // re-reads its sections; otherwise the full global pass runs.
    const DWORD size = static_cast<DWORD>(GetViewSize());
    PostProgressStart(progressWindow, size);
    int result;
    if (m_bAnalyzed) {
        result = CEOMFSections::ReadSections(progressWindow);
        // Rows that a module pass adds to a type take numbers above those stored.
        for (m_types.Open(); !m_types.IsEOF(); m_types.MoveNext()) {
            const LONG number = m_types.m_TypeIndex;
            // E.g. stored type indices 0x20000 to 0x20005 raise the next number to 0x20006.
            // Indices at or above kMaxPackedNumber are not counted.
            if (number >= m_nNextTypeNumber && number < kMaxPackedNumber)
                m_nNextTypeNumber = number + 1;
        }
    } else {
        result = ReadGlobals(progressWindow);
    }
    PostProgressPosition(progressWindow, size);
    return result;
}

int CEOMFGlobals::ReadGlobals(HWND progressWindow)
{
    // Once the program is analyzed its global rows exist, so nothing is written twice.
    if (m_bAnalyzed)
        return 1;
    WriteBaseTypes();
    // Types added during the pass are numbered from 0x20000 on, above the base type codes written
    // just before.
    m_nNextTypeNumber = 0x20000;
    const int result = CEOMFSections::ReadSections(progressWindow);
    // A failed walk leaves the register map unwritten and the program unmarked.
    if (result != 1)
        return result;
    WriteRegisterMap();
    MarkAnalyzed();
    return 1;
}

int CEOMFGlobals::AddSection(int index, SectionTag *section)
{
    // Section rows are written only during the first analysis; on later loads the stored rows stay
    // as they are.
    if (!m_bAnalyzed)
        WriteSectionRecord(index, *section, m_sectionRows);
    return 1;
}

int CEOMFGlobals::ProcessRecord(const EomfRecord &record, HWND)
{
    // Once analyzed, records are ignored here; CEOMFFile reads module detail on its own.
    if (m_bAnalyzed)
        return 1;
    switch (record.Type) {
    case EOMF_THEADR:
        BeginModule(record);
        break;
    case EOMF_COMMENT: {
        EomfComment comment;
        // Comments are handled as in the module pass, except that here the source file is also
        // linked to the current module.
        if (ReadEomfComment(record, &comment) && comment.Class == 0x4B)
            EnterSourceFile(comment.Text, TRUE);
        else
            ReadTranslator(record);
        break;
    }
    case EOMF_MODEND:
        // The module's buffered functions are written and the per-module tables dropped.
        // BeginModule flushes too, so functions are still written when the next THEADR comes
        // first.
        FlushFunctions();
        m_functionList.clear();
        m_lineSections.clear();
        break;
    case EOMF_LINNUM:
        WriteLines(record);
        break;
    case EOMF_PEDATA: {
        EomfData data;
        if (ReadEomfData(record, &data))
            RelateRange(data.Address, data.Length);
        break;
    }
    case EOMF_BLKDEF:
        AddProcedure(record);
        break;
    case EOMF_BLKEND:
        // The depth counts the open blocks of the current procedure, and the procedure is left
        // when it returns to 0. A BLKEND at depth 0 changes nothing.
        if (m_nDepth > 0 && --m_nDepth == 0)
            m_bInProcedure = FALSE;
        break;
    case EOMF_PUBDEF:
    case EOMF_GLBDEF:
        WriteGlobals(record);
        break;
    case EOMF_LOCSYM:
    case EOMF_DEBSYM:
        // Local symbol records are read here only for C modules; assembler locals are left to the
        // module pass.
        if (m_bCModule)
            WriteStatics(record);
        break;
    case EOMF_MODINF:
        ReadMemoryModel(record);
        break;
    default:
        break;
    }
    return 1;
}

void CEOMFGlobals::BeginModule(const EomfRecord &record)
{
    // Flushing first writes the previous module's functions when that module had no MODEND.
    // m_lineSections gets one zero flag per section, which WriteLines sets.
    FlushFunctions();
    m_functionList.clear();
    m_lineSections.assign(GetSectionCount(), 0);
    m_nModul = GetModuleCount();
    m_moduls.AddNew();
    m_moduls.m_ModulIndex = m_nModul;
    m_moduls.m_Name = GetModuleName();
    m_moduls.m_Analyzed = FALSE;
    // The end of the THEADR is stored as the module's offset, where CEOMFFile::ReadModules starts
    // its walk.
    m_moduls.m_Offset = static_cast<LONG>(record.End());
    m_moduls.Update();
    // These defaults hold until the module's translator comment and MODINF record change them.
    m_bCModule = FALSE;
    m_nDefaultCall = 2;
    m_nDepth = 0;
    m_nProcedureBlock = 0;
    m_nProcedureIndex = 0;
    m_bInProcedure = FALSE;
    m_nSourceFile = 0;
    m_nLinedSourceFile = 0;
    m_nSection = -1;
}

void CEOMFGlobals::ReadTranslator(const EomfRecord &record)
{
    EomfComment comment;
    // A class 0 comment whose text contains C166 marks the module as C. The flag is only cleared
    // when the next module starts.
    if (ReadEomfComment(record, &comment) && comment.Class == 0 && comment.Text.Find("C166") >= 0)
        m_bCModule = TRUE;
}

void CEOMFGlobals::ReadMemoryModel(const EomfRecord &record)
{
    CDataCursor body = record.Body();
    const BYTE flags = body.ReadU8();
    if (!body)
        return;
    // The model is bits 2-4 of the first body byte, e.g. 0x14 gives (0x14 >> 2) & 7 = 5, LARGE, so
    // call type 2. Value 0 keeps the current default, and an empty body changes nothing.
    switch ((flags >> 2) & 7) {
    case 1: // TINY
    case 2: // SMALL
    case 3: // COMPACT
    case 6: // HCOMPACT
        m_nDefaultCall = 1;
        break;
    case 4: // MEDIUM
    case 5: // LARGE
    case 7: // HLARGE
        m_nDefaultCall = 2;
        break;
    default:
        break;
    }
}

CString CEOMFGlobals::FindDependencyPath(const CString &text)
{
    // Scans from offset 0 up to the first LHEADR for DEPLST records. It returns the full path of
    // the first kind 1 entry whose file name matches text case-insensitively; with no match, text
    // itself is returned.
    CEomfCursor cursor = MakeCursor();
    EomfRecord record;
    for (CEomfCursor::Result r = cursor.First(0, &record); r == CEomfCursor::RECORD && record.Type != EOMF_LHEADR;
         r = cursor.Next(&record)) {
        if (record.Type != EOMF_DEPLST)
            continue;
        CDataCursor body = record.Body();
        while (body && !body.AtEnd()) {
            const BYTE kind = body.ReadU8();
            // Entries of kind 0xFF hold only a long name, which is read and dropped.
            if (kind == 0xFF) {
                ReadEomfLongName(body);
                continue;
            }
            // Other entries have five bytes before their name. A read past the body leaves the
            // cursor false, which ends the loop.
            body.Skip(5);
            const CString path = ReadEomfName(body);
            if (body && kind == 1 && ExtractFileName(path).CompareNoCase(text) == 0)
                return path;
        }
    }
    return text;
}

void CEOMFGlobals::EnterSourceFile(const CString &text, BOOL relate)
{
    const CString path = FindDependencyPath(text);
    if (path.IsEmpty())
        return;
    // A known path reuses its source file index. A new path gets the record count plus one, e.g. 3
    // stored files give index 4.
    if (!SeekKey(m_sourceFiles, IDS_DB_ENTRYINFILEKEY, CdbVariant(static_cast<LPCSTR>(path)))) {
        const LONG index = m_sourceFiles.GetRecordCount() + 1;
        m_sourceFiles.AddNew();
        m_sourceFiles.m_SourceFileIndex = index;
        m_sourceFiles.m_Type = 0;
        m_sourceFiles.m_EntryInFile = path;
        m_sourceFiles.m_Name = ExtractFileName(path);
        m_sourceFiles.m_Analyzed = FALSE;
        m_sourceFiles.Update();
        m_nSourceFile = index;
    } else {
        m_nSourceFile = m_sourceFiles.m_SourceFileIndex;
    }
    // Only the global pass links the file to the module, once per pair, and only after a module
    // with a positive index has started.
    if (relate && m_nModul > 0) {
        const CdbVariant modulKey(m_nModul), fileKey(m_nSourceFile);
        if (!SeekKey(m_modulSourceFiles, IDS_DB_MODULSOURCEFILEKEY, modulKey, &fileKey)) {
            m_modulSourceFiles.AddNew();
            m_modulSourceFiles.m_ModulIndex = m_nModul;
            m_modulSourceFiles.m_SourceFileIndex = m_nSourceFile;
            m_modulSourceFiles.Update();
        }
    }
    // Resetting the section makes the next RelateRange link its section with this file.
    m_nSection = -1;
}

int CEOMFGlobals::RelateRange(DWORD address, DWORD length)
{
    // Returns the section that contains the range, or a negative value. Link rows are written only
    // when the section differs from the last one, so ranges that follow in the same section cost
    // no seeks. They are also written only inside a module and only before the program is
    // analyzed.
    const int section = FindSection(SYAM_ABSOLUTE, address, length);
    if (section < 0 || section == m_nSection)
        return section;
    m_nSection = section;
    if (m_nModul <= 0 || IsAnalyzed())
        return section;
    const CdbVariant modulKey(m_nModul), sectionKey(section), fileKey(m_nSourceFile);
    if (!SeekKey(m_modulSections, IDS_DB_MODULSECTIONKEY, modulKey, &sectionKey)) {
        m_modulSections.AddNew();
        m_modulSections.m_ModulIndex = m_nModul;
        m_modulSections.m_SectionIndex = section;
        m_modulSections.Update();
    }
    // The section-to-file link needs a current source file.
    if (m_nSourceFile > 0 && !SeekKey(m_sectionSourceFiles, IDS_DB_SECTIONSOURCEFILEKEY, sectionKey, &fileKey)) {
        m_sectionSourceFiles.AddNew();
        m_sectionSourceFiles.m_SectionIndex = section;
        m_sectionSourceFiles.m_SourceFileIndex = m_nSourceFile;
        m_sectionSourceFiles.Update();
    }
    return section;
}

void CEOMFGlobals::WriteLines(const EomfRecord &record)
{
    EomfLines lines;
    if (!ReadEomfLines(record, &lines) || lines.Lines.empty())
        return;
    // The first line's address picks the section for the whole record, as in the module pass.
    const int section = RelateRange(lines.Base + lines.Lines.front().Offset, 0);
    if (section < 0)
        return;
    // m_lineSections grows when the section lies past the count taken at BeginModule.
    // FlushFunctions writes only functions in flagged sections.
    if (m_lineSections.size() <= static_cast<size_t>(section))
        m_lineSections.resize(section + 1, 0);
    m_lineSections[section] = 1;
    // A source file with line records is set to Type 1000 once. m_nLinedSourceFile keeps the last
    // file set, so repeated records need no seek.
    if (m_nSourceFile > 0 && m_nSourceFile != m_nLinedSourceFile) {
        m_nLinedSourceFile = m_nSourceFile;
        const CdbVariant key(static_cast<LONG>(m_nSourceFile));
        if (SeekKey(m_sourceFiles, IDS_DB_SOURCEFILEINDEXKEY, key) && m_sourceFiles.m_Type != 1000) {
            m_sourceFiles.Edit();
            m_sourceFiles.m_Type = 1000;
            m_sourceFiles.Update();
        }
    }
}

void CEOMFGlobals::AddProcedure(const EomfRecord &record)
{
    EomfBlock block;
    if (!ReadEomfBlock(record, &block))
        return;
    // Blocks that are not named procedures only deepen the current procedure.
    if (!block.IsProcedure() || block.Name.IsEmpty()) {
        ++m_nDepth;
        return;
    }
    const DWORD address = block.Base + block.Offset;
    // The return type defaults to 0x4A, the void base type, and the call type to the module
    // default. A type of 128 or above that reads as a function gives the return type, and, when
    // its attribute is 1 or 2, the call type. Codes 0x41 to 0x49 are base types and are used
    // directly.
    LONG returnType = 0x4A;
    LONG callType = m_nDefaultCall;
    EomfTypeDescriptor type;
    if (block.Type >= 128 && ReadType(block.Type, &type) && type.Kind == EOMF_TYPE_FUNCTION) {
        returnType = type.Type;
        WriteTypeOnDemand(type.Type);
        if (type.Attribute == 1 || type.Attribute == 2)
            callType = type.Attribute;
    } else if (block.Type >= 0x41 && block.Type <= 0x49) {
        returnType = block.Type;
    }
    const LONG number = GetProcedureCount();
    BOOL found = FALSE;
    // An entry already listed at this address and name, such as one from AddLabelFunction, takes
    // the procedure's number and length instead of adding a second entry.
    for (Function &function : m_functionList) {
        if (function.Address == address && function.Name.CompareNoCase(block.Name) == 0) {
            function.Length = block.Length;
            function.Number = number;
            found = TRUE;
            break;
        }
    }
    if (!found)
        m_functionList.push_back({number, block.Name, address, block.Length, returnType, -m_nModul, callType});
    // A new procedure starts at depth 1. Its block counter is kept so that WriteStatics can fold
    // the body block onto it.
    m_nDepth = 1;
    m_nProcedureBlock = GetBlockCounter();
    m_nProcedureIndex = number;
    m_bInProcedure = TRUE;
}

void CEOMFGlobals::AddLabelFunction(const CString &name, DWORD address, LONG scope)
{
    // Labels add entries with number -1, which FlushFunctions skips unless a procedure block gives
    // them a number. For an existing entry only the scope changes.
    for (Function &function : m_functionList) {
        if (function.Address == address && function.Name.CompareNoCase(name) == 0) {
            function.Scope = scope;
            return;
        }
    }
    m_functionList.push_back({-1, name, address, 0, 0x4A, scope, m_nDefaultCall});
}

void CEOMFGlobals::FlushFunctions()
{
    for (const Function &function : m_functionList) {
        if (function.Number == -1)
            continue;
        const int section = RelateRange(function.Address, function.Length);
        // Functions without a number, outside every section, or in a section with no line records
        // are dropped.
        if (section < 0 || static_cast<size_t>(section) >= m_lineSections.size() || !m_lineSections[section])
            continue;
        m_functions.AddNew();
        m_functions.m_FunctionIndex = function.Number;
        m_functions.m_Name = function.Name;
        EncodeNameString(function.Name, m_functions.m_NameString);
        m_functions.m_AddressMode = SYAM_ABSOLUTE;
        m_functions.m_AddressValue = static_cast<LONG>(function.Address);
        m_functions.m_Length = static_cast<LONG>(function.Length);
        // The return type is packed with module 0, where WriteBaseTypes writes the base types.
        m_functions.m_ReturnType = PackIndexChecked(0, function.ReturnType, TRUE);
        m_functions.m_Scope = function.Scope;
        m_functions.m_CallType = function.CallType;
        m_functions.m_SectionIndex = section;
        m_functions.Update();
    }
    m_functionList.clear();
}

namespace {

// The data type of an assembler variable.
LONG AsmDataType(WORD type)
{
    return type == 0x43 ? 14 : type == 0x4C ? 17 : 15;
}

} // namespace

LONG CEOMFGlobals::LabelCallType(DWORD type) const
{
    // 0x4D and 0x4E give call types 1 and 2; any other type takes the module default.
    return type == 0x4D ? 1 : type == 0x4E ? 2 : m_nDefaultCall;
}

void CEOMFGlobals::WriteGlobals(const EomfRecord &record)
{
    EomfSymbols symbols;
    if (!ReadEomfSymbols(record, &symbols))
        return;
    for (const EomfSymbol &symbol : symbols.Entries) {
        // Flagged values are negated modulo 2^32 before the base is added, as in the module pass.
        const DWORD value = symbol.IsFlagged() ? DWORD(0) - symbol.Value : symbol.Value;
        SymbolRecordTag row;
        row.Modul = m_nModul;
        row.Name = symbol.Name;
        row.ScopeIndex = m_nModul;
        row.Data[1] = SYAM_ABSOLUTE;
        row.Data[2] = static_cast<LONG>(symbols.Base + value);
        row.Data[3] = 0;
        switch (symbol.Kind()) {
        case EOMF_SYMBOL_BIT:
            // Flagged bits are skipped here. Unflagged ones become absolute bits at base plus
            // value, typed 0x41 in C modules and 13 in assembler ones.
            if (symbol.IsFlagged())
                break;
            row.Data[1] = static_cast<LONG>(SYAM_ABSOLUTE_BIT);
            row.Data[3] = symbol.BitNumber();
            row.Data[0] = m_bCModule ? 0x41 : 13;
            if (m_bCModule)
                WriteGlobalSymbol(row, m_symbols, TRUE);
            else
                WriteGlobalAsmSymbol(row, m_symbols);
            break;
        case EOMF_SYMBOL_VARIABLE:
            if (m_bCModule) {
                WriteTypeOnDemand(symbol.Type);
                row.Data[0] = symbol.Type;
                WriteGlobalSymbol(row, m_symbols, TRUE);
            } else {
                row.Data[0] = AsmDataType(symbol.Type);
                WriteGlobalAsmSymbol(row, m_symbols);
            }
            break;
        case EOMF_SYMBOL_LABEL:
            // Labels of C modules also become function entries with scope -m_nModul, so that a
            // matching procedure block can later give them a number.
            if (m_bCModule)
                AddLabelFunction(symbol.Name, symbols.Base + value, -m_nModul);
            row.Data[0] = LabelCallType(symbol.Type);
            WriteGlobalLabelSymbol(row, m_symbols);
            break;
        default:
            break;
        }
    }
}

void CEOMFGlobals::WriteStatics(const EomfRecord &record)
{
    EomfSymbols symbols;
    if (!ReadEomfSymbols(record, &symbols))
        return;
    // The scope is the record's block, or else the current block counter. The body block right
    // after a procedure block is folded onto it, as in CEOMFFile::WriteVariable, e.g. procedure
    // block 3 turns scope 4 into 3.
    LONG scope = symbols.BlockRelative ? symbols.Block : GetBlockCounter();
    if (m_bInProcedure && scope == m_nProcedureBlock + 1)
        scope = m_nProcedureBlock;
    for (const EomfSymbol &symbol : symbols.Entries) {
        const DWORD value = symbol.IsFlagged() ? DWORD(0) - symbol.Value : symbol.Value;
        SymbolRecordTag row;
        row.Modul = m_nModul;
        row.Name = symbol.Name;
        row.ScopeIndex = m_nModul;
        switch (symbol.Kind()) {
        case EOMF_SYMBOL_BIT:
            // A register bit of a block is the module pass's.
            if (symbols.BlockRelative && symbol.IsFlagged())
                continue;
            row.Data[0] = 0x41;
            row.Data[1] = static_cast<LONG>(SYAM_ABSOLUTE_BIT);
            // Bits use the raw value plus the base, not the negated value.
            row.Data[2] = static_cast<LONG>(symbols.Base + symbol.Value);
            row.Data[3] = symbol.BitNumber();
            break;
        case EOMF_SYMBOL_VARIABLE:
            WriteTypeOnDemand(symbol.Type);
            row.Data[0] = symbol.Type;
            row.Data[1] = SYAM_ABSOLUTE;
            row.Data[2] = static_cast<LONG>(symbols.Base + value);
            row.Data[3] = -1;
            break;
        case EOMF_SYMBOL_LABEL:
            // Static labels get function entries with scope m_nModul and are written as global
            // labels; continue skips the static symbol write below.
            AddLabelFunction(symbol.Name, symbols.Base + value, m_nModul);
            row.Data[0] = LabelCallType(symbol.Type);
            row.Data[1] = SYAM_ABSOLUTE;
            row.Data[2] = static_cast<LONG>(symbols.Base + value);
            row.Data[3] = 0;
            WriteGlobalLabelSymbol(row, m_symbols);
            continue;
        default:
            // Other kinds, such as register and stack variables, are left to the module pass.
            continue;
        }
        // Data[4] carries the current source file.
        row.Data[4] = m_nSourceFile;
        // A block at module level has no function: its statics are the module's.
        if (!m_bInProcedure) {
            WriteModulStaticSymbol(row, m_symbols, TRUE);
        } else {
            // Inside a procedure the scope packs the module and the block, and Data[5] holds the
            // procedure's index.
            row.ScopeIndex = PackTypeIndex(m_nModul, scope);
            row.Data[5] = m_nProcedureIndex;
            WriteLocalStaticSymbol(row, m_symbols, TRUE);
        }
    }
}

void CEOMFGlobals::WriteBaseTypes()
{
    static const struct {
        LPCSTR name;
        LONG bits;
        LONG code;
    } baseTypes[] = {
        {"bit", 1, 0x41},   {"char", 8, 0x42},           {"unsigned char", 8, 0x43}, {"int", 16, 0x44},
        {"unsigned int", 16, 0x45}, {"long", 32, 0x46},  {"unsigned long", 32, 0x47}, {"float", 32, 0x48},
        {"double", 64, 0x49}, {"void", 0, 0x4A},
    };
    // The base types go to module 0, with their codes as type numbers. AddProcedure and the module
    // pass use 0x41 to 0x4A as these types, and FlushFunctions packs return types with module 0 to
    // match.
    for (const auto &base : baseTypes) {
        BaseTypeRecordTag record;
        record.Modul = 0;
        record.Name = base.name;
        record.Number = base.code;
        record.Bits = base.bits;
        WriteBaseTypeRecord(record, m_types, TRUE);
    }
}

void CEOMFGlobals::WriteRegisterMap()
{
    CDBRegisterMap registers(m_database.GetDatabase());
    registers.Open();
    // The 32 numbers give R0-R15 as 0-15, RL0-RL7 as 16-23 and RH0-RH7 as 24-31, the numbers that
    // PlaceRegister produces; e.g. 26 is RH2.
    for (int number = 0; number < 32; ++number) {
        registers.AddNew();
        if (number < 16)
            registers.m_Name.Format("R%d", number);
        else if (number < 24)
            registers.m_Name.Format("RL%d", number - 16);
        else
            registers.m_Name.Format("RH%d", number - 24);
        registers.m_Number = number;
        registers.Update();
    }
    registers.Close();
}

void CEOMFGlobals::MarkAnalyzed()
{
    // MoveFirst makes Edit act on the single program row. m_bAnalyzed follows the row, so
    // AddSection and ProcessRecord stop writing.
    m_program.MoveFirst();
    m_program.Edit();
    m_program.m_Analyzed = TRUE;
    m_program.Update();
    m_bAnalyzed = TRUE;
}
