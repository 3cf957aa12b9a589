// How a handler's command table reaches the host frame: commands, their menu and
// tool-bar items, the view servers they open, and script items in the registry.
#include "oletarcmdhndl.h"

#include "framecookies.h"
#include "qelhostframe.h"
#include "viewsrvitemobj.h"
#include "viewsrvregistry.h"
#include "viewsrvscriptregentry.h"

BOOL CBasicOleTarCmdHndl::Connect(IUnknown *frame, CStorage *settings)
{
    // Frame and settings are stored before any check, and the old frame interface is released, so
    // a second Connect queries the interface again.
    m_frame = frame;
    m_pSettings = settings;
    m_frameInterface.Release();
    if (!frame)
        return FALSE;
    HRESULT hr = frame->QueryInterface(IID_IQelHostFrame, reinterpret_cast<void **>(&m_frameInterface));
    if (hr == E_NOINTERFACE || (SUCCEEDED(hr) && !m_frameInterface)) {
        // Disconnect would not let go of a frame that it cannot unregister from, and the
        // handler has no use for it.
        m_frame.Release();
        return FALSE;
    }
    // Failures other than a missing interface raise a _com_error, which the caller must catch.
    if (FAILED(hr))
        _com_issue_error(hr);
    // Only level-0 entries are added here. AddCommand skips entries already registered, so
    // connecting twice adds nothing.
    for (int i = 0, count = GetEntryCount(); i < count; ++i)
        AddCommand(m_frameInterface, i, 0);
    return TRUE;
}

BOOL CBasicOleTarCmdHndl::Disconnect()
{
    if (!m_frameInterface)
        return FALSE;
    // Level 0 removes every registered entry, because RemoveCommand takes all entries whose level
    // is 0 or above.
    for (int i = 0, count = GetEntryCount(); i < count; ++i)
        RemoveCommand(m_frameInterface, i, 0);
    // Nothing is registered any more, so nothing of the frame's is needed either.
    m_frameInterface.Release();
    m_frame.Release();
    m_pSettings = nullptr;
    return TRUE;
}

BOOL CBasicOleTarCmdHndl::AddCommandsOfLevel(int level)
{
    // Level 0 is refused, since Connect and Disconnect handle it.
    if (level < 1 || !m_frameInterface || !m_pSettings)
        return FALSE;
    BOOL all = TRUE;
    for (int i = 0, count = GetEntryCount(); i < count; ++i)
        all = AddCommand(m_frameInterface, i, level) && all;
    return all;
}

BOOL CBasicOleTarCmdHndl::RemoveCommandsOfLevel(int level)
{
    if (level < 1 || !m_frameInterface || !m_pSettings)
        return FALSE;
    BOOL all = TRUE;
    for (int i = 0, count = GetEntryCount(); i < count; ++i)
        all = RemoveCommand(m_frameInterface, i, level) && all;
    return all;
}

// An entry with a view server and an item class always qualifies. Otherwise it needs a menu text
// id other than -1, plus either a script view server with script text, or a menu or tool-bar
// position.
BOOL CBasicOleTarCmdHndl::IsValidForRegistration(const OLECMDTARHNDLENTRY &entry) const
{
    if (entry.pszViewServer && entry.pItemClass)
        return TRUE;
    if (entry.nMenuTextId == -1)
        return FALSE;
    return (entry.pszScriptViewServer && entry.nScriptText != 0) || entry.nMenuPos != -1 || entry.nToolBarPos != -1;
}

BOOL CBasicOleTarCmdHndl::AddCommand(IQelHostFrame *frame, int index, int level)
{
    if (index < 0 || index >= GetEntryCount())
        return FALSE;
    const OLECMDTARHNDLENTRY &entry = GetCommandTable()[index];
    // Skipped entries count as success; FALSE comes only from a bad index or a failed script or
    // frame-item write.
    if (!IsValidForRegistration(entry) || entry.nLevel != level)
        return TRUE;
    // Script entries go to the registry and never to the frame. If they also name a view server,
    // nothing is done for them here.
    if (entry.pszScriptViewServer)
        return entry.pszViewServer ? TRUE : WriteScriptItem(entry);
    // An entry is registered once; asking again changes nothing.
    if (IsRegistered(index))
        return TRUE;
    // A refused registration still returns TRUE, and the entry stays unregistered so that a later
    // Connect tries it again.
    if (!RegisterWithFrame(frame, index, entry))
        return TRUE;
    return entry.pszViewServer ? TRUE : AddFrameItems(frame, m_cookies[index], entry);
}

BOOL CBasicOleTarCmdHndl::RegisterWithFrame(IQelHostFrame *frame, int index, const OLECMDTARHNDLENTRY &entry)
{
    if (!frame || index >= m_registered.GetSize())
        return FALSE;
    // A cookie of 0 means none was issued, so nothing is registered.
    DWORD cookie = FrameCookies::Issue(this, index);
    if (cookie == 0)
        return FALSE;
    // The item receives the cookie before the frame hears of it and forgets it again if
    // registration fails.
    CViewSrvItemObj *item = entry.pszViewServer ? GetItemObj(index) : nullptr;
    if (item)
        item->SetRegistration(cookie, m_frame, m_pOwner, m_pSettings);
    CComBSTR viewServer(entry.pszViewServer);
    // A non-null view server name that gives a NULL BSTR means allocation failed. A NULL name
    // passes a NULL BSTR on purpose.
    HRESULT hr = (entry.pszViewServer && !viewServer)
                     ? E_OUTOFMEMORY
                     : frame->RegisterCommand(cookie, entry.nCmdId, m_pOwner, GetClassGuid(), viewServer);
    if (FAILED(hr)) {
        if (item)
            item->ForgetRegistration();
        FrameCookies::Release(cookie, this, index);
        m_registered[index] = 0;
        return FALSE;
    }
    m_registered[index] = 1;
    m_cookies[index] = cookie;
    return TRUE;
}

BOOL CBasicOleTarCmdHndl::AddFrameItems(IQelHostFrame *frame, DWORD cookie, const OLECMDTARHNDLENTRY &entry)
{
    HINSTANCE module = AfxGetResourceHandle();
    BOOL uncookied = entry.bRegisterUncookied;
    int text = entry.nMenuTextId;
    // Equal menu and tool-bar positions are added with one call for both.
    if (entry.nMenuPos == entry.nToolBarPos) {
        int position = entry.nMenuPos;
        BOOL done = SUCCEEDED(frame->AddMenuAndToolBarItem(cookie, position, module, text));
        // The uncookied copy repeats the item with cookie 0, no module and text 0.
        if (done && uncookied)
            done = SUCCEEDED(frame->AddMenuAndToolBarItem(0, position, nullptr, 0));
        return done;
    }
    BOOL done = TRUE;
    if (entry.nMenuPos != -1) {
        // A failed menu item ends the call at once, before any tool-bar item is tried.
        if (FAILED(frame->AddMenuItem(cookie, entry.nMenuPos, module, text)))
            return FALSE;
        if (uncookied)
            done = SUCCEEDED(frame->AddMenuItem(0, entry.nMenuPos, nullptr, 0));
    }
    if (entry.nToolBarPos != -1) {
        done = SUCCEEDED(frame->AddToolBarItem(cookie, entry.nToolBarPos, module, text));
        if (done && uncookied)
            done = SUCCEEDED(frame->AddToolBarItem(0, entry.nToolBarPos, nullptr, 0));
    }
    return done;
}

BOOL CBasicOleTarCmdHndl::WriteScriptItem(const OLECMDTARHNDLENTRY &entry)
{
    CString text;
    // Values from 0x10000 up are read as a string pointer and smaller ones as a number: text id
    // 105 with "help.html" gives "105,help.html", and 104 with 34 gives "104,34".
    if (entry.nScriptText >= 0x10000)
        text.Format("%d,%s", entry.nMenuTextId, reinterpret_cast<LPCSTR>(entry.nScriptText));
    else
        text.Format("%d,%d", entry.nMenuTextId, static_cast<int>(entry.nScriptText));
    CViewSrvScriptRegEntry key(entry.pszScriptViewServer);
    return key.WriteScriptItem(entry.nCmdId, GetClassGuid(), text, entry.pszScriptValue);
}

BOOL CBasicOleTarCmdHndl::RemoveCommand(IQelHostFrame *frame, int index, int level)
{
    if (index < 0 || index >= GetEntryCount())
        return FALSE;
    const OLECMDTARHNDLENTRY &entry = GetCommandTable()[index];
    // Removes entries of the given level and above, and only those that are registered; the others
    // count as success.
    if (!IsValidForRegistration(entry) || entry.nLevel < level || !IsRegistered(index))
        return TRUE;
    CViewSrvItemObj *item = GetItemObj(index);
    // Open views are closed before the command leaves the frame.
    if (item)
        item->CloseAll();
    DWORD cookie = m_cookies[index];
    // Without a frame the result is E_POINTER, yet the local state is still cleared and the cookie
    // released below.
    HRESULT hr = frame ? frame->RemoveCommand(cookie) : E_POINTER;
    if (item)
        item->ForgetRegistration();
    FrameCookies::Release(cookie, this, index);
    m_registered[index] = 0;
    m_cookies[index] = 0;
    return SUCCEEDED(hr);
}

BOOL CBasicOleTarCmdHndl::MatchViewServers(CFindStringArray *names)
{
    if (!names)
        return FALSE;
    const OLECMDTARHNDLENTRY *table = GetCommandTable();
    for (int i = 0, count = GetEntryCount(); i < count; ++i) {
        const OLECMDTARHNDLENTRY &entry = table[i];
        // Entries that already have an item, or whose class is not a CViewSrvItemObj, are skipped,
        // so calling again creates no duplicates.
        if (!entry.pszViewServer || !entry.pItemClass || GetItemObj(i) ||
            !entry.pItemClass->IsDerivedFrom(RUNTIME_CLASS(CViewSrvItemObj)))
            continue;
        CString resolved = ResolveBaseViewServer(entry.pszViewServer);
        if (names->Find(resolved) < 0)
            continue;
        CViewSrvItemObj *item = static_cast<CViewSrvItemObj *>(entry.pItemClass->CreateObject());
        if (!item)
            continue;
        // An item whose registration cannot be read is deleted, and its slot stays empty.
        if (!item->ReadRegistration(entry.pszViewServer, resolved)) {
            delete item;
            continue;
        }
        // SetAtGrow keeps index i in step with the table entry even if the array is shorter.
        m_itemObjects.SetAtGrow(i, item);
        // As the tests show, a view server not marked MultipleUse leaves the list here and reaches
        // no later handler.
        names->RemoveUnflagged(entry.pszViewServer);
    }
    return TRUE;
}
