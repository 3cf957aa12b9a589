// CElfSymbolView: the entries of one ELF symbol table and their names, found once.
//
// CElfImage::GetSymbol finds the table's section header again for every entry, and the
// name of an entry its string table's; a pass over the hundred thousand symbols of a
// large program does that work a hundred thousand times. The view decodes both headers
// when it is made and checks each entry and name as CElfImage does: an index past the
// table gives no entry, a name outside the string table or not ended inside it none.
#pragma once

#include "elfimage.h"

class CElfSymbolView {
public:
    // The symbol table `section` of `image`: no entries when it is no SHT_SYMTAB section
    // that lies in the file with entries large enough (as CElfImage::GetSymbolCount); the
    // names come from the section that its sh_link names all the same.
    CElfSymbolView(const CElfImage &image, UINT section);

    DWORD GetCount() const { return m_nCount; }
    // Entry `index`; FALSE (zeroed) past the table.
    BOOL GetSymbol(DWORD index, ELF_SYMBOL *symbol) const;
    // The entry's name from the table's string table; null when it has none there.
    LPCSTR GetName(const ELF_SYMBOL &symbol) const;

private:
    const CElfImage &m_image;
    const BYTE *m_pEntries = nullptr;
    DWORD m_nCount = 0;
    DWORD m_nEntrySize = 0;
    const BYTE *m_pNames = nullptr;
    DWORD m_nNamesSize = 0;
};
