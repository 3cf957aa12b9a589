/*
 * Answers status queries and runs commands for the entries of a command table, where the table
 * ends at the first entry without a handler. QueryStatus keeps the caller's OLECMD in
 * m_pQueriedCmd only while UpdateCommandStatus runs, so Enable and SetCheck change flags only
 * during that call. ExecCommand calls an entry's member function with its arguments and results
 * wrapped in CVariantArrays, turns thrown exceptions into an HRESULT and lets CCommandHandOver
 * settle handed-over values. InitCommandArrays sizes three arrays (item objects, registered flags
 * and cookies) to the entry count, and index i in each belongs to table entry i. The destructor
 * releases the cookies still registered and deletes the item objects.
 */
#include "oletarcmdhndl.h"

#include "cmdhandover.h"
#include "framecookies.h"
#include "qelhostframe.h"
#include "viewsrvitemobj.h"

#include <cstring>
#include <new>

IMPLEMENT_DYNAMIC(CBasicOleTarCmdHndl, CObject)

BOOL OLECMDTARHNDLENTRY::IsIndexed() const
{
    // An entry counts as indexed only when it has an indexed member, names no script view server
    // and its script value equals the OLECMDTARHNDL_INDEXED mark; strcmp runs only after
    // pszScriptValue is known to be non-null.
    return pfnIndexedHandler && !pszScriptViewServer && pszScriptValue &&
           strcmp(pszScriptValue, OLECMDTARHNDL_INDEXED) == 0;
}

CBasicOleTarCmdHndl::CBasicOleTarCmdHndl()
    : m_pOwner(nullptr), m_pSettings(nullptr), m_pCommandTarget(nullptr), m_nHandlerFlag(0), m_pQueriedCmd(nullptr),
      m_bHandled(FALSE), m_bDelegation(FALSE)
{
}

CBasicOleTarCmdHndl::~CBasicOleTarCmdHndl()
{
    // A handler that goes without Disconnect gives its cookies back all the same, so
    // that none of them can be taken for this handler later.
    for (int i = 0; i < m_cookies.GetSize(); ++i) {
        if (m_registered[i])
            FrameCookies::Release(m_cookies[i], this, i);
    }
    // The handler owns its item objects; empty slots hold NULL, and deleting NULL does nothing.
    for (int i = 0; i < m_itemObjects.GetSize(); ++i)
        delete m_itemObjects[i];
}

// The count comes from the virtual GetCommandTable, so this must run where the subclass override
// is in effect, as in the subclass constructor.
void CBasicOleTarCmdHndl::InitCommandArrays(BOOL delegation)
{
    m_bDelegation = delegation;
    int count = GetEntryCount();
    m_itemObjects.SetSize(count);
    m_registered.SetSize(count);
    m_cookies.SetSize(count);
    // Every slot is cleared, including slots kept from an earlier call, so no stale item, flag or
    // cookie survives a second call.
    for (int i = 0; i < count; ++i) {
        m_itemObjects[i] = nullptr;
        m_registered[i] = 0;
        m_cookies[i] = 0;
    }
}

// Counts entries up to the first one without a handler; a table of three handler entries and a
// terminator gives 3, and a NULL table gives 0.
int CBasicOleTarCmdHndl::GetEntryCount()
{
    const OLECMDTARHNDLENTRY *table = GetCommandTable();
    int count = 0;
    while (table && table[count].HasHandler())
        ++count;
    return count;
}

// A NULL group matches only a handler whose GUID is NULL or GUID_NULL. A non-null group needs a
// non-null, equal GUID, so a handler without a GUID refuses every non-null group, GUID_NULL
// included.
BOOL CBasicOleTarCmdHndl::IsCmdGroup(const GUID *group)
{
    const GUID *own = GetClassGuid();
    if (!group)
        return !own || IsEqualGUID(*own, GUID_NULL);
    return own && IsEqualGUID(*group, *own);
}

// Scans in table order, so of two entries with the same id only the first is ever found.
const OLECMDTARHNDLENTRY *CBasicOleTarCmdHndl::FindCommand(DWORD id)
{
    for (const OLECMDTARHNDLENTRY *entry = GetCommandTable(); entry && entry->HasHandler(); ++entry) {
        if (entry->nCmdId == id)
            return entry;
    }
    return nullptr;
}

// With no table, the base handler has no entries, and every lookup and count gives NULL or 0.
const OLECMDTARHNDLENTRY *CBasicOleTarCmdHndl::GetCommandTable()
{
    return nullptr;
}

const GUID *CBasicOleTarCmdHndl::GetClassGuid()
{
    return nullptr;
}

BOOL CBasicOleTarCmdHndl::QueryStatus(const GUID *group, OLECMD *cmd, OLECMDTEXT *text, BOOL *handled)
{
    // Unknown commands and foreign groups return FALSE and leave cmd untouched, so the caller can
    // pass the query on to another handler.
    if (!cmd || !IsCmdGroup(group) || !FindCommand(cmd->cmdID))
        return FALSE;
    m_bHandled = FALSE;
    // Enable and SetCheck write through this pointer, and it is cleared right after the update, so
    // calls made outside a query are ignored.
    m_pQueriedCmd = cmd;
    m_strStatusText.Empty();
    UpdateCommandStatus(cmd->cmdID);
    m_pQueriedCmd = nullptr;
    if (text && text->cmdtextf != OLECMDTEXTF_NONE) {
        // The end of a text is what tells commands apart, so a long one loses its front.
        // A buffer of no characters gets nothing, not even a terminator.
        ULONG length = static_cast<ULONG>(m_strStatusText.GetLength());
        // One character is kept for the terminator. For "Answers a text" (14 characters) and cwBuf
        // 6: room 5, kept 5, the tail starts at offset 9, and the caller gets " text" with
        // cwActual 5.
        ULONG room = text->cwBuf > 0 ? text->cwBuf - 1 : 0;
        ULONG kept = length < room ? length : room;
        LPCSTR tail = static_cast<LPCSTR>(m_strStatusText) + (length - kept);
        int written = kept > 0 ? MultiByteToWideChar(CP_ACP, 0, tail, static_cast<int>(kept), text->rgwz,
                                                     static_cast<int>(room))
                               : 0;
        // With cwBuf 0, kept is 0, written is 0, and rgwz is not touched at all.
        if (text->cwBuf > 0)
            text->rgwz[written] = 0;
        text->cwActual = static_cast<ULONG>(written);
    }
    if (handled)
        *handled = m_bHandled;
    return TRUE;
}

void CBasicOleTarCmdHndl::Enable(BOOL enable)
{
    if (!m_pQueriedCmd)
        return;
    if (enable)
        m_pQueriedCmd->cmdf |= OLECMDF_ENABLED;
    else
        m_pQueriedCmd->cmdf &= ~static_cast<DWORD>(OLECMDF_ENABLED);
    // Only Enable marks the query as handled; SetCheck changes the check flags without doing so.
    m_bHandled = TRUE;
}

void CBasicOleTarCmdHndl::SetCheck(int state)
{
    if (!m_pQueriedCmd)
        return;
    // Both check flags are cleared first. State 1 latches, state 2 ninches, and any other value
    // leaves the command unchecked.
    m_pQueriedCmd->cmdf &= ~static_cast<DWORD>(OLECMDF_LATCHED | OLECMDF_NINCHED);
    if (state == 1)
        m_pQueriedCmd->cmdf |= OLECMDF_LATCHED;
    else if (state == 2)
        m_pQueriedCmd->cmdf |= OLECMDF_NINCHED;
}

void CBasicOleTarCmdHndl::UpdateCommandStatus(DWORD id)
{
    BOOL decided = FALSE;
    // Entries that do not depend on the server come back undecided, so they take
    // GetDefaultCommandState, which is TRUE in this class.
    BOOL enabled = GetCommandState(id, &decided);
    if (!decided)
        enabled = GetDefaultCommandState();
    Enable(enabled);
}

BOOL CBasicOleTarCmdHndl::GetCommandState(DWORD id, BOOL *decided)
{
    const OLECMDTARHNDLENTRY *entry = FindCommand(id);
    BOOL dependent = entry && entry->bServerDependent;
    // decided is TRUE for every server-dependent entry, even when the owner is missing or the
    // query fails, so such commands show as disabled instead of taking the default.
    if (decided)
        *decided = dependent;
    if (!dependent || !m_pOwner)
        return FALSE;
    CComPtr<IQelServerState> server;
    LONG state = 0;
    // The CComPtr holds the reference that QueryInterface adds and releases it when it goes out of
    // scope.
    if (FAILED(m_pOwner->QueryInterface(IID_IQelServerState, reinterpret_cast<void **>(&server))) || !server ||
        FAILED(server->GetServerState(&state)))
        return FALSE;
    return state != 0;
}

BOOL CBasicOleTarCmdHndl::GetDefaultCommandState()
{
    return TRUE;
}

BOOL CBasicOleTarCmdHndl::Exec(const GUID *group, DWORD id, DWORD options, VARIANT *in, VARIANT *out, HRESULT *hr)
{
    // Short-circuits, so a foreign group never reaches ExecCommand. FALSE means the command was
    // not this handler's; a command that fails still gives TRUE.
    return IsCmdGroup(group) && ExecCommand(id, options, in, out, hr);
}

BOOL CBasicOleTarCmdHndl::ExecCommand(DWORD id, DWORD options, VARIANT *in, VARIANT *out, HRESULT *hr)
{
    const OLECMDTARHNDLENTRY *entry = FindCommand(id);
    if (!entry)
        return FALSE;
    // Built before the try block, so Settle runs with the final result whatever happens inside.
    CCommandHandOver handOver(options, out);
    HRESULT result = S_OK;
    try {
        CVariantArray arguments(in, FALSE);
        // The results return into `out` when the list goes, also when the member throws.
        CVariantArray results(out, TRUE);
        if (entry->IsIndexed())
            result = (this->*entry->pfnIndexedHandler)(entry, &arguments, &results);
        else if (entry->pfnHandler)
            result = (this->*entry->pfnHandler)(&arguments, &results);
        else
            result = E_NOTIMPL; // an indexed member without the mark that names its form
    } catch (const _com_error &e) {
        // A _com_error, such as the one Connect raises, carries its HRESULT through unchanged.
        result = e.Error();
    } catch (CException *e) {
        // MFC throws exceptions by pointer, and the catcher must Delete them; only memory
        // exceptions map to E_OUTOFMEMORY.
        result = e->IsKindOf(RUNTIME_CLASS(CMemoryException)) ? E_OUTOFMEMORY : E_FAIL;
        e->Delete();
    } catch (const std::bad_alloc &) {
        result = E_OUTOFMEMORY;
    }
    handOver.Settle(result, in, out);
    if (hr)
        *hr = result;
    // TRUE tells the caller the command was found and run; its success or failure reaches the
    // caller only through *hr.
    return TRUE;
}

HRESULT CBasicOleTarCmdHndl::GetHandlerStatus()
{
    return S_OK;
}

void CBasicOleTarCmdHndl::SetServerInterface(IUnknown *owner)
{
    m_pOwner = owner;
}

void CBasicOleTarCmdHndl::SetHandlerFlag(int flag)
{
    m_nHandlerFlag = flag;
}

void CBasicOleTarCmdHndl::SetCommandTarget(IUnknown *target)
{
    m_pCommandTarget = target;
}

IUnknown *CBasicOleTarCmdHndl::GetCommandTarget(const GUID *group, DWORD id)
{
    // Returns a target only when delegation was chosen in InitCommandArrays and the command
    // belongs to this handler.
    return m_bDelegation && IsCmdGroup(group) && FindCommand(id) ? m_pCommandTarget : nullptr;
}

BOOL CBasicOleTarCmdHndl::GetCommandText(CString &text)
{
    text.Empty();
    return TRUE;
}

CViewSrvItemObj *CBasicOleTarCmdHndl::GetItemObj(int index) const
{
    // Out-of-range indexes give NULL instead of an array assertion.
    if (index < 0 || index >= m_itemObjects.GetSize())
        return nullptr;
    return static_cast<CViewSrvItemObj *>(m_itemObjects[index]);
}

CViewSrvItemObj *CBasicOleTarCmdHndl::GetFirstItemObj() const
{
    // Returns the item of the lowest entry index that has one.
    for (int i = 0; i < m_itemObjects.GetSize(); ++i) {
        if (m_itemObjects[i])
            return static_cast<CViewSrvItemObj *>(m_itemObjects[i]);
    }
    return nullptr;
}

BOOL CBasicOleTarCmdHndl::IsRegistered(int index) const
{
    // Indexes out of range count as not registered.
    return index >= 0 && index < m_registered.GetSize() && m_registered[index] != 0;
}
