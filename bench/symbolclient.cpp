/*
 * Drives a symbol server through COM for a benchmark. Start sets up COM, registers the library,
 * makes and starts the host debug server, loads a program and finds the symbol database path in
 * the trace lines; Stop undoes these steps in reverse order and also runs from the destructor.
 * Each query method submits a request to IQelSymbol and hands it to Fetch. Fetch first has
 * Submitted wait, when the requester is the window, for the server's notice naming that request,
 * and then unpacks the answer into tag records. The wait pumps the calling thread's messages, so
 * queries that use the window must run on the thread that called Start.
 */
#include "symbolclient.h"

#include <hostcfgprofile.h>
#include <tagtransfer.h>

#include <dlfcn.h>

#include <chrono>
#include <type_traits>

namespace qelbench {

namespace {

// A request whose notice has not come after this long is taken as lost: the window's
// timer looks every so often, so that a server that never answers ends the run instead
// of hanging it.
const UINT kNoticeCheckMs = 10000;
// GetMessageA blocks until some message comes, so the kNoticeCheckMs timer wakes the wait loop to
// compare the elapsed time against this limit. A wait with no notice therefore ends after roughly
// 120 to 130 seconds.
const auto kNoticeTimeout = std::chrono::seconds(120);
const UINT_PTR kNoticeTimer = 1;

// The request that the window's thread waits for.
struct AwaitedNotice {
    int request = 0;
    bool arrived = false;
};
// Null while no wait is in progress, so notices that arrive then are dropped. Being thread-local,
// it is only seen by the window procedure on the thread that is waiting.
thread_local AwaitedNotice *t_awaited = nullptr;

LRESULT CALLBACK RequestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The message is registered by name, so it gets the same value that the server posts with.
    // lParam carries the request number, cut to int to match the number that the call returned.
    static const UINT requestMessage = RegisterWindowMessageA("QELSYMBOLREQUEST");
    if (message == requestMessage) {
        if (t_awaited != nullptr && static_cast<int>(lParam) == t_awaited->request)
            t_awaited->arrived = true;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

HWND CreateRequestWindow()
{
    // The class is registered once, on first use. If that fails, every later call returns null and
    // Start fails.
    static const bool registered = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = RequestWindowProc;
        windowClass.lpszClassName = "QueryBenchRequests";
        return RegisterClassA(&windowClass) != 0;
    }();
    // A 1x1 popup that is never shown. It exists only to receive posted notices and timer ticks.
    return registered ? CreateWindowExA(0, "QueryBenchRequests", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                        nullptr)
                      : nullptr;
}

std::string Hex(HRESULT hr)
{
    char text[16];
    // For example, E_FAIL is written as 0x80004005.
    snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(hr));
    return text;
}

} // namespace

SymbolClient::~SymbolClient()
{
    Stop();
}

bool SymbolClient::Fail(const std::string &what, HRESULT hr)
{
    // Only the latest failure is kept. Returning false lets callers write return Fail(...).
    m_failure = what + " (" + Hex(hr) + ")";
    return false;
}

bool SymbolClient::Start(const std::string &program)
{
    // With 0 as the flag, the thread joins the multithreaded apartment. S_FALSE also passes, and
    // it still needs a matching CoUninitialize.
    HRESULT hr = CoInitializeEx(nullptr, 0);
    if (FAILED(hr))
        return Fail("COM could not be initialised", hr);
    // Each flag records a finished step, so that Stop undoes only what a possibly partial Start
    // did.
    m_comStarted = true;
    m_services = std::make_unique<QelHost::HostServices>(stderr);
    hr = QelHost::RegisterKorvex(&m_library, false);
    if (FAILED(hr))
        return Fail("libKorvex.so could not be registered", hr);
    m_reports = std::make_shared<QelHost::HostReports>();
    if (!QelHost::MakeDebugger(CLSID_QelSymbol, m_debugger, m_reports))
        return Fail("the host debug-server object with its symbol server could not be made", E_FAIL);
    m_debuggerMade = true;

    CComPtr<IUnknown> profileObject;
    m_debugger.Host()->GetProfile(&profileObject);
    auto *profile = static_cast<QelHost::CHostCfgProfile *>(static_cast<IQelCfgProfile2 *>(profileObject.p));
    // The profile item is set before InitDebugger, so the server starts with it.
    profile->SetItem(u"System", u"AUTOLOADELF", CComVariant(false));
    CComObject<QelHost::CHostGuiServer> *gui = nullptr;
    // A null name makes a temporary compound file for the workspace.
    hr = StgCreateDocfile(nullptr, STGM_CREATE | STGM_READWRITE | STGM_SHARE_EXCLUSIVE, 0, &m_workspace);
    if (SUCCEEDED(hr))
        hr = CComObject<QelHost::CHostGuiServer>::CreateInstance(&gui);
    if (FAILED(hr))
        return Fail("the workspace storage or the GUI server could not be made", hr);
    m_guiServer = gui;
    if (!QelHost::InitDebugger(m_debugger, m_workspace, m_guiServer))
        return Fail("the symbol server did not start", E_FAIL);
    m_symbol = CComQIPtr<IQelSymbol>(m_debugger.debugServer);
    m_window = CreateRequestWindow();
    // SetTimer returns 0 on failure. Without the timer, a lost notice would block the wait loop
    // for good.
    if (m_symbol == nullptr || m_window == nullptr || SetTimer(m_window, kNoticeTimer, kNoticeCheckMs, nullptr) == 0)
        return Fail("no IQelSymbol or no window for its notices", E_FAIL);

    int request = 0;
    hr = m_symbol->LoadFile(CComBSTR(program.c_str()), 1, 0, &request);
    CComPtr<IUnknown> info;
    if (SUCCEEDED(hr))
        hr = m_symbol->GetProgramInfo(request, &info);
    // Only S_OK counts here, so S_FALSE from either call is also a failure.
    if (hr != S_OK)
        return Fail("the load of " + program + " failed", hr);
    const std::string built = "Symbol database built: ", reused = "Symbol database reused: ";
    // Every trace line is scanned and the last one that matches either prefix wins. For example,
    // "Symbol database reused: x.db" gives "x.db".
    for (const QelHost::HostTraceLine &line : m_reports->TraceLines()) {
        for (const std::string &prefix : {built, reused}) {
            if (line.text.compare(0, prefix.size(), prefix) == 0)
                m_databasePath = line.text.substr(prefix.size());
        }
    }
    if (m_databasePath.empty())
        return Fail("the load traced no symbol database", E_FAIL);
    return true;
}

void SymbolClient::Stop()
{
    // Teardown runs in reverse order of Start. Each handle is cleared after it is released, so a
    // second Stop does nothing.
    if (m_window != nullptr)
        DestroyWindow(m_window);
    m_window = nullptr;
    // The interface is the carried server's: it goes before the server does.
    m_symbol.Release();
    if (m_debuggerMade)
        QelHost::EndDebugger(m_debugger);
    m_debuggerMade = false;
    m_debugger.debugServer.Release();
    m_guiServer.Release();
    m_workspace.Release();
    // COM may unload the libraries it no longer uses before the handle from RegisterKorvex is
    // closed.
    CoFreeUnusedLibraries();
    if (m_library != nullptr)
        dlclose(m_library);
    m_library = nullptr;
    m_services.reset();
    if (m_comStarted)
        CoUninitialize();
    m_comStarted = false;
}

int SymbolClient::RequesterValue(Requester requester) const
{
    // The value seeds the in/out request argument: the window handle cut to int for Window,
    // otherwise 0. The call then writes the request number back into it.
    return requester == Requester::Window ? static_cast<int>(reinterpret_cast<UINT_PTR>(m_window)) : 0;
}

bool SymbolClient::Submitted(const char *method, HRESULT hr, Requester requester, int request)
{
    // Any result other than S_OK means the request was not taken.
    if (hr != S_OK)
        return Fail(std::string(method) + " was refused", hr);
    // Other requesters do not wait, and their answer is fetched at once.
    if (requester != Requester::Window)
        return true;
    AwaitedNotice awaited;
    awaited.request = request;
    t_awaited = &awaited;
    const auto start = std::chrono::steady_clock::now();
    MSG message;
    // The loop ends when the notice arrives, when the time runs out, or when GetMessageA returns 0
    // (WM_QUIT) or -1. Time is checked only between messages, which the timer guarantees at least
    // every kNoticeCheckMs. Other messages are dispatched along the way.
    while (!awaited.arrived && std::chrono::steady_clock::now() - start < kNoticeTimeout &&
           GetMessageA(&message, nullptr, 0, 0) > 0)
        DispatchMessageA(&message);
    // The pointer must be cleared before awaited, a local, goes out of scope.
    t_awaited = nullptr;
    if (!awaited.arrived)
        return Fail(std::string(method) + "'s notice did not come", E_FAIL);
    return true;
}

template <class Get, class Records>
int SymbolClient::Fetch(const char *method, HRESULT submitted, Requester requester, int request, Get get,
                        Records &records)
{
    if (!Submitted(method, submitted, requester, request))
        return -1;
    VARIANT names, values;
    VariantInit(&names);
    VariantInit(&values);
    HRESULT hr = S_OK;
    // The getter's signature picks the unpacking at compile time: names plus values, or values
    // alone.
    if constexpr (std::is_invocable_v<Get, IQelSymbol *, int, VARIANT *, VARIANT *>) {
        hr = (m_symbol->*get)(request, &names, &values);
        if (hr == S_OK)
            hr = UnpackTagRecords(names, values, records);
    } else {
        hr = (m_symbol->*get)(request, &values);
        if (hr == S_OK)
            hr = UnpackTagRecords(values, records);
    }
    // Both variants are freed whatever the outcome, including names, which the values-only branch
    // never fills.
    FreeTransferVariant(&names);
    FreeTransferVariant(&values);
    if (hr != S_OK)
        return Fail(std::string("the answer of ") + method + " cannot be fetched", hr), -1;
    // A single LocationTag counts as one record; arrays report their size. So -1 means failure and
    // 0 means an empty answer.
    if constexpr (std::is_same_v<Records, LocationTag>)
        return 1;
    else
        return records.GetSize();
}

int SymbolClient::FunctionByAddress(Requester requester, LONG mode, LONG value,
                                    CArray<FunctionTag, FunctionTag &> &records)
{
    int request = RequesterValue(requester);
    const HRESULT submitted = m_symbol->FunctionByAddress(mode, value, &request);
    return Fetch("FunctionByAddress", submitted, requester, request, &IQelSymbol::GetFunctions, records);
}

int SymbolClient::SourceLineRangesByAddress(Requester requester, LONG mode, LONG value,
                                            CArray<SourceLineTag, SourceLineTag &> &records)
{
    int request = RequesterValue(requester);
    const HRESULT submitted = m_symbol->SourceLineRangesByAddress(mode, value, &request);
    return Fetch("SourceLineRangesByAddress", submitted, requester, request, &IQelSymbol::GetSourceLines, records);
}

int SymbolClient::MembersOfType(Requester requester, LONG typeIndex, CArray<MemberTag, MemberTag &> &records)
{
    int request = RequesterValue(requester);
    const HRESULT submitted = m_symbol->MembersOfType(typeIndex, &request);
    return Fetch("MembersOfType", submitted, requester, request, &IQelSymbol::GetMembers, records);
}

int SymbolClient::LocalsInScope(Requester requester, LONG mode, LONG value, const char *name,
                                CArray<VariableTag, VariableTag &> &records)
{
    int request = RequesterValue(requester);
    const HRESULT submitted = m_symbol->LocalsInScope(mode, value, CComBSTR(name), &request);
    return Fetch("LocalsInScope", submitted, requester, request, &IQelSymbol::GetVariables, records);
}

int SymbolClient::Globals(Requester requester, const char *name, const char *path,
                          CArray<VariableTag, VariableTag &> &records)
{
    int request = RequesterValue(requester);
    const HRESULT submitted = m_symbol->Globals(CComBSTR(name), CComBSTR(path), &request);
    return Fetch("Globals", submitted, requester, request, &IQelSymbol::GetVariables, records);
}

int SymbolClient::VariablesInScope(Requester requester, LONG mode, LONG value, const char *name,
                                   CArray<VariableTag, VariableTag &> &records)
{
    int request = RequesterValue(requester);
    const HRESULT submitted = m_symbol->VariablesInScope(mode, value, CComBSTR(name), &request);
    return Fetch("VariablesInScope", submitted, requester, request, &IQelSymbol::GetVariables, records);
}

int SymbolClient::BreakpointDescription(Requester requester, LONG mode, LONG value,
                                        CArray<LabelTag, LabelTag &> &records)
{
    int request = RequesterValue(requester);
    const HRESULT submitted = m_symbol->BreakpointDescription(mode, value, &request);
    return Fetch("BreakpointDescription", submitted, requester, request, &IQelSymbol::GetLabels, records);
}

int SymbolClient::BreakpointAddresses(Requester requester, const std::string &descriptor,
                                      CArray<LabelTag, LabelTag &> &records)
{
    int request = RequesterValue(requester);
    // The first argument is always 0 here.
    const HRESULT submitted = m_symbol->BreakpointAddresses(0, CComBSTR(descriptor.c_str()), &request);
    return Fetch("BreakpointAddresses", submitted, requester, request, &IQelSymbol::GetLabels, records);
}

int SymbolClient::Location(Requester requester, LONG mode, LONG value, LocationTag &location)
{
    int request = RequesterValue(requester);
    const HRESULT submitted = m_symbol->Location(mode, value, &request);
    // Location fills one LocationTag rather than an array, so on success Fetch returns 1.
    return Fetch("Location", submitted, requester, request, &IQelSymbol::GetLocation, location);
}

} // namespace qelbench
