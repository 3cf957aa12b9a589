/*
 * Issues requests to the symbol server through its IQelSymbol interface and keeps what they left.
 * Attach takes the server; each Request method turns its texts into BSTRs and goes through Submit,
 * which resolves the requester, calls the server, keeps the error code and records the returned
 * id. In event mode the server's ready event reaches OnSymbolProcReadyState, possibly on the
 * server's thread, which posts it to a hidden window so that OnRequestMessage runs the owner's
 * handling on the window's thread; m_noticeLock guards the window handle that both threads share.
 * Detach and the destructor delete every open request and take the window down.
 */
#include "symbolprocessing.h"

// One message number for all instances, 0 until the first EnsureRequestWindow copies the
// registered value in; the message map reads this variable when a message is dispatched.
UINT CRequestWindow::s_nRequestMessage = 0;

BEGIN_MESSAGE_MAP(CRequestWindow, CWnd)
    ON_REGISTERED_MESSAGE(CRequestWindow::s_nRequestMessage, OnRequestMessage)
END_MESSAGE_MAP()

LRESULT CRequestWindow::OnRequestMessage(WPARAM wParam, LPARAM lParam)
{
    // Forwards the posted wParam and lParam unchanged to the owning client, on the thread that
    // created the window.
    return m_pOwner->OnRequestMessage(wParam, lParam);
}

// RegisterWindowMessage yields the same number for the same text within a session, so every client
// and its window agree on it.
CSymbolProcessing::CSymbolProcessing(BOOL eventMode)
    : m_nRequestMessage(RegisterWindowMessage("QELSYMBOLREQUEST")), m_bEventMode(eventMode)
{
    // The framework's map is made with 17 buckets and brought to 13.
    m_requests.InitHashTable(13);
}

CSymbolProcessing::CSymbolProcessing(IUnknown *server, BOOL createWindowNow, BOOL eventMode)
    : CSymbolProcessing(eventMode)
{
    // Attach's result is not checked: with a server lacking IQelSymbol the client stays
    // unattached, and each request then ends in NoCallPossible.
    Attach(server);
    // Only the value 1 creates the window now; otherwise ResolveRequester creates it when the
    // first request needs it.
    if (createWindowNow == 1)
        EnsureRequestWindow();
}

CSymbolProcessing::~CSymbolProcessing()
{
    // A callback may destroy the client: the deliveries under way touch nothing of it
    // from here on, and the last of them lets go of the windows retired meanwhile.
    Detach();
    // Detach runs first because it may park a window still in delivery in m_delivery's retired
    // list.
    m_delivery->clientAlive = false;
}

BOOL CSymbolProcessing::Attach(IUnknown *server)
{
    if (server == nullptr)
        return FALSE;
    // The first server must offer IQelSymbol; a later call succeeds only for the same COM object,
    // compared by identity, and then only refreshes m_controllerInfo.
    if (m_pServerObject == nullptr) {
        CComQIPtr<IQelSymbol> symbol(server);
        if (!symbol)
            return FALSE;
        m_pSymbol = symbol;
        m_pServerObject = server;
    } else if (!m_pServerObject.IsEqualObject(server)) {
        return FALSE;
    }
    m_controllerInfo = server;
    // FALSE when m_controllerInfo stays empty after the assignment, though the symbol link and the
    // server object are still kept.
    return m_pSymbol != nullptr && !!m_controllerInfo ? TRUE : FALSE;
}

void CSymbolProcessing::Detach()
{
    // A notice already on its way finds no window, and its request is deleted below.
    {
        std::lock_guard<std::mutex> lock(m_noticeLock);
        m_hNoticeWindow = nullptr;
    }
    // Ended before the cancel, so no ready event for a deleted request comes in from here on; the
    // cut waits for an event already in progress.
    CSymProcRdySink::Unadvise();
    // Needs m_pSymbol to reach the server, so it runs before the releases below.
    CancelAllRequests();
    DestroyRequestWindow();
    m_pSymbol.Release();
    m_controllerInfo.Release();
    m_pServerObject.Release();
}

void CSymbolProcessing::SetErrorCallback(ErrorCallback callback, DWORD_PTR context)
{
    m_pErrorCallback = callback;
    m_errorContext = context;
}

void CSymbolProcessing::KeepResult(HRESULT hr)
{
    // For example, E_FAIL (0x80004005) keeps its low word 0x4005 and gives 5; S_FALSE, which is 1,
    // gives 1 - 0x4000 = -16383.
    m_nLastError = hr == S_OK ? 0 : static_cast<int>(hr & 0xFFFF) - 0x4000;
}

HWND CSymbolProcessing::EnsureRequestWindow()
{
    // Made once per client; after a failed creation the pointer is null again, so the next call
    // tries anew.
    if (m_pRequestWindow == nullptr) {
        m_pRequestWindow = new CRequestWindow(this);
        // The shared message map matches on this static, so it is set before the window can
        // receive anything.
        CRequestWindow::s_nRequestMessage = m_nRequestMessage;
        LPCTSTR windowClass = AfxRegisterWndClass(0, nullptr, nullptr, nullptr);
        // A 1x1 popup without WS_VISIBLE and without a parent, used only to receive posted
        // messages on this thread.
        if (!m_pRequestWindow->CreateEx(0, windowClass, "QELSYMBOLREQUEST", WS_POPUP, 1, 1, 1, 1, nullptr, nullptr)) {
            delete m_pRequestWindow;
            m_pRequestWindow = nullptr;
            return nullptr;
        }
        // Published under the lock because OnSymbolProcReadyState reads the handle from the
        // server's thread.
        std::lock_guard<std::mutex> lock(m_noticeLock);
        m_hNoticeWindow = m_pRequestWindow->GetSafeHwnd();
    }
    // A window destroyed by other means gives nullptr here, and the object is not recreated while
    // the pointer is set.
    return IsWindow(m_pRequestWindow->GetSafeHwnd()) ? m_pRequestWindow->GetSafeHwnd() : nullptr;
}

void CSymbolProcessing::DestroyRequestWindow()
{
    {
        std::lock_guard<std::mutex> lock(m_noticeLock);
        m_hNoticeWindow = nullptr;
    }
    CRequestWindow *window = m_pRequestWindow;
    // Taken out before DestroyWindow, so a call made during the destruction finds no window to
    // destroy a second time.
    m_pRequestWindow = nullptr;
    if (window == nullptr)
        return;
    window->DestroyWindow();
    // The window may be the one whose notice is being delivered right now (a callback
    // that detaches or destroys the client): the object stays until that delivery is
    // over.
    if (m_delivery->delivering > 0)
        m_delivery->retiredWindows.push_back(window);
    else
        delete window;
}

BOOL CSymbolProcessing::ResolveRequester(int requester, int *value)
{
    if (value == nullptr)
        return FALSE;
    // An explicit requester passes through unchanged; only kDefaultRequester is resolved here.
    if (requester != kDefaultRequester) {
        *value = requester;
        return TRUE;
    }
    *value = -1;
    if (!m_bEventMode) {
        HWND window = EnsureRequestWindow();
        // The window handle, cut to int, becomes the in-value; without a window -1 goes to the
        // server and the request still goes ahead.
        if (window != nullptr)
            *value = static_cast<int>(reinterpret_cast<INT_PTR>(window));
        return TRUE;
    }
    // Event mode: the server fires the ready event, and the sink needs the window to hand
    // each notice over to this thread.
    if (m_pServerObject == nullptr || EnsureRequestWindow() == nullptr)
        return FALSE;
    // Advised once; later requests reuse the same connection.
    if (CSymProcRdySink::IsAdvised())
        return TRUE;
    // FALSE from Advise makes Submit call NoCallPossible and return 0.
    return CSymProcRdySink::Advise(m_pServerObject);
}

void CSymbolProcessing::OnSymbolProcReadyState(int requestId)
{
    // The lock keeps Detach from clearing the handle between the test and the post; PostMessage
    // returns at once, so the server's thread never waits for the owner's handler.
    std::lock_guard<std::mutex> lock(m_noticeLock);
    if (m_hNoticeWindow != nullptr)
        PostMessage(m_hNoticeWindow, m_nRequestMessage, static_cast<WPARAM>(-1), static_cast<LPARAM>(requestId));
}

// Issues one request: resolves the requester into the id argument's in-value, calls the
// server and keeps what it answered.
template <class Method, class... Args>
int CSymbolProcessing::Submit(Method method, int requester, Args... args)
{
    // Without a server link no requester is resolved and nothing is recorded.
    if (m_pSymbol == nullptr) {
        NoCallPossible();
        return 0;
    }
    int request = 0;
    if (!ResolveRequester(requester, &request)) {
        NoCallPossible();
        return 0;
    }
    // The resolved requester goes in through the last argument, and the same variable comes back
    // holding the server's id for the new request.
    HRESULT hr = (m_pSymbol->*method)(args..., &request);
    KeepResult(hr);
    // A failed call or id 0 yields 0 and records nothing; for example, S_OK with id 7 puts 7 into
    // m_issued and returns it, so CancelAllRequests can delete it later.
    if (FAILED(hr) || request == 0)
        return 0;
    m_issued.insert(request);
    return request;
}

namespace {

// A text argument; `missing` stands for a text left out.
CComBSTR TextArgument(LPCSTR text, LPCSTR missing)
{
    // The text is copied into a new BSTR; a null text is replaced by the given fallback before the
    // copy.
    return CComBSTR(text != nullptr ? text : missing);
}

} // namespace

int CSymbolProcessing::LoadFile(LPCSTR path, LONG programId, HWND progressWindow, int requester)
{
    CComBSTR file = TextArgument(path, "");
    // The handle is cut to LONG to fit the server's argument.
    LONG window = static_cast<LONG>(reinterpret_cast<INT_PTR>(progressWindow));
    int id = Submit(&IQelSymbol::LoadFile, requester, file.m_str, programId, window);
    // Path and program are kept only for an issued request, under its id, until CancelAllRequests
    // empties m_loads.
    if (id != 0) {
        ProgramLoadResult load;
        load.Path = path != nullptr ? path : "";
        load.ProgramId = programId;
        m_loads.SetAt(id, load);
    }
    return id;
}

int CSymbolProcessing::RequestSections(int requester)
{
    return Submit(&IQelSymbol::Sections, requester);
}

int CSymbolProcessing::RequestSectionByAddress(LONG addressMode, LONG addressValue, int requester)
{
    return Submit(&IQelSymbol::SectionByAddress, requester, addressMode, addressValue);
}

int CSymbolProcessing::RequestSourceFiles(int requester)
{
    return Submit(&IQelSymbol::SourceFiles, requester);
}

int CSymbolProcessing::RequestSourceFileByAddress(LONG addressMode, LONG addressValue, int requester)
{
    return Submit(&IQelSymbol::SourceFileByAddress, requester, addressMode, addressValue);
}

int CSymbolProcessing::RequestSourceFileLines(LONG addressMode, LONG addressValue, LONG length, int requester)
{
    return Submit(&IQelSymbol::SourceFileLines, requester, addressMode, addressValue, length);
}

int CSymbolProcessing::RequestLocation(LONG addressMode, LONG addressValue, int requester)
{
    return Submit(&IQelSymbol::Location, requester, addressMode, addressValue);
}

int CSymbolProcessing::RequestFunctions(int requester)
{
    return Submit(&IQelSymbol::Functions, requester);
}

int CSymbolProcessing::RequestFunctionByAddress(LONG addressMode, LONG addressValue, int requester)
{
    return Submit(&IQelSymbol::FunctionByAddress, requester, addressMode, addressValue);
}

int CSymbolProcessing::RequestSourceLinesOfSourceFile(LPCSTR path, int requester)
{
    CComBSTR file = TextArgument(path, "");
    return Submit(&IQelSymbol::SourceLinesOfSourceFile, requester, file.m_str);
}

int CSymbolProcessing::RequestSourceLineRangesByAddress(LONG addressMode, LONG addressValue, int requester)
{
    return Submit(&IQelSymbol::SourceLineRangesByAddress, requester, addressMode, addressValue);
}

int CSymbolProcessing::RequestGlobals(LPCSTR name, LPCSTR path, int requester)
{
    // A left-out name or file goes to the server as "*", whereas paths, program names and
    // descriptors elsewhere fall back to an empty text.
    CComBSTR pattern = TextArgument(name, "*"), file = TextArgument(path, "*");
    return Submit(&IQelSymbol::Globals, requester, pattern.m_str, file.m_str);
}

int CSymbolProcessing::RequestStatics(LPCSTR name, LPCSTR path, int requester)
{
    CComBSTR pattern = TextArgument(name, "*"), file = TextArgument(path, "*");
    return Submit(&IQelSymbol::Statics, requester, pattern.m_str, file.m_str);
}

int CSymbolProcessing::RequestVariablesInScope(LONG addressMode, LONG addressValue, LPCSTR name, int requester)
{
    CComBSTR pattern = TextArgument(name, "*");
    return Submit(&IQelSymbol::VariablesInScope, requester, addressMode, addressValue, pattern.m_str);
}

int CSymbolProcessing::RequestLocalsInScope(LONG addressMode, LONG addressValue, LPCSTR name, int requester)
{
    CComBSTR pattern = TextArgument(name, "*");
    return Submit(&IQelSymbol::LocalsInScope, requester, addressMode, addressValue, pattern.m_str);
}

int CSymbolProcessing::RequestVariableWithScope(LPCSTR name, int requester)
{
    CComBSTR pattern = TextArgument(name, "*");
    return Submit(&IQelSymbol::VariableWithScope, requester, pattern.m_str);
}

int CSymbolProcessing::RequestParameters(LONG addressMode, LONG addressValue, int requester)
{
    return Submit(&IQelSymbol::Parameters, requester, addressMode, addressValue);
}

int CSymbolProcessing::RequestVariableByIndex(LONG symbolIndex, int requester)
{
    return Submit(&IQelSymbol::VariableByIndex, requester, symbolIndex);
}

int CSymbolProcessing::RequestCodeLabel(LPCSTR name, int requester)
{
    CComBSTR pattern = TextArgument(name, "*");
    return Submit(&IQelSymbol::CodeLabel, requester, pattern.m_str);
}

int CSymbolProcessing::RequestDataLabel(LPCSTR name, int requester)
{
    CComBSTR pattern = TextArgument(name, "*");
    return Submit(&IQelSymbol::DataLabel, requester, pattern.m_str);
}

int CSymbolProcessing::RequestStartupLabels(LONG programId, LPCSTR mainFunction, LPCSTR entryPoint, int requester)
{
    CComBSTR main = TextArgument(mainFunction, ""), entry = TextArgument(entryPoint, "");
    return Submit(&IQelSymbol::StartupLabels, requester, programId, main.m_str, entry.m_str);
}

int CSymbolProcessing::RequestBreakpointDescription(LONG addressMode, LONG addressValue, int requester)
{
    return Submit(&IQelSymbol::BreakpointDescription, requester, addressMode, addressValue);
}

int CSymbolProcessing::RequestBreakpointAddresses(LPCSTR descriptor, LONG flag, int requester)
{
    CComBSTR text = TextArgument(descriptor, "");
    return Submit(&IQelSymbol::BreakpointAddresses, requester, flag, text.m_str);
}

int CSymbolProcessing::RequestRegisterMap(int requester)
{
    return Submit(&IQelSymbol::RegisterMap, requester);
}

int CSymbolProcessing::RequestMembersOfType(LONG typeIndex, int requester)
{
    return Submit(&IQelSymbol::MembersOfType, requester, typeIndex);
}

int CSymbolProcessing::RequestType(LPCSTR name, int requester)
{
    CComBSTR text = TextArgument(name, "");
    return Submit(&IQelSymbol::Type, requester, text.m_str);
}

int CSymbolProcessing::RequestLifetime(LONG symbolIndex, int requester)
{
    return Submit(&IQelSymbol::Lifetime, requester, symbolIndex);
}

int CSymbolProcessing::RequestVarEdMapping(LONG symbolIndex, int requester)
{
    return Submit(&IQelSymbol::VarEdMapping, requester, symbolIndex);
}

int CSymbolProcessing::RequestVarEdVariables(int requester)
{
    return Submit(&IQelSymbol::VarEdVariables, requester);
}

BOOL CSymbolProcessing::IsDatabase()
{
    if (m_pSymbol == nullptr) {
        NoCallPossible();
        return FALSE;
    }
    LONG loaded = 0;
    HRESULT hr = m_pSymbol->IsDatabase(&loaded);
    KeepResult(hr);
    // S_FALSE or any success code other than S_OK counts as FALSE, whatever `loaded` holds.
    return hr == S_OK && loaded != 0;
}

void CSymbolProcessing::CancelAllRequests()
{
    // Every open request is deleted, also after one the server refuses (it may have
    // dropped that one itself), so that none stays behind there.
    std::set<int> open = m_issued;
    POSITION position = m_requests.GetStartPosition();
    while (position != nullptr) {
        int id = 0;
        SymbolRequestTag tag;
        m_requests.GetNextAssoc(position, id, tag);
        // Collected in a set, so an id that is both issued and held in m_requests is deleted only
        // once.
        open.insert(id);
    }
    // Without a server link only the local records are dropped; DeleteRequest's answers are not
    // checked.
    if (m_pSymbol != nullptr) {
        for (int id : open)
            m_pSymbol->DeleteRequest(id);
    }
    // All four records end empty, whatever the server answered.
    m_requests.RemoveAll();
    m_issued.clear();
    m_notified.clear();
    m_loads.RemoveAll();
}
