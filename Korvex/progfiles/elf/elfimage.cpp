/*
 * Decodes a 32-bit ELF file that is already in memory, in the file's own byte order, without
 * copying it. Attach reads the identification and header, then CheckTables checks the header
 * tables, the contents of each section and segment, the symbol tables and any overlap between
 * loadable sections. Any failed check goes through Fail, which records the reason and leaves the
 * image detached. The accessors check their index, range and terminating zero again on every call.
 * Symbol lookups hand off to a CElfSymbolView built over this image for each call.
 */
#include "elfimage.h"

#include "elfsymbolview.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <utility>
#include <vector>

// Formats the reason into m_strError and clears the data pointer, size and header, so IsAttached
// is false and both counts report 0. It returns FALSE so that a check can end with `return
// Fail(...)`.
BOOL CElfImage::Fail(LPCSTR format, ...)
{
    va_list args;
    va_start(args, format);
    m_strError.FormatV(format, args);
    va_end(args);
    m_pData = nullptr;
    m_nSize = 0;
    m_header = ELF_HEADER{};
    return FALSE;
}

WORD CElfImage::ReadHalf(const BYTE *p) const
{
    // The bytes 0x12 0x34 give 0x1234 for a big-endian file and 0x3412 for a little-endian one.
    return m_bBigEndian ? static_cast<WORD>((p[0] << 8) | p[1]) : static_cast<WORD>((p[1] << 8) | p[0]);
}

DWORD CElfImage::ReadWord(const BYTE *p) const
{
    // The same idea over four bytes: 0x12 0x34 0x56 0x78 gives 0x12345678 big-endian and
    // 0x78563412 little-endian.
    if (m_bBigEndian)
        return (DWORD(p[0]) << 24) | (DWORD(p[1]) << 16) | (DWORD(p[2]) << 8) | p[3];
    return (DWORD(p[3]) << 24) | (DWORD(p[2]) << 16) | (DWORD(p[1]) << 8) | p[0];
}

BOOL CElfImage::Attach(const BYTE *data, uint64_t size)
{
    // Detaching first means a failed Attach never leaves an earlier file attached.
    Detach();
    // The length is checked before any identification or header byte is read.
    if (data == nullptr || size < ELF32_HEADER_SIZE)
        return Fail("The file is too short for an ELF header (%llu bytes).", static_cast<unsigned long long>(size));
    if (data[0] != 0x7F || data[1] != 'E' || data[2] != 'L' || data[3] != 'F')
        return Fail("The file is no ELF file.");
    // Only the 32-bit layout is accepted, because every field offset read below belongs to that
    // layout.
    if (data[EI_CLASS] != ELFCLASS32)
        return Fail("The ELF file is not of 32-bit class (class %u).", data[EI_CLASS]);
    // Any EI_DATA value other than ELFDATA2MSB, including an invalid one, is read as
    // little-endian.
    m_bBigEndian = data[EI_DATA] == ELFDATA2MSB;
    // The data pointer is set before CheckTables runs, because GetProgramHeader and
    // GetSectionHeader refuse to read while IsAttached is false.
    m_pData = data;
    m_nSize = size;

    ELF_HEADER &h = m_header;
    memcpy(h.e_ident, data, EI_NIDENT);
    // The header fields follow e_ident at fixed offsets: each half is 2 bytes and each word is 4
    // bytes.
    const BYTE *p = data + EI_NIDENT;
    h.e_type = ReadHalf(p);
    h.e_machine = ReadHalf(p + 2);
    h.e_version = ReadWord(p + 4);
    h.e_entry = ReadWord(p + 8);
    h.e_phoff = ReadWord(p + 12);
    h.e_shoff = ReadWord(p + 16);
    h.e_flags = ReadWord(p + 20);
    h.e_ehsize = ReadHalf(p + 24);
    h.e_phentsize = ReadHalf(p + 26);
    h.e_phnum = ReadHalf(p + 28);
    h.e_shentsize = ReadHalf(p + 30);
    h.e_shnum = ReadHalf(p + 32);
    h.e_shstrndx = ReadHalf(p + 34);
    // On a failed check, CheckTables has already called Fail, which detached the image and kept
    // the reason.
    if (!CheckTables())
        return FALSE;
    // A successful Attach clears the reason left by an earlier failure, so GetError returns an
    // empty string.
    m_strError.Empty();
    return TRUE;
}

// m_strError is left alone, so the reason for the last failed Attach survives a Detach.
void CElfImage::Detach()
{
    m_pData = nullptr;
    m_nSize = 0;
    m_bBigEndian = FALSE;
    m_header = ELF_HEADER{};
}

BOOL CElfImage::CheckTables()
{
    const ELF_HEADER &h = m_header;
    // A count of zero skips that table's checks, and the matching loop below does nothing.
    if (h.e_phnum != 0) {
        if (h.e_phentsize < ELF32_PROGRAM_HEADER_SIZE)
            return Fail("The ELF program header entries are too small (%u bytes).", h.e_phentsize);
        // The product is formed in 64 bits, so 0xFFFF entries of 0xFFFF bytes cannot wrap. InFile
        // compares the length with size minus offset only after checking that the offset is at
        // most the size.
        if (!InFile(h.e_phoff, uint64_t(h.e_phnum) * h.e_phentsize))
            return Fail("The ELF program header table (%u entries at %#x) lies outside the file.", h.e_phnum,
                        h.e_phoff);
    }
    if (h.e_shnum != 0) {
        if (h.e_shentsize < ELF32_SECTION_HEADER_SIZE)
            return Fail("The ELF section header entries are too small (%u bytes).", h.e_shentsize);
        if (!InFile(h.e_shoff, uint64_t(h.e_shnum) * h.e_shentsize))
            return Fail("The ELF section header table (%u entries at %#x) lies outside the file.", h.e_shnum,
                        h.e_shoff);
        // The section-name table index is only checked when there are sections.
        if (h.e_shstrndx >= h.e_shnum)
            return Fail("The ELF section-name table index %u lies outside the section table.", h.e_shstrndx);
    }
    // Every entry can be read here, because both table extents were checked above.
    for (UINT n = 0; n < h.e_phnum; ++n) {
        ELF_PROGRAM_HEADER segment;
        GetProgramHeader(n, &segment);
        // Segments with no file bytes skip the range check, so their p_offset may be any value.
        if (segment.p_filesz != 0 && !InFile(segment.p_offset, segment.p_filesz))
            return Fail("The contents of ELF segment %u lie outside the file.", n);
    }
    // The contents of loadable sections, by file offset, to see that no two share bytes.
    std::vector<std::pair<uint64_t, uint64_t>> loaded;
    for (UINT n = 0; n < h.e_shnum; ++n) {
        ELF_SECTION_HEADER section;
        GetSectionHeader(n, &section);
        // Records [offset, end) for allocated sections that have bytes in the file. The end is
        // computed in 64 bits so it cannot wrap.
        if ((section.sh_flags & SHF_ALLOC) != 0 && section.sh_type != SHT_NOBITS && section.sh_size != 0)
            loaded.emplace_back(section.sh_offset, uint64_t(section.sh_offset) + section.sh_size);
        // SHT_NOBITS and empty sections have no bytes in the file, so their sh_offset is not
        // checked.
        if (section.sh_type != SHT_NOBITS && section.sh_size != 0 && !InFile(section.sh_offset, section.sh_size))
            return Fail("The contents of ELF section %u lie outside the file.", n);
        // The minimum entry size keeps GetSymbolCount from dividing by zero. sh_link must be a
        // section index, because the symbol names are read from that section.
        if (section.sh_type == SHT_SYMTAB && section.sh_size != 0) {
            if (section.sh_entsize < ELF32_SYMBOL_SIZE)
                return Fail("The ELF symbol table %u has entries of %u bytes.", n, section.sh_entsize);
            if (section.sh_link >= h.e_shnum)
                return Fail("The ELF symbol table %u names no string table.", n);
        }
    }
    // A linker never lays two loadable sections over the same bytes; a file that does
    // would make every download block as large as the address space it claims.
    std::sort(loaded.begin(), loaded.end());
    // Holds the highest end reached so far. For example, .text at [0x1068, 0x1170) followed by a
    // section starting at 0x1100 fails, because 0x1100 < 0x1170.
    uint64_t reached = 0;
    for (const auto &contents : loaded) {
        // A section that starts exactly where the previous one ends is allowed.
        if (contents.first < reached)
            return Fail("Two loadable ELF sections share their contents at file offset %#llx.",
                        static_cast<unsigned long long>(contents.first));
        reached = std::max(reached, contents.second);
    }
    return TRUE;
}

// The output is zeroed first, so a caller that ignores FALSE still sees zeros.
BOOL CElfImage::GetProgramHeader(UINT index, ELF_PROGRAM_HEADER *header) const
{
    *header = ELF_PROGRAM_HEADER{};
    if (!IsAttached() || index >= m_header.e_phnum)
        return FALSE;
    // Entries are e_phentsize bytes apart, so any bytes past the 32 read here are skipped.
    const BYTE *p = m_pData + m_header.e_phoff + uint64_t(index) * m_header.e_phentsize;
    header->p_type = ReadWord(p);
    header->p_offset = ReadWord(p + 4);
    header->p_vaddr = ReadWord(p + 8);
    header->p_paddr = ReadWord(p + 12);
    header->p_filesz = ReadWord(p + 16);
    header->p_memsz = ReadWord(p + 20);
    header->p_flags = ReadWord(p + 24);
    header->p_align = ReadWord(p + 28);
    return TRUE;
}

BOOL CElfImage::GetSectionHeader(UINT index, ELF_SECTION_HEADER *header) const
{
    *header = ELF_SECTION_HEADER{};
    if (!IsAttached() || index >= m_header.e_shnum)
        return FALSE;
    const BYTE *p = m_pData + m_header.e_shoff + uint64_t(index) * m_header.e_shentsize;
    // The ten 32-bit fields sit one after another in file order, and the array lists them in that
    // order so a single loop reads each one.
    DWORD *fields[] = {&header->sh_name,   &header->sh_type, &header->sh_flags, &header->sh_addr,
                       &header->sh_offset, &header->sh_size, &header->sh_link,  &header->sh_info,
                       &header->sh_addralign, &header->sh_entsize};
    for (DWORD *field : fields) {
        *field = ReadWord(p);
        p += 4;
    }
    return TRUE;
}

// An index past the table leaves the header zeroed, so the result is 0.
DWORD CElfImage::GetSectionSize(UINT index) const
{
    ELF_SECTION_HEADER section;
    GetSectionHeader(index, &section);
    return section.sh_size;
}

const BYTE *CElfImage::GetSectionData(UINT index, DWORD *size) const
{
    if (size != nullptr)
        *size = 0;
    ELF_SECTION_HEADER section;
    // The range is checked again on every call, not just at Attach.
    if (!GetSectionHeader(index, &section) || section.sh_type == SHT_NOBITS || section.sh_size == 0 ||
        !InFile(section.sh_offset, section.sh_size))
        return nullptr;
    if (size != nullptr)
        *size = section.sh_size;
    return m_pData + section.sh_offset;
}

const BYTE *CElfImage::GetSegmentData(UINT index, DWORD *size) const
{
    if (size != nullptr)
        *size = 0;
    ELF_PROGRAM_HEADER segment;
    if (!GetProgramHeader(index, &segment) || segment.p_filesz == 0 || !InFile(segment.p_offset, segment.p_filesz))
        return nullptr;
    if (size != nullptr)
        *size = segment.p_filesz;
    return m_pData + segment.p_offset;
}

LPCSTR CElfImage::GetString(DWORD offset, int section) const
{
    // A negative section number selects the section-name table from the header.
    UINT index = section < 0 ? m_header.e_shstrndx : static_cast<UINT>(section);
    DWORD size = 0;
    const BYTE *table = GetSectionData(index, &size);
    // The text must end in a zero inside the section. An offset equal to the size, such as 0xAE
    // for a table of 0xAE bytes, gives null.
    if (table == nullptr || offset >= size || memchr(table + offset, 0, size - offset) == nullptr)
        return nullptr;
    return reinterpret_cast<LPCSTR>(table + offset);
}

LPCSTR CElfImage::GetSectionName(UINT index) const
{
    ELF_SECTION_HEADER section;
    if (!GetSectionHeader(index, &section))
        return nullptr;
    return GetString(section.sh_name, -1);
}

// Sections are scanned linearly and the first exact match wins. Sections whose name cannot be read
// are skipped.
int CElfImage::FindSection(LPCSTR name) const
{
    for (UINT n = 0; n < GetSectionCount(); ++n) {
        LPCSTR sectionName = GetSectionName(n);
        if (sectionName != nullptr && strcmp(sectionName, name) == 0)
            return static_cast<int>(n);
    }
    return -1;
}

DWORD CElfImage::GetSymbolCount(UINT section) const
{
    ELF_SECTION_HEADER header;
    // An empty SHT_SYMTAB gives 0, because 0 divided by the entry size is 0.
    if (!GetSectionHeader(section, &header) || header.sh_type != SHT_SYMTAB || header.sh_entsize < ELF32_SYMBOL_SIZE ||
        !InFile(header.sh_offset, header.sh_size))
        return 0;
    // The division rounds down, so a partial entry at the end is not counted. For example, 0x360 /
    // 16 gives 54 symbols.
    return header.sh_size / header.sh_entsize;
}

BOOL CElfImage::GetSymbol(UINT section, DWORD index, ELF_SYMBOL *symbol) const
{
    // Each call constructs a new CElfSymbolView over this image and the given section.
    return CElfSymbolView(*this, section).GetSymbol(index, symbol);
}

LPCSTR CElfImage::GetSymbolName(UINT section, const ELF_SYMBOL &symbol) const
{
    return CElfSymbolView(*this, section).GetName(symbol);
}
