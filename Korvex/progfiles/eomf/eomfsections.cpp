/*
 * Implements the section level of the EOMF reader as two passes over the records. The first pass
 * checks every checksum, refuses short data and section records, and collects the download ranges,
 * the vector-table sections and the TYPNEW offsets. It also rejects a file cut inside a module,
 * and only after all that does it download the program. The second pass rebuilds the LNAMES list,
 * the SECDEF sections and the per-module procedure counts, and dumps each record. It then hands
 * each record to ProcessRecord. AddSection and ProcessRecord are hooks for derived levels. A
 * refused AddSection throws a CUserException, which ReadSections turns into a failure.
 */
#include "eomfsections.h"

#include "dumpnames.h"
#include "eomfcheck.h"
#include "eomflayouts.h"
#include "eomfnames.h"

CEOMFSections::CEOMFSections(DWORD programId, IUnknown *host) : CQelTargetFile(programId, host)
{
    m_typeOffsets.reserve(1024);
}

CEOMFSections::~CEOMFSections() = default;

int CEOMFSections::IsFileType(HANDLE file)
{
    return CheckEomfHeader(file);
}

int CEOMFSections::AddSection(int, SectionTag *)
{
    // The base hooks accept everything, so this level by itself reads the whole file.
    return 1;
}

int CEOMFSections::ProcessRecord(const EomfRecord &, HWND)
{
    return 1;
}

int CEOMFSections::ReadSections(HWND progressWindow)
{
    // A CUserException thrown by a refused AddSection in either pass ends the passes here with a
    // result of 0.
    try {
        return RunPasses(progressWindow);
    } catch (CUserException *e) {
        e->Delete();
        SetFailure(QEL_LOAD_READER_FAILED, "The reading of the EOMF records was abandoned.");
        return 0;
    }
}

int CEOMFSections::RunPasses(HWND progressWindow)
{
    if (GetView() == nullptr) {
        SetFailure(QEL_LOAD_READER_FAILED, "The EOMF file is not open.");
        return 0;
    }
    if (!FirstPass(progressWindow))
        return 0;
    return SecondPass(progressWindow);
}

int CEOMFSections::FirstPass(HWND progressWindow)
{
    // The collections are cleared so that a repeated call starts from nothing.
    m_sections.clear();
    m_typeOffsets.clear();
    m_downloadRanges.clear();
    CEomfCursor cursor = MakeCursor();
    EomfRecord record;
    BOOL inModule = FALSE;
    BOOL sawModend = FALSE;
    CEomfCursor::Result result = cursor.First(0, &record);
    for (; result == CEomfCursor::RECORD; result = cursor.Next(&record)) {
        // The checksum is tested before the record is parsed, and the first bad one stops the
        // load.
        if (!record.HasValidChecksum()) {
            SetFailure(QEL_LOAD_READER_FAILED, "The EOMF record at offset %u has a bad checksum (%02Xh).",
                       record.Offset, record.Checksum());
            return 0;
        }
        if (!CollectRecord(record))
            return 0;
        // inModule is set between a THEADR and its MODEND. A THEADR with no MODEND before the end
        // leaves it set.
        if (record.Type == EOMF_THEADR) {
            inModule = TRUE;
        } else if (record.Type == EOMF_MODEND) {
            inModule = FALSE;
            sawModend = TRUE;
        }
    }
    // A file cut inside a module, or before the end of its first, would load in part as
    // if whole, whether the cut falls inside a record or between two; so would one cut
    // inside the header of the module after the last whole one: bytes after the last
    // module that begin a record of a known type, its length given, are that record cut
    // off. Other bytes there, too few for a record's header or of no record type, are
    // padding.
    if (!inModule && sawModend && result == CEomfCursor::TRUNCATED &&
        GetViewSize() - cursor.GetOffset() >= 3 && IsEomfRecordType(GetView()[cursor.GetOffset()])) {
        const BYTE type = GetView()[cursor.GetOffset()];
        SetFailure(QEL_LOAD_READER_FAILED,
                   "The EOMF file is truncated at offset %u: the %s record there ends beyond the file.",
                   cursor.GetOffset(), static_cast<LPCSTR>(ValueName(g_eomfRecordTypeNames, type)));
        return 0;
    }
    // A file with no MODEND at all, or one that ends inside a module, is refused. The message
    // depends on whether the walk stopped at a cut record or at the real end of the file.
    if (inModule || !sawModend) {
        if (result == CEomfCursor::TRUNCATED)
            SetFailure(QEL_LOAD_READER_FAILED,
                       "The EOMF file is truncated at offset %u: the record there ends beyond the file.",
                       cursor.GetOffset());
        else
            SetFailure(QEL_LOAD_READER_FAILED,
                       "The EOMF file is truncated at offset %u: it ends before the MODEND record of %s.",
                       cursor.GetOffset(), inModule ? "its last module" : "any module");
        return 0;
    }
    // One download for the whole program, once every record has been checked.
    return DownloadPattern(progressWindow, 2) ? 1 : 0;
}

BOOL CEOMFSections::CollectRecord(const EomfRecord &record)
{
    switch (record.Type) {
    case EOMF_PEDATA:
    case EOMF_VECTAB: {
        EomfData data;
        if (!ReadEomfData(record, &data)) {
            SetFailure(QEL_LOAD_READER_FAILED, "The %s record at offset %u is too short (L: %u).",
                       record.Type == EOMF_PEDATA ? "PEDATA" : "VECTAB", record.Offset, record.Length);
            return FALSE;
        }
        const DWORD kind = EomfSectionKind(data.SectionType);
        AddDownloadRange(CAddressValue(data.Address, 1, 0), data.Length, kind, data.Data);
        // A VECTAB also becomes a section named after its address, so address 0 gives
        // "?C_VECTOR_TABLE_0h". The index is the count before the push. SecondPass does not clear
        // m_sections, so these sections stay ahead of the SECDEF sections.
        if (record.Type == EOMF_VECTAB) {
            SectionTag section;
            section.Type = 1;
            section.AddressValue = data.Address;
            section.Length = data.Length;
            section.Name.Format("?C_VECTOR_TABLE_%Xh", data.Address);
            const int index = GetSectionCount();
            m_sections.push_back(section);
            if (!AddSection(index, &section))
                AfxThrowUserException();
        }
        return TRUE;
    }
    case EOMF_SECDEF:
    case EOMF_XSECDEF: {
        EomfSectionDef section;
        // At this stage a SECDEF is only checked for length; its section is built in the second
        // pass.
        if (!ReadEomfSectionDef(record, &section)) {
            SetFailure(QEL_LOAD_READER_FAILED, "The %s record at offset %u is too short (L: %u).",
                       record.Type == EOMF_SECDEF ? "SECDEF" : "XSECDEF", record.Offset, record.Length);
            return FALSE;
        }
        return TRUE;
    }
    case EOMF_TYPNEW:
        // Offsets are stored in file order, so GetTypeOffset maps type index 128 + n to the n-th
        // TYPNEW.
        m_typeOffsets.push_back(record.Offset);
        return TRUE;
    default:
        return TRUE;
    }
}

int CEOMFSections::SecondPass(HWND progressWindow)
{
    m_lnames.clear();
    m_moduleProcedures.clear();
    m_strModule.Empty();
    m_nBlockCounter = 0;
    m_nProcedures = 0;
    m_nNextType = 128;
    CEomfCursor cursor = MakeCursor();
    EomfRecord record;
    CEomfCursor::Result result = cursor.First(0, &record);
    for (; result == CEomfCursor::RECORD; result = cursor.Next(&record)) {
        if (IsDumping())
            DumpPrintf("\n#%u: %s record (L: %u) (CS: %Xh)\n", record.Offset,
                       static_cast<LPCSTR>(ValueName(g_eomfRecordTypeNames, record.Type)), record.Length,
                       record.Checksum());
        // HandleRecord runs first, so ProcessRecord already sees the names, sections and procedure
        // counts that include this record.
        HandleRecord(record);
        if (!ProcessRecord(record, progressWindow))
            return 0;
        PostProgressPosition(progressWindow, record.Offset);
    }
    // Trailing bytes that the first pass accepted as padding are only noticed here, not read.
    if (result == CEomfCursor::TRUNCATED)
        SetNotice("The %llu bytes after the last module from offset %u make no whole record; they are not read.",
                  static_cast<unsigned long long>(GetViewSize() - cursor.GetOffset()), cursor.GetOffset());
    FlushDump();
    return 1;
}

void CEOMFSections::HandleRecord(const EomfRecord &record)
{
    switch (record.Type) {
    case EOMF_THEADR: {
        CDataCursor body = record.Body();
        m_strModule = ReadEomfName(body);
        // This stores the procedure count before each module, so entry n - 1 is the number of
        // named procedure blocks in modules 1 to n - 1.
        m_moduleProcedures.push_back(m_nProcedures);
        m_nBlockCounter = 0;
        DumpPrintf("Name: %s\n", static_cast<LPCSTR>(m_strModule));
        break;
    }
    case EOMF_LNAMES:
        HandleNames(record);
        break;
    case EOMF_SECDEF:
    case EOMF_XSECDEF:
        HandleSectionDef(record);
        break;
    case EOMF_BLKDEF: {
        // Every block is counted per module. Only named procedure blocks raise the program-wide
        // procedure count, matching how FunctionIndex is numbered.
        ++m_nBlockCounter;
        EomfBlock block;
        if (ReadEomfBlock(record, &block) && block.IsProcedure() && !block.Name.IsEmpty())
            ++m_nProcedures;
        DumpBlock(record);
        break;
    }
    default:
        DumpRecord(record);
        break;
    }
}

void CEOMFSections::HandleNames(const EomfRecord &record)
{
    CDataCursor body = record.Body();
    // Names are appended across all modules, since the list is cleared only when the pass starts.
    // A cut name ends the record with a notice, and the names before it are kept.
    while (!body.AtEnd()) {
        CString name = ReadEomfName(body);
        if (!body) {
            NoticeShortRecord(record);
            break;
        }
        m_lnames.push_back(name);
        DumpPrintf("%5u: %s\n", static_cast<unsigned>(m_lnames.size()), static_cast<LPCSTR>(name));
    }
}

void CEOMFSections::HandleSectionDef(const EomfRecord &record)
{
    EomfSectionDef def;
    // The result is ignored because the first pass has already refused a short one.
    ReadEomfSectionDef(record, &def); // the first pass has refused a short one
    // A section that is not absolute gets no SectionTag and no AddSection call.
    if (!def.IsAbsolute()) {
        DumpPrintf("Absolute file contains unexpected section type.\n");
        return;
    }
    const int index = GetSectionCount();
    const BOOL extended = record.Type == EOMF_XSECDEF;
    DumpPrintf("Index:\t\t%u\n", index + 1);
    const CString typeName = ValueName(g_eomfSectionTypeNames, def.Kind());
    if (extended)
        DumpPrintf("Typ:\t\t%s %s\n", static_cast<LPCSTR>(typeName), (def.Attributes & 0x20) ? "xhuge" : "huge");
    else
        DumpPrintf("Typ:\t\t%s\n", static_cast<LPCSTR>(typeName));
    // A BIT section is shown as address.bit, together with both its byte length and its bit
    // length.
    if (def.Kind() != 0) {
        DumpPrintf("Address:\t%Xh\n", def.Address);
        DumpPrintf("Length:\t\t%u\n", def.Length);
    } else {
        DumpPrintf("Address:\t%Xh.%u\n", def.Address, def.BitPosition());
        DumpPrintf("Length:\t\t%u (%u bits)\n", def.ByteLength(), def.Length);
    }
    SectionTag section;
    section.Type = static_cast<LONG>(EomfSectionKind(def.Kind()));
    section.AddressValue = def.Address;
    section.Length = def.ByteLength();
    section.Name = GetLName(def.NameIndex);
    // A section with no name gets one from its position: the third section becomes "unnamed3".
    if (section.Name.IsEmpty())
        section.Name.Format("unnamed%u", index + 1);
    DumpPrintf("Name:\t\t%s\n", static_cast<LPCSTR>(section.Name));
    const CString className = GetLName(def.ClassIndex);
    if (!className.IsEmpty())
        DumpPrintf("Class:\t\t%s\n", static_cast<LPCSTR>(className));
    else
        DumpPrintf("No Class assigned\n");
    m_sections.push_back(section);
    if (!AddSection(index, &section))
        AfxThrowUserException();
}

void CEOMFSections::NoticeShortRecord(const EomfRecord &record)
{
    SetNotice("The %s record at offset %u is shorter than its fields (L: %u); it is skipped.",
              static_cast<LPCSTR>(ValueName(g_eomfRecordTypeNames, record.Type)), record.Offset, record.Length);
}

CString CEOMFSections::GetLName(DWORD index) const
{
    // The index is 1-based. An index of 0 or one past the list gives an empty name.
    if (index == 0 || index > m_lnames.size())
        return CString();
    return m_lnames[index - 1];
}

DWORD CEOMFSections::GetTypeOffset(DWORD index) const
{
    // The result is 0 for a base type below 128 and for an index beyond the TYPNEW records
    // collected.
    if (index < 128 || index - 128 >= m_typeOffsets.size())
        return 0;
    return m_typeOffsets[index - 128];
}

LONG CEOMFSections::GetProceduresBefore(LONG modul) const
{
    // The module number is 1-based. Any number outside the list gives 0.
    if (modul < 1 || static_cast<size_t>(modul) > m_moduleProcedures.size())
        return 0;
    return m_moduleProcedures[modul - 1];
}

// Returns the first section in list order that has the same mode and holds the whole range. A
// length of 0 is treated as one byte.
int CEOMFSections::FindSection(DWORD mode, DWORD address, DWORD length) const
{
    for (size_t i = 0; i < m_sections.size(); ++i) {
        const SectionTag &section = m_sections[i];
        if (section.AddressMode != mode || address < section.AddressValue)
            continue;
        // In 64 bits: a section at the top of the address space does not wrap to 0.
        const uint64_t end = uint64_t(section.AddressValue) + section.Length;
        const uint64_t last = length != 0 ? uint64_t(address) + length : uint64_t(address) + 1;
        // For a section at 0x1000 of length 0x100, address 0x10FF with length 1 gives a last value
        // of 0x1100, which matches. With length 2 it gives 0x1101, which does not.
        if (last <= end)
            return static_cast<int>(i);
    }
    return -1;
}
