/*
 * A tree-and-column watch control bound to a debug server. InitServer takes the server, a storage
 * and a tree interface, starts symbol processing, registers its window messages, asks for the
 * register map and subscribes to target-state and pattern events; ReleaseServer undoes all of it,
 * and it runs again on each InitServer and in the destructor. Each item's variable object is
 * counted per hold in m_objects and is found from its COM identity when a value notice arrives.
 * Reads go to the server only once the target state reaches stopped; until then objects wait in
 * m_deferred, and a stop counter lets a refresh read each root object once per stop. Events post
 * registered messages, and WindowProc hands those to the refresh, notice, PC-read and deferred
 * handlers.
 */
#include "commonwatchcontrol.h"

#include "watchresources.h"

#include <afxinputmap.h>
#include <drawnlisttip.h>

#include <hostcmdgroups.h>
#include <hostinterfaces.h>
#include <oletarcmdcaller.h>
#include <qelcommvariable.h>
#include <qelhostframe.h>

#include <comerror.h>

namespace {

// The host's communication-queue commands: a new variable object (command 200 with this
// number), the register object.
const DWORD kCommVariable = 8;
const DWORD kTargetAccess = 202;

const DWORD kAddedListStyle = 0x280;
const DWORD kAddedListExStyle = 0x07D00000;

} // namespace

BEGIN_MESSAGE_MAP(CCommonWatchControl, DrawnTreeCtrl)
    ON_WM_SIZE()
    ON_WM_MOUSEMOVE()
    ON_EN_UPDATE(1, OnEditUpdate)
END_MESSAGE_MAP()

CCommonWatchControl::CCommonWatchControl() : m_codeAddress(static_cast<DWORD>(-1), static_cast<DWORD>(-1), static_cast<DWORD>(-1))
{
}

CCommonWatchControl::~CCommonWatchControl()
{
    // ReleaseServer runs while the window still exists, because its unregistering and item
    // deletion need m_hWnd.
    ReleaseServer();
    if (m_hWnd != nullptr)
        DestroyWindow();
    ExitControl();
}

void CCommonWatchControl::InitControl()
{
    ModifyListStyles(0, kAddedListStyle, 0, kAddedListExStyle, FALSE);
    SetColumnText(0, "Name");
    InsertColumn(1, "Value", LVCFMT_LEFT, 0, 1, FALSE);
    // The guards let InitControl run more than once without making a second image list or font.
    if (m_images.m_hImageList == nullptr && m_images.Create(IDB_WATCH_IMAGES, 16, 0, RGB(255, 255, 255)))
        SetImageList(&m_images, TVSIL_NORMAL);
    if (m_boldFont.m_hObject == nullptr) {
        LOGFONTA font{};
        CFont *label = GetLabelFont();
        // Without a label font there is no bold font.
        if (label != nullptr && label->GetLogFont(&font) != 0) {
            font.lfWeight = FW_BOLD;
            m_boldFont.CreateFontIndirect(&font);
        }
    }
    if (GetTip() != nullptr)
        GetTip()->EnableCustomText();
    CRect client;
    CWnd::GetClientRect(&client);
    ResizeColumns(client.Width(), GetColumnWidth(0));
}

void CCommonWatchControl::ExitControl()
{
    // The image list is taken from the tree before it is deleted.
    if (m_hWnd != nullptr)
        SetImageList(nullptr, TVSIL_NORMAL);
    m_images.DeleteImageList();
    m_boldFont.DeleteObject();
}

BOOL CCommonWatchControl::InitServer(IUnknown *debugServer, IUnknown *storage, IUnknown *tree)
{
    // Any earlier server is let go first, so InitServer can be called again.
    ReleaseServer();
    // The tree interface is kept without a reference of its own.
    m_pTree = tree;
    CComQIPtr<IStorage> stg(storage);
    // A storage object is made even when the argument is null or not an IStorage; the query then
    // gives null.
    m_pStorage = std::make_unique<CStorage>(stg);
    // Without a server the control works on the storage alone and still succeeds.
    if (debugServer == nullptr)
        return TRUE;
    m_pDbgSrv = debugServer;
    // This reference is given back in ReleaseServer, also after a failure below.
    m_pDbgSrv->AddRef();
    try {
        m_pSymProc = std::make_unique<CSymbolProcessing>(debugServer, FALSE, FALSE);
        m_messages.request = m_pSymProc->GetRequestMessage();
        m_messages.refresh = RegisterWindowMessageA("QELWATCHREFRESH");
        m_messages.notice = RegisterWindowMessageA("QELWATCHVALUENOTICE");
        m_messages.readPc = RegisterWindowMessageA("QELWATCHREADPC");
        m_messages.deferred = RegisterWindowMessageA("QELWATCHDEFERRED");
        COleTarCmdCaller caller(debugServer, &CGID_QelHostCommands);
        caller.ExecForObject(kTargetAccess, &m_pTargetAccess);
        // The window handle serves as the requester's number for the register map.
        int requester = static_cast<int>(reinterpret_cast<INT_PTR>(m_hWnd));
        int request = m_pSymProc->RequestRegisterMap(requester);
        if (request != 0) {
            BOOL loaded = m_pSymProc->IsDatabase();
            // With a database loaded, the host's register ids replace the map's indexes; otherwise
            // the map is kept as it comes.
            m_pSymProc->RegisterRegisterMapCallback(request, loaded ? OnRegisterMap : OnRegisterMapKept,
                                                    reinterpret_cast<DWORD_PTR>(this));
        }
        CTarStateEventSink::Advise(debugServer);
        CQelPatternSink::Advise(debugServer);
        CComQIPtr<IQelTargetState> state(debugServer);
        // If the query fails, the earlier state stays.
        ULONG current = m_targetState;
        if (state != nullptr && SUCCEEDED(state->GetTargetState(&current)))
            m_targetState = current;
        CComQIPtr<IQelRefreshWindows> windows(debugServer);
        if (windows != nullptr)
            windows->Register(static_cast<LONG>(reinterpret_cast<INT_PTR>(m_hWnd)), m_messages.refresh);
    } catch (_com_error &) {
        // Any _com_error above ends the set-up with an error text; whatever was already set up
        // stays until ReleaseServer.
        SetError("The debug server's services cannot be reached.");
        return FALSE;
    }
    return TRUE;
}

void CCommonWatchControl::ReleaseServer()
{
    if (m_pDbgSrv != nullptr) {
        CComQIPtr<IQelRefreshWindows> windows(m_pDbgSrv);
        if (windows != nullptr && m_hWnd != nullptr)
            windows->Unregister(static_cast<LONG>(reinterpret_cast<INT_PTR>(m_hWnd)));
    }
    CTarStateEventSink::Unadvise();
    CQelPatternSink::Unadvise();
    // Symbol processing is detached before it is destroyed.
    if (m_pSymProc != nullptr)
        m_pSymProc->Detach();
    m_pSymProc.reset();
    m_pending.clear();
    m_membersSharers.clear();
    m_membersRequests.clear();
    // A batch that was begun and never committed lets its objects go too.
    m_batch.clear();
    if (m_hWnd != nullptr)
        DrawnTreeBaseC::DeleteAllItems();
    m_deferred.clear();
    m_readAtStop.clear();
    m_stopRefreshDue = false;
    m_hNewVariable = nullptr;
    m_hContextItem = nullptr;
    m_pTargetAccess.Release();
    m_pBrowser.Release();
    m_registerNumbers.Clear();
    m_registerNames.Clear();
    m_registerMapKnown = false;
    m_pcReadWaiting = false;
    m_pStorage.reset();
    // The server is released last, after every use of it above, and all fields are reset so a
    // later InitServer starts from nothing.
    if (m_pDbgSrv != nullptr)
        m_pDbgSrv->Release();
    m_pDbgSrv = nullptr;
    m_pTree = nullptr;
}

void CCommonWatchControl::OnRegisterMap(CRegisterMapTagArray *registers, DWORD_PTR context)
{
    reinterpret_cast<CCommonWatchControl *>(context)->KeepRegisterMap(*registers, true);
}

void CCommonWatchControl::OnRegisterMapKept(CRegisterMapTagArray *registers, DWORD_PTR context)
{
    reinterpret_cast<CCommonWatchControl *>(context)->KeepRegisterMap(*registers, false);
}

void CCommonWatchControl::KeepRegisterMap(const CRegisterMapTagArray &registers, bool tellHost)
{
    const INT_PTR count = registers.GetSize();
    // Numbers hold two slots per register and names one: with 3 registers there are 6 numbers and
    // 3 names, and register 1 sits at numbers 2 and 3 and at name 1.
    SAFEARRAYBOUND numberBound = {static_cast<ULONG>(2 * count), 0};
    SAFEARRAYBOUND nameBound = {static_cast<ULONG>(count), 0};
    SAFEARRAY *numbers = SafeArrayCreate(VT_I4, 1, &numberBound);
    SAFEARRAY *names = SafeArrayCreate(VT_BSTR, 1, &nameBound);
    // If either array cannot be made, the old map stays.
    if (numbers == nullptr || names == nullptr) {
        SafeArrayDestroy(numbers);
        SafeArrayDestroy(names);
        return;
    }
    // Host ids are asked for only when tellHost is set and the host's register object is there.
    IQelTargetAccess *access = tellHost ? static_cast<IQelTargetAccess *>(m_pTargetAccess.p) : nullptr;
    for (INT_PTR i = 0; i < count; ++i) {
        const RegisterMapTag &reg = registers[i];
        LONG index = reg.RegisterIndex;
        BSTR name = reg.Name.AllocSysString();
        if (access != nullptr) {
            LONG id = -1;
            // The map's own index stays when the host cannot name the register.
            if (SUCCEEDED(access->GetRegisterId(name, &id)))
                index = id;
        }
        LONG at = static_cast<LONG>(2 * i);
        LONG number = reg.Number;
        SafeArrayPutElement(numbers, &at, &number);
        ++at;
        SafeArrayPutElement(numbers, &at, &index);
        LONG position = static_cast<LONG>(i);
        // SafeArrayPutElement stores its own copy of a BSTR, so the string is freed right after.
        SafeArrayPutElement(names, &position, name);
        SysFreeString(name);
    }
    // The old arrays are freed with the old variants before the new ones are put in.
    m_registerNumbers.Clear();
    m_registerNames.Clear();
    V_VT(&m_registerNumbers) = VT_ARRAY | VT_I4;
    V_ARRAY(&m_registerNumbers) = numbers;
    V_VT(&m_registerNames) = VT_ARRAY | VT_BSTR;
    V_ARRAY(&m_registerNames) = names;
    m_registerMapKnown = true;
    // A stop that came before the map was read is refreshed now rather than lost.
    if (m_pcReadWaiting) {
        m_pcReadWaiting = false;
        OnReadPc();
    }
}

CComPtr<IQelCommVariableObj> CCommonWatchControl::NewVariableObject()
{
    CComPtr<IQelCommVariableObj> variable;
    if (m_pDbgSrv == nullptr)
        return variable;
    CComPtr<IUnknown> object;
    COleTarCmdCaller caller(m_pDbgSrv, &CGID_QelHostCommands);
    if (FAILED(caller.RequestCommVariable(kCommVariable, nullptr, &object)) || object == nullptr)
        return variable;
    CComQIPtr<IQelValueNotices> notices(object);
    if (notices != nullptr)
        notices->SetNotifyWindow(static_cast<LONG>(reinterpret_cast<INT_PTR>(m_hWnd)), m_messages.notice);
    // The query's result is not checked; variable stays null when the object lacks the interface.
    object->QueryInterface(qel_uuidof<IQelCommVariableObj>(), reinterpret_cast<void **>(&variable));
    // An object gets the register map only if the map is known when the object is made.
    if (variable != nullptr && m_registerMapKnown)
        variable->SetRegisterMap(m_registerNumbers, m_registerNames);
    return variable;
}

void CCommonWatchControl::HoldObject(IUnknown *object)
{
    if (object == nullptr)
        return;
    // Every hold adds one reference and adds one to the object's count in m_objects.
    object->AddRef();
    if (++m_objects[object] == 1) {
        CComPtr<IUnknown> self;
        // The identity key is the object's IUnknown pointer, which COM keeps the same across all
        // its interfaces; the reference the query adds is released at the end of the block.
        object->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&self));
        m_identities[reinterpret_cast<LPARAM>(self.p)] = object;
    }
}

void CCommonWatchControl::DropObject(IUnknown *object)
{
    auto held = m_objects.find(object);
    // An object that was never held is not released.
    if (held == m_objects.end())
        return;
    if (--held->second == 0) {
        m_objects.erase(held);
        CComPtr<IUnknown> self;
        object->QueryInterface(IID_IUnknown, reinterpret_cast<void **>(&self));
        auto known = m_identities.find(reinterpret_cast<LPARAM>(self.p));
        // The identity entry is removed only if it still names this pointer.
        if (known != m_identities.end() && known->second == object)
            m_identities.erase(known);
        m_readAtStop.erase(object);
        // Waiting reads of the object are dropped together with their references.
        for (auto waiting = m_deferred.begin(); waiting != m_deferred.end();) {
            if (waiting->p == object)
                waiting = m_deferred.erase(waiting);
            else
                ++waiting;
        }
        if (m_pDbgSrv != nullptr) {
            CComQIPtr<IQelVariableUpdate> update(m_pDbgSrv);
            if (update != nullptr)
                update->Withdraw(object);
        }
    }
    // The release comes last because it may free the object used above.
    object->Release();
}

void CCommonWatchControl::UpdateObject(IUnknown *object, LONG write)
{
    if (object == nullptr || m_pDbgSrv == nullptr)
        return;
    // Before the target stops, the object waits in m_deferred, only once, holding a reference.
    if (m_targetState < QEL_TARGET_STOPPED) {
        for (const CComPtr<IUnknown> &waiting : m_deferred)
            if (waiting.p == object)
                return;
        m_deferred.emplace_back(object);
        return;
    }
    CComQIPtr<IQelVariableUpdate> update(m_pDbgSrv);
    if (update != nullptr)
        update->Update(object, 0, write);
    // Only a read stamps the stop number; a write leaves the stamp as it was.
    if (write == 0)
        m_readAtStop[object] = m_stops;
}

void CCommonWatchControl::UpdateObjectOncePerStop(IUnknown *object)
{
    auto read = m_readAtStop.find(object);
    // For example, with m_stops at 4 an object read at stop 4 is skipped; after NoteStop makes it
    // 5, the object is read again.
    if (read == m_readAtStop.end() || read->second != m_stops)
        UpdateObject(object, 0);
}

void CCommonWatchControl::NoteStop()
{
    // A new number makes every earlier stamp stale.
    ++m_stops;
    m_stopRefreshDue = true;
}

// A notice of a new program position is a stop, also one without a change of state.
void CCommonWatchControl::OnTargetStateNotify(ULONG, ULONG second)
{
    if (second == kPositionNotice)
        NoteStop();
}

void CCommonWatchControl::OnTargetStateChange(ULONG oldState, ULONG newState)
{
    ULONG before = m_targetState;
    m_targetState = newState;
    if (newState == QEL_TARGET_STOPPED)
        NoteStop();
    // A run that ended in a stop, judged by the old state given or by the last one seen; RUNNING
    // to STOPPED posts a PC read.
    bool stopped = (oldState == QEL_TARGET_RUNNING || before == QEL_TARGET_RUNNING) && newState == QEL_TARGET_STOPPED;
    // Objects that waited below stopped are read once the state reaches stopped or beyond: NONE to
    // STOPPED with one object waiting posts both messages.
    bool waiting = before < QEL_TARGET_STOPPED && newState >= QEL_TARGET_STOPPED && !m_deferred.empty();
    if ((stopped || waiting) && m_hWnd != nullptr) {
        m_bRefreshPending = TRUE;
        // The work is posted rather than done inside the event.
        PostMessage(m_messages.readPc, 0, 0);
        if (waiting)
            PostMessage(m_messages.deferred, 0, 0);
    }
}

// Every pattern event asks for a full refresh: the host may send a range without a
// begin and an end around it.
void CCommonWatchControl::OnPatternBegin(ULONG pattern)
{
    CQelPatternSink::OnPatternBegin(pattern);
    QueueFullRefresh();
}

HRESULT CCommonWatchControl::OnPatternRange(ULONG kind, ULONG start, ULONG length)
{
    // The base's answer is passed on unchanged.
    HRESULT answer = CQelPatternSink::OnPatternRange(kind, start, length);
    QueueFullRefresh();
    return answer;
}

void CCommonWatchControl::OnPatternEnd(ULONG first, ULONG second)
{
    CQelPatternSink::OnPatternEnd(first, second);
    QueueFullRefresh();
}

LRESULT CCommonWatchControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // RegisterWindowMessageA gives 0 on failure, so WM_NULL cannot match a message number that
    // failed to register.
    if (message != 0 && m_pSymProc != nullptr) {
        try {
            if (message == m_messages.request)
                return m_pSymProc->OnRequestMessage(wParam, lParam);
            if (message == m_messages.refresh) {
                OnRefresh();
                return 0;
            }
            if (message == m_messages.notice) {
                OnValueNotice(lParam);
                return 0;
            }
            if (message == m_messages.readPc) {
                OnReadPc();
                return 0;
            }
            if (message == m_messages.deferred) {
                OnDeferred();
                return 0;
            }
        } catch (_com_error &) {
            return 0;
        } catch (CException *exception) {
            // An MFC exception object must be deleted by whoever catches it.
            exception->Delete();
            return 0;
        }
    }
    return DrawnTreeCtrl::WindowProc(message, wParam, lParam);
}

void CCommonWatchControl::OnRefresh()
{
    RefreshRoots(m_stopRefreshDue);
}

void CCommonWatchControl::RefreshRoots(bool unreadOnly)
{
    m_stopRefreshDue = false;
    // Only top-level items are refreshed, and each item's data is its object.
    for (HTREEITEM item = GetRootItem(); item != nullptr; item = GetNextSiblingItem(item)) {
        IUnknown *object = reinterpret_cast<IUnknown *>(GetItemData(item));
        if (object != nullptr && unreadOnly)
            UpdateObjectOncePerStop(object);
        else if (object != nullptr)
            UpdateObject(object, 0);
    }
}

void CCommonWatchControl::OnValueNotice(LPARAM identity)
{
    // Only looked up: the object may be gone by the time its notice comes. One notice
    // comes per object refreshed, so the lookup does not go through every object.
    auto known = m_identities.find(identity);
    if (known == m_identities.end())
        return;
    CComQIPtr<IQelCommVariableObj> variable(known->second);
    if (variable != nullptr)
        variable->UpdateItemText(0);
    Invalidate(FALSE);
}

void CCommonWatchControl::OnReadPc()
{
    // The register object is called directly, as the host gives it.
    IQelTargetAccess *direct = static_cast<IQelTargetAccess *>(m_pTargetAccess.p);
    ULONG pc = 0;
    // With the host's register object but no map yet, the read waits for KeepRegisterMap.
    if (!m_registerMapKnown && direct != nullptr) {
        m_pcReadWaiting = true;
        m_bRefreshPending = FALSE;
        return;
    }
    // Without the register object or a PC value, the refresh is given up.
    if (direct == nullptr || FAILED(direct->GetCurrentAddress(&pc))) {
        m_bRefreshPending = FALSE;
        return;
    }
    m_codeAddress = CAddressValue(pc, 1, 0);
    QueueRefresh();
}

void CCommonWatchControl::OnDeferred()
{
    // With no target, the waiting objects stay for later.
    if (m_targetState <= QEL_TARGET_NONE)
        return;
    std::vector<CComPtr<IUnknown>> waiting;
    // The list is emptied before the reads, so objects that come to wait meanwhile stay for the
    // next round.
    waiting.swap(m_deferred);
    CComQIPtr<IQelVariableUpdate> update(m_pDbgSrv);
    // Objects that are no longer held are skipped.
    for (const CComPtr<IUnknown> &object : waiting)
        if (update != nullptr && m_objects.count(object.p) != 0)
            update->Update(object, 1, 0);
}

void CCommonWatchControl::Remember(int requestId, HTREEITEM item)
{
    // Request 0 is never remembered, and a repeated id replaces the earlier item.
    if (requestId != 0)
        m_pending[requestId] = item;
}

HTREEITEM CCommonWatchControl::TakePending(int requestId)
{
    auto found = m_pending.find(requestId);
    // An unknown or already taken id gives null, so each answer is used only once.
    if (found == m_pending.end())
        return nullptr;
    HTREEITEM item = found->second;
    m_pending.erase(found);
    return item;
}

void CCommonWatchControl::NoteRefusedRequest(LPCSTR what)
{
    // Without symbol processing the error shows as -1.
    int lastError = m_pSymProc != nullptr ? m_pSymProc->GetLastError() : -1;
    m_strError.Format("The symbol server did not take %s (error %d).", what, lastError);
}
