/*
 * Turns the section table of a Tasking program file into section records and download ranges.
 * ReadSections attaches the image to the mapped view, which checks the whole file before any
 * record is made. It then keeps the non-empty gaps in sorted order, and MakeSections walks the
 * table in order, cutting each section's contents around those gaps. Ranges lying wholly in
 * absolute addresses 0-511 are held in the vector image rather than sent on. Only after every
 * section has been handled does FlushVectorImage pass them to the base as contiguous runs.
 */
#include "taskingsections.h"

#include "c16xinfo.h"
#include "symbolcodes.h"

#include <algorithm>
#include <cstring>

namespace {

// The name record's kind: this one makes a code section, any other kind except the bit area makes
// data.
const DWORD kKindCode = 0x78;
const DWORD kKindBitArea = 0x79;
// Target addresses 0-511 are collected in the vector image; the image has twice this many bytes to
// hold the marks.
const DWORD kVectorImageSize = 512;

} // namespace

int CheckTaskingOutFile(HANDLE file, CString *refusal)
{
    BYTE header[kTaskingHeaderSize];
    DWORD read = 0;
    // A failed read counts as zero bytes, so the header check sees nothing and refuses the file.
    if (!ReadFile(file, header, sizeof header, &read, nullptr))
        read = 0;
    return IsTaskingOutHeader(header, read, refusal) ? 1 : 0;
}

int CTaskingOutCheck::IsFileType(HANDLE file)
{
    return CheckTaskingOutFile(file, nullptr);
}

CTaskingOutSections::CTaskingOutSections(DWORD programId, IUnknown *owner) : CQelTargetFile(programId, owner) {}

CTaskingOutSections::~CTaskingOutSections() = default;

int CTaskingOutSections::IsFileType(HANDLE file)
{
    CString refusal;
    const int accepted = CheckTaskingOutFile(file, &refusal);
    if (accepted != 1)
        RefuseFileType(refusal);
    return accepted;
}

BOOL CTaskingOutSections::Open(LPCSTR path, LPCSTR dumpTarget)
{
    // Forgets the previous file's check, so HasImage stays false until ReadSections attaches this
    // file's view.
    m_image = CTaskingOutImage();
    return CQelTargetFile::Open(path, dumpTarget);
}

CString CTaskingOutSections::GetString()
{
    return m_image.GetText(m_nCurrentRecord);
}

int CTaskingOutSections::AddSection(int, SectionTag *)
{
    return 1;
}

int CTaskingOutSections::ReadSections(HWND)
{
    CString error;
    if (!m_image.Attach(GetView(), GetViewSize(), &error)) {
        SetFailure(QEL_LOAD_READER_FAILED, "%s", static_cast<LPCSTR>(error));
        return 0;
    }
    // The gaps that enclose something, by start, the widest first where starts are equal.
    std::vector<TaskingGap> gaps;
    for (const TaskingGap &gap : m_image.GetGaps()) {
        if (gap.Start < gap.End)
            gaps.push_back(gap);
    }
    // Example: gaps (5,8), (0x10,0x20) and (0x10,0x40) sort as (5,8), (0x10,0x40), (0x10,0x20).
    // The stable sort keeps table order for equal pairs.
    std::stable_sort(gaps.begin(), gaps.end(), [](const TaskingGap &a, const TaskingGap &b) {
        return a.Start != b.Start ? a.Start < b.Start : a.End > b.End;
    });
    try {
        MakeSections(gaps);
    } catch (CUserException *e) {
        e->Delete();
        SetFailure(QEL_LOAD_READER_FAILED, "The section %s could not be recorded.", static_cast<LPCSTR>(GetString()));
        return 0;
    }
    // Flushed only after all sections, so vector fragments from different sections that touch form
    // one run.
    FlushVectorImage();
    return 1;
}

void CTaskingOutSections::MakeSections(std::vector<TaskingGap> &gaps)
{
    CTaskingC16xInfo *info = dynamic_cast<CTaskingC16xInfo *>(GetProgramInfo());
    int index = 2;
    for (DWORD i = 0; i < m_image.GetSectionCount(); ++i, ++index) {
        const TaskingSectionEntry entry = m_image.GetSection(i);
        // Must come before the kind lookup and GetString, both of which read the current name
        // record.
        SetCurrentRecord(m_image.GetSectionNameIndex(i));
        const DWORD kind = m_image.GetNameRecord(m_nCurrentRecord).Kind();

        SectionTag record;
        record.Type = kind == kKindCode ? TYSE_CODE : TYSE_DATA;
        // When fewer bytes are in the file than the section occupies: no bytes at all means BSS;
        // otherwise the section keeps its kind and is marked as having gaps.
        if (entry.Size != entry.FileLength)
            record.Type = entry.FileLength == 0 ? static_cast<LONG>(TYSE_BSS) : static_cast<LONG>(record.Type | TYSE_WITH_GAPS);
        if (kind == kKindBitArea) {
            record.AddressMode = SYAM_ABSOLUTE_BIT;
            // Base counts bits, and each 16-bit word takes two bytes from 0xFD00. Base 37 gives
            // address 0xFD04 and bit 5.
            record.AddressValue = 0xFD00 + (entry.Base / 16) * 2;
            record.AddressExtra = entry.Base % 16;
        } else {
            record.AddressMode = SYAM_ABSOLUTE;
            record.AddressValue = entry.Base;
            record.AddressExtra = 0;
        }
        record.Length = entry.Size;
        record.Name = GetString();
        if (info != nullptr && record.Name == "__ICALL") {
            info->m_nICallStart = record.AddressValue;
            info->m_nICallLength = entry.Size;
        } else if (info != nullptr && record.Name == "__IRET") {
            info->m_nIRetStart = record.AddressValue;
            info->m_nIRetLength = entry.Size;
        }
        if (AddSection(index, &record) == 0)
            AfxThrowUserException();
        if (entry.FileLength > 0)
            DownloadSection(entry, CAddressValue(record.AddressValue, record.AddressMode, record.AddressExtra),
                            static_cast<DWORD>(record.Type) & ~TYSE_WITH_GAPS, m_image.GetSectionData(i), gaps);
    }
}

void CTaskingOutSections::DownloadSection(const TaskingSectionEntry &section, const CAddressValue &address,
                                          DWORD kind, const BYTE *data, std::vector<TaskingGap> &gaps)
{
    // Full contents or no gaps: the section goes out as one range.
    if (section.Size == section.FileLength || gaps.empty()) {
        AddDownloadRange(address, section.FileLength, kind, data);
        return;
    }
    // The file holds the section's memory without its gaps: each piece between two gaps
    // takes the next bytes of the contents, never more than the contents have.
    const uint64_t end = uint64_t(section.Base) + section.Size;
    uint64_t current = section.Base;
    DWORD taken = 0;
    size_t firstUsed = gaps.size(), lastUsed = gaps.size();
    for (size_t g = 0; g < gaps.size(); ++g) {
        const TaskingGap &gap = gaps[g];
        // Gaps starting before the current position lie behind it and are skipped.
        if (gap.Start < current)
            continue;
        if (end <= gap.End)
            break;
        // Example: Base 0x100, Size 0x40, FileLength 0x30, gap (0x110,0x120). The first piece is
        // 0x10 bytes at 0x100. The remaining 0x20 bytes go at 0x120, which ends exactly at 0x140.
        const DWORD piece = static_cast<DWORD>(std::min<uint64_t>(gap.Start - current, section.FileLength - taken));
        AddDownloadRange(CAddressValue(static_cast<DWORD>(current), SYAM_ABSOLUTE, 0), piece, kind, data + taken);
        taken += piece;
        current = gap.End;
        if (firstUsed == gaps.size())
            firstUsed = g;
        lastUsed = g;
    }
    if (taken < section.FileLength)
        AddDownloadRange(CAddressValue(static_cast<DWORD>(current), SYAM_ABSOLUTE, 0), section.FileLength - taken, kind,
                         data + taken);
    // The last gap used may reach into the next section; the ones before it cannot.
    if (firstUsed < lastUsed)
        gaps.erase(gaps.begin() + static_cast<ptrdiff_t>(firstUsed), gaps.begin() + static_cast<ptrdiff_t>(lastUsed));
}

void CTaskingOutSections::AddDownloadRange(const CAddressValue &address, DWORD length, DWORD kind, const void *data)
{
    // Empty pieces, such as one between a gap and the next gap starting at the same address, are
    // dropped.
    if (length == 0)
        return;
    // In 64 bits: a range near the top of the address space must not wrap below 512.
    if (address.AddressMode != SYAM_ABSOLUTE || uint64_t(address.AddressValue) + length > kVectorImageSize) {
        CQelTargetFile::AddDownloadRange(address, length, kind, data);
        return;
    }
    if (!m_vectorImage) {
        // Allocated on first use and zeroed, so no address counts as written until a range marks
        // it.
        m_vectorImage.reset(new BYTE[2 * kVectorImageSize]);
        memset(m_vectorImage.get(), 0, 2 * kVectorImageSize);
    }
    // A later write to the same address replaces the earlier bytes.
    memcpy(m_vectorImage.get() + address.AddressValue, data, length);
    memset(m_vectorImage.get() + kVectorImageSize + address.AddressValue, 1, length);
}

void CTaskingOutSections::FlushVectorImage()
{
    if (!m_vectorImage)
        return;
    const BYTE *marks = m_vectorImage.get() + kVectorImageSize;
    // Example: marks set at 0-3 and 8-9 give two code ranges, 4 bytes at 0 and 2 bytes at 8.
    for (DWORD start = 0; start < kVectorImageSize;) {
        if (marks[start] == 0) {
            ++start;
            continue;
        }
        DWORD end = start;
        while (end < kVectorImageSize && marks[end] != 0)
            ++end;
        CQelTargetFile::AddDownloadRange(CAddressValue(start, SYAM_ABSOLUTE, 0), end - start, TYSE_CODE,
                                         m_vectorImage.get() + start);
        start = end;
    }
}
