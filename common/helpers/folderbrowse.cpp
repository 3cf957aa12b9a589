/*
 * Shows the shell's folder dialog through m_info, whose title and display-name pointers point into
 * the object's own m_title and m_result.
 */
#include "folderbrowse.h"

CFolderBrowseDlg::CFolderBrowseDlg(LPCSTR title, HWND owner) : m_title(title), m_info(), m_result()
{
    m_info.hwndOwner = owner;
    m_info.pidlRoot = nullptr;
    m_info.pszDisplayName = m_result;
    m_info.lpszTitle = m_title;
    m_info.ulFlags = 0;
    m_info.lpfn = nullptr;
}

LPCSTR CFolderBrowseDlg::DoModal()
{
    PIDLIST_ABSOLUTE item = SHBrowseForFolderA(&m_info);
    if (item == nullptr)
        return nullptr;
    // An item without a file-system path gives FALSE here; the item list is freed in either case.
    BOOL hasPath = SHGetPathFromIDListA(item, m_result);
    ILFree(item);
    return hasPath ? m_result : nullptr;
}
