/*
 * Reads an ELF program file for the target-file base class. Open maps the file and attaches a
 * CElfImage to the view. ScanSections then checks the names, records the indices of the symbol and
 * debug sections, collects ARM symbols and gathers DWARF unit ranges into m_sectionRecords, which
 * FindUnitRange searches. The constructor asks the owner's symbol server for a PCP debug server
 * and reads its code and data windows from it. Open must come before ScanSections, because
 * ScanSections reports an image that failed to attach.
 */
#include "elfsections.h"

#include <comerror.h>
#include <hostinterfaces.h>
#include <qelsymbsrv.h>
#include <windowvalues.h>

#include "elfcheck.h"
#include "elfdump.h"

#include <cstring>

namespace {

// The debug sections by name, in the order in which a name is compared.
const struct {
    LPCSTR name;
    ElfDebugSection entry;
} debugSectionNames[] = {
    {".line", ELF_LINE},
    {".debug", ELF_DEBUG},
    {".debug_sfnames", ELF_DEBUG_SFNAMES},
    {".debug_srcinfo", ELF_DEBUG_SRCINFO},
    {".debug_loc_ext", ELF_DEBUG_LOC_EXT},
    {".debug_pubnames", ELF_DEBUG_PUBNAMES},
    {".debug_aranges", ELF_DEBUG_ARANGES},
    {".debug_line", ELF_DEBUG_LINE},
    {".debug_info", ELF_DEBUG_INFO},
    {".debug_abbrev", ELF_DEBUG_ABBREV},
    {".debug_frame", ELF_DEBUG_FRAME},
    {".debug_loc", ELF_DEBUG_LOC},
    {".debug_macinfo", ELF_DEBUG_MACINFO},
    {".debug_str", ELF_DEBUG_STR},
    {".VarEd_Info", ELF_VARED_INFO},
};

} // namespace

// Every debug-section index starts at -1, meaning absent. A debug server is only looked for when
// there is an owner.
CELFSections::CELFSections(DWORD programId, IUnknown *owner) : CQelTargetFile(programId, owner)
{
    for (int &index : m_debugSections)
        index = -1;
    if (owner != nullptr)
        AttachDebugServer(owner);
}

CELFSections::~CELFSections()
{
    ReleaseDebugServer();
}

// The stored server is released and the pointer and the stand-alone flag are cleared, so a second
// call does nothing.
void CELFSections::ReleaseDebugServer()
{
    if (m_pDebugServer != nullptr)
        m_pDebugServer->Release();
    m_pDebugServer = nullptr;
    m_bStandalonePcp = FALSE;
}

void CELFSections::AttachDebugServer(IUnknown *owner)
{
    CComPtr<IQelSymbSrv> symbolServer;
    // E_NOINTERFACE means the owner has no symbol server, which is not an error. Any other failure
    // is thrown through _com_issue_error.
    HRESULT hr = owner->QueryInterface(qel_uuidof<IQelSymbSrv>(), reinterpret_cast<void **>(&symbolServer));
    if (hr == E_NOINTERFACE)
        return;
    if (FAILED(hr))
        _com_issue_error(hr);
    IUnknown *server = nullptr;
    // A stand-alone PCP debug server is preferred, and the foreign debug server is asked for only
    // when there is none.
    if (SUCCEEDED(symbolServer->Synchronize(SYF_GET_PCP_STANDALONE_DEBUG_SERVER, &server)) && server != nullptr) {
        m_bStandalonePcp = TRUE;
    } else {
        // The pointer is reset because the failed first query may have written to it.
        server = nullptr;
        if (FAILED(symbolServer->Synchronize(SYF_GET_FOREIGN_DEBUG_SERVER, &server)))
            server = nullptr;
    }
    m_pDebugServer = server;
    if (m_pDebugServer == nullptr)
        return;

    // The windows are only read when the server provides window values. Read = 1 marks a window as
    // read.
    CComPtr<IQelWindowValues> values = QueryWindowValues(m_pDebugServer);
    if (values == nullptr)
        return;
    m_codeWindow.Read = 1;
    // The GetValue results are not checked, so a value that is not delivered leaves that field as
    // it was.
    values->GetValue(u"CodeBaseAddr", 0, &m_codeWindow.Base);
    values->GetValue(u"CodeEndAddr", 0, &m_codeWindow.End);
    m_dataWindow.Read = 1;
    values->GetValue(u"DataBaseAddr", 0, &m_dataWindow.Base);
    values->GetValue(u"DataEndAddr", 0, &m_dataWindow.End);
}

BOOL CELFSections::Open(LPCSTR path, LPCSTR dumpTarget)
{
    // Detaching first means a failed Open leaves no image from an earlier file.
    m_image.Detach();
    if (!CQelTargetFile::Open(path, dumpTarget))
        return FALSE;
    // The result of Attach is not checked here. ScanSections reports a failed attach with the
    // image's reason.
    m_image.Attach(GetView(), GetViewSize());
    return TRUE;
}

int CELFSections::IsFileType(HANDLE file)
{
    CString refusal;
    // RefuseFileType receives the refusal text whether or not the file was accepted.
    int accepted = CheckElfHeader(file, &m_nMachine, &m_nEncoding, &refusal);
    RefuseFileType(refusal);
    return accepted;
}

LPCSTR CELFSections::GetString(DWORD offset, int section)
{
    return m_image.GetString(offset, section);
}

// Sections are not added one by one: the arguments are ignored and the result is always 1.
int CELFSections::AddSection(int, SectionTag *)
{
    return 1;
}

int CELFSections::GetDebugSection(int which) const
{
    // An out-of-range `which` gives -1, the same as an absent section.
    return which >= 0 && which < ELF_DEBUG_SECTION_COUNT ? m_debugSections[which] : -1;
}

const BYTE *CELFSections::GetDebugSectionData(int which, DWORD *size) const
{
    *size = 0;
    int index = GetDebugSection(which);
    return index < 0 ? nullptr : m_image.GetSectionData(static_cast<UINT>(index), size);
}

void CELFSections::ExamineElfHeader()
{
    const ELF_HEADER &header = m_image.GetElfHeader();
    // An entry address of 0 is kept only for ARM files.
    if (header.e_entry != 0 || IsArm())
        m_entry = CAddressValue(header.e_entry, 1, 0);
}

int CELFSections::ScanSections()
{
    // A failed Attach in Open surfaces here, with the image's reason passed on to SetFailure.
    if (!m_image.IsAttached()) {
        SetFailure(QEL_LOAD_READER_FAILED, "%s", static_cast<LPCSTR>(m_image.GetError()));
        return 0;
    }
    ExamineElfHeader();
    if (IsDumping())
        CElfDumper(*this, m_image).DumpFile();
    // All indices and lists are reset so that a second scan keeps nothing from the first.
    for (int &index : m_debugSections)
        index = -1;
    m_compressedSections.clear();
    m_codeModeMarks.clear();
    m_armCodeCuts.clear();
    m_thumbCodeCuts.clear();

    ELF_SECTION_HEADER names;
    // The header of the section-name table supplies the sh_size that each name offset is checked
    // against below.
    m_image.GetSectionHeader(m_image.GetElfHeader().e_shstrndx, &names);
    for (UINT n = 0; n < m_image.GetSectionCount(); ++n) {
        ELF_SECTION_HEADER section;
        m_image.GetSectionHeader(n, &section);
        // Empty sections are skipped without checking their names.
        if (section.sh_size == 0)
            continue;
        LPCSTR name = m_image.GetString(section.sh_name, -1);
        // One name outside the table, or one missing its terminating zero, ends the whole scan
        // with a failure.
        if (section.sh_name >= names.sh_size || name == nullptr) {
            SetFailure(QEL_LOAD_READER_FAILED, "The name of ELF section %u lies outside the section-name table.", n);
            return 0;
        }
        // If there are several symbol tables, the index of the last one is the one kept.
        if (section.sh_type == SHT_SYMTAB) {
            m_debugSections[ELF_SYMTAB] = static_cast<int>(n);
            if (IsArm())
                CollectArmSymbols(static_cast<int>(n));
            continue;
        }
        // Names are matched exactly, so ".debug_loc" never matches ".debug_loc_ext". Any name not
        // in the table is ignored.
        for (const auto &debug : debugSectionNames) {
            if (strcmp(name, debug.name) != 0)
                continue;
            // Compressed contents read as DWARF would be garbage: the section is left out,
            // and the load says so.
            if ((section.sh_flags & SHF_COMPRESSED) != 0)
                m_compressedSections.push_back(name);
            else
                m_debugSections[debug.entry] = static_cast<int>(n);
            break;
        }
    }

    m_sectionRecords.clear();
    // A DWARF 1 .debug section takes precedence. DWARF 2 ranges need both .debug_info and
    // .debug_abbrev.
    if (m_debugSections[ELF_DEBUG] >= 0)
        CollectDwarf1UnitRanges();
    else if (m_debugSections[ELF_DEBUG_INFO] >= 0 && m_debugSections[ELF_DEBUG_ABBREV] >= 0)
        CollectDwarf2UnitRanges();
    return 1;
}

int CELFSections::FindUnitRange(const CAddressValue &address, DWORD length) const
{
    // Working in 64 bits keeps value + length and start + Length from wrapping.
    uint64_t value = address.AddressValue;
    for (size_t i = 0; i < m_sectionRecords.size(); ++i) {
        const SectionTag &unit = m_sectionRecords[i];
        if (unit.AddressMode != address.AddressMode)
            continue;
        uint64_t start = unit.AddressValue;
        uint64_t end = start + unit.Length;
        // With a length, the whole range must fit inside the unit. For a unit at 0x100 of 0x80
        // bytes, the end is 0x180, so 0x170 with length 0x10 fits but with length 0x11 does not.
        if (length != 0) {
            if (start <= value && value + length <= end)
                return static_cast<int>(i);
            // A range that contains the entry address, in the same address mode, gives record 0
            // even if no unit so far contains it.
            if (address.AddressMode == m_entry.AddressMode && value <= m_entry.AddressValue &&
                m_entry.AddressValue < value + length)
                return 0;
        } else if (start <= value && value < end) {
            return static_cast<int>(i);
        }
    }
    return -1;
}
