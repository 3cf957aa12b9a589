/*
 * Decodes the entries of one 32-bit ELF symbol table, and their names, through pointers the
 * constructor finds once. An unreadable section header leaves the view with no entries.
 */
#include "elfsymbolview.h"

#include <cstring>

CElfSymbolView::CElfSymbolView(const CElfImage &image, UINT section) : m_image(image)
{
    ELF_SECTION_HEADER header;
    if (!image.GetSectionHeader(section, &header))
        return;
    m_pNames = image.GetSectionData(header.sh_link, &m_nNamesSize);
    m_nCount = image.GetSymbolCount(section);
    if (m_nCount != 0) {
        m_pEntries = image.GetData() + header.sh_offset;
        m_nEntrySize = header.sh_entsize;
    }
}

BOOL CElfSymbolView::GetSymbol(DWORD index, ELF_SYMBOL *symbol) const
{
    *symbol = ELF_SYMBOL{};
    if (index >= m_nCount)
        return FALSE;
    // The product is taken in 64 bits so that a large index times the entry size cannot wrap
    // around 32 bits.
    const BYTE *p = m_pEntries + uint64_t(index) * m_nEntrySize;
    symbol->st_name = m_image.ReadWord(p);
    symbol->st_value = m_image.ReadWord(p + 4);
    symbol->st_size = m_image.ReadWord(p + 8);
    symbol->st_info = p[12];
    symbol->st_other = p[13];
    symbol->st_shndx = m_image.ReadHalf(p + 14);
    return TRUE;
}

LPCSTR CElfSymbolView::GetName(const ELF_SYMBOL &symbol) const
{
    const DWORD offset = symbol.st_name;
    // The memchr test requires the terminator to lie inside the string table, so the returned text
    // never runs past it.
    if (m_pNames == nullptr || offset >= m_nNamesSize || memchr(m_pNames + offset, 0, m_nNamesSize - offset) == nullptr)
        return nullptr;
    return reinterpret_cast<LPCSTR>(m_pNames + offset);
}
