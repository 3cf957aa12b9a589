/*
 * Reads and writes REG_SZ values in a view server's DefaultScript key and builds the script-item
 * monikers stored there. The constructor opens or creates the key and records success in m_bValid,
 * which gates each later read and write. WriteScriptItem formats with FormatScriptMoniker, then
 * stores the result through WriteValue.
 */
#include "viewsrvscriptregentry.h"

#include "viewsrvregistry.h"

namespace {

constexpr int kMaxValueLength = 1024;

} // namespace

CViewSrvScriptRegEntry::CViewSrvScriptRegEntry(LPCSTR name) : m_bValid(FALSE)
{
    if (!name)
        return;
    CString path = QEL_VIEWSERVER_KEY "\\";
    path += name;
    path += "\\DefaultScript";
    m_bValid = Open(HKEY_LOCAL_MACHINE, path, TRUE) == 0;
}

BOOL CViewSrvScriptRegEntry::WriteValue(LPCSTR valueName, LPCSTR text)
{
    return m_bValid && SetString(valueName, text) == 0;
}

BOOL CViewSrvScriptRegEntry::ReadValue(CString &out, LPCSTR valueName)
{
    if (!m_bValid)
        return FALSE;
    // Holds 1024 characters plus the terminator.
    char text[kMaxValueLength + 1];
    if (QueryString(valueName, text, sizeof text) != 0)
        return FALSE;
    out = text;
    return TRUE;
}

BOOL CViewSrvScriptRegEntry::WriteScriptItem(DWORD id, const GUID *guid, LPCSTR text, LPCSTR valueName)
{
    CString moniker;
    // Nothing is written when formatting fails.
    return FormatScriptMoniker(id, guid, text, moniker) && WriteValue(valueName, moniker);
}

BOOL FormatScriptMoniker(DWORD id, const GUID *guid, LPCSTR text, CString &moniker)
{
    OLECHAR wide[40];
    char braced[40];
    if (!guid || StringFromGUID2(*guid, wide, 40) == 0 ||
        WideCharToMultiByte(CP_ACP, 0, wide, -1, braced, sizeof braced, nullptr, nullptr) == 0)
        return FALSE;
    // The id goes through int for %d. A null text gives an empty tail: id 5 with no text yields
    // "qel:{…}\5\".
    moniker.Format("qel:%s\\%d\\%s", braced, static_cast<int>(id), text ? text : "");
    return TRUE;
}
