/*
 * Carries the host's requests to EasyCODE's debug object and carries the tool's events back to the
 * host. Each request checks the object, then calls one IEcDebug method inside a CallbackScope, and
 * only S_OK counts as success. Events arrive through OnEcDebugEvent and are split by interface:
 * most become commands of the host's breakpoint group through ExecHost, and some call back into
 * the tool. Breakpoints the host sets are kept in three parallel arrays, and the last shown file
 * and line are kept too, so events of the second interface can send them again. A step event sets
 * a position state that picks the method for the next shown position only.
 */
#include "easycodecomm.h"

#include "commandvalues.h"

#include <hostcmdgroups.h>
#include <oletarcmdcaller.h>

namespace {

// Host commands of the breakpoint group that the tool's events ask for.
constexpr DWORD kHostRemoveBreakpoints = 2;
constexpr DWORD kHostSetBreakpoints = 3;
constexpr DWORD kHostEnableBreakpoints = 5;
constexpr DWORD kHostGo = 7;
constexpr DWORD kHostRunToAddresses = 8;
constexpr DWORD kHostStepOver = 9;
constexpr DWORD kHostStepInto = 10;
constexpr DWORD kHostStepOut = 11;
constexpr DWORD kHostResetPosition = 12;
// Restart takes one boolean argument; event 18 sends it as FALSE.
constexpr DWORD kHostRestart = 798;
constexpr DWORD kHostBreak = 801;
// The first argument of command 5 that means every breakpoint.
constexpr LONG kAllBreakpoints = 8;

// Position states: which IEcDebug method shows the next position.
constexpr DWORD kAfterStepInto = 0;
constexpr DWORD kAfterStepOver = 1;
constexpr DWORD kAfterStepOut = 2;
// ShowPosition returns to this state after every show, so only the first position after a step
// event uses a step method.
constexpr DWORD kPlainPosition = 3;

// Breakpoint kinds, by the host command and flag they send.
struct BreakpointKind {
    DWORD command;
    BOOL flag;
};
// Indexed by kind: events 1 to 4 of the first interface give kinds 0 to 3, and event 3 of the
// second gives 4. Events 19, 21 and 23 give 1, 2 and 3 for each stored breakpoint. Kind 2, for
// example, sends command 5 with TRUE.
constexpr BreakpointKind kBreakpointKinds[] = {
    {kHostSetBreakpoints, TRUE},     {kHostRemoveBreakpoints, TRUE},   {kHostEnableBreakpoints, TRUE},
    {kHostEnableBreakpoints, FALSE}, {kHostRunToAddresses, TRUE},
};

bool Succeeded(HRESULT hr)
{
    // Only S_OK counts; S_FALSE and every other success code are failures here.
    return hr == S_OK;
}

} // namespace

CEasyCodeComm::CEasyCodeComm()
{
    // Both maps get their bucket count before any entry is added.
    m_watches.InitHashTable(37);
    m_memberWatches.InitHashTable(37);
}

CEasyCodeComm::~CEasyCodeComm()
{
    // A link let go inside its callback was disconnected and ended its tool then; another
    // link may hold the module's symbol client by now.
    if (IsLetGo())
        return;
    // Disconnect comes first so that no tool event arrives after EndTool has released the object.
    Disconnect();
    EndTool();
}

void CEasyCodeComm::EndTool()
{
    if (IsEcDebugUsable())
        m_ecDebug->EndDebugging();
    // The object is released whether or not EndDebugging could be called.
    ReleaseEcDebug();
}

void CEasyCodeComm::ReportEcDebugError(const CString &text)
{
    if (m_linkDiag != nullptr)
        m_linkDiag->TraceInfo("%s", static_cast<LPCSTR>(text));
}

BOOL CEasyCodeComm::Connect(LPCSTR toolText, IUnknown *debugServer, CQelDiagHelper *diagnostics)
{
    // Any earlier connection is dropped first, so connecting again starts with no advised events
    // and no watches.
    Disconnect();
    CCaseToolComm::Connect(toolText, debugServer, diagnostics);
    // The link keeps its own diagnostics on the debug server; ReportEcDebugError writes there, and
    // without them nothing is traced.
    m_linkDiag = std::make_unique<CQelDiagHelper>(debugServer, "EasyCode Add-on", nullptr);
    m_linkDiag->AttachHost(debugServer);
    SymbolClient();
    if (!CreateEcDebug() || !CheckEcDebug())
        return FALSE;
    // Init is the first call the tool gets; a refusal is traced with its HRESULT in hex, and the
    // link is not made.
    HRESULT hr = m_ecDebug->Init(CComBSTR("QEL Debugee"));
    if (!Succeeded(hr)) {
        CString text;
        text.Format("Init():\nFehler bei hr = m_ptrEcDebug->Init(...);\nhr==%x", static_cast<unsigned>(hr));
        ReportEcDebugError(text);
        return FALSE;
    }
    // The result is that of showing the stopped state, so a refusal there fails Connect too.
    return Succeeded(m_ecDebug->ShowStopped());
}

void CEasyCodeComm::Disconnect()
{
    // The tool's events end first: one that came after this would find no host to serve it.
    UnadviseEcDebug();
    CQelCommObjSink::Unadvise();
    m_registerPairs.Clear();
    m_registerMapAsked = false;
    DropWatches();
    m_access.Release();
    CCaseToolComm::Disconnect();
}

BOOL CEasyCodeComm::ShowPosition(DWORD valid, LPCSTR sourceFile, DWORD line)
{
    // A zero valid flag or a zero line shows nothing and leaves the position state as it was.
    if (valid == 0 || line == 0 || !CheckEcDebug())
        return FALSE;
    CallbackScope scope(*this);
    m_file = sourceFile != nullptr ? sourceFile : "";
    m_line = static_cast<LONG>(line);
    CComBSTR file(m_file);
    switch (m_positionState) {
    case kAfterStepInto: m_ecDebug->ShowStepIntoPosition(file, m_line); break;
    case kAfterStepOver: m_ecDebug->ShowStepOverPosition(file, m_line); break;
    case kAfterStepOut: m_ecDebug->ShowStepOutPosition(file, m_line); break;
    default: m_ecDebug->ShowPosition(file, m_line); break;
    }
    m_positionState = kPlainPosition;
    return TRUE;
}

BOOL CEasyCodeComm::SetBreakpoint(LPCSTR sourceFile, DWORD line, BOOL enabled)
{
    if (line == 0 || !CheckEcDebug())
        return FALSE;
    CallbackScope scope(*this);
    CString file = sourceFile != nullptr ? sourceFile : "";
    // Stored before the tool is called, so a breakpoint the tool refuses is still sent again by
    // events 5 and 6 of the second interface; a zero line is neither stored nor sent.
    m_bpFiles.Add(file);
    m_bpLines.Add(line);
    m_bpEnabled.Add(enabled);
    return Succeeded(m_ecDebug->SetBreakpoint(CComBSTR(file), static_cast<LONG>(line), enabled, 1));
}

BOOL CEasyCodeComm::RemoveAllBreakpoints()
{
    if (!CheckEcDebug())
        return TRUE;
    CallbackScope scope(*this);
    // The stored list is cleared even if the tool then refuses.
    m_bpFiles.RemoveAll();
    m_bpLines.RemoveAll();
    m_bpEnabled.RemoveAll();
    return Succeeded(m_ecDebug->RemoveAllBreakpoints(1));
}

BOOL CEasyCodeComm::SetRunState(DWORD state)
{
    if (!CheckEcDebug())
        return FALSE;
    CallbackScope scope(*this);
    // State 0 means stopped and gives mode 1; any other state gives mode 2, which event 8 of the
    // second interface passes on.
    m_runMode = state == 0 ? 1 : 2;
    return Succeeded(state == 0 ? m_ecDebug->ShowStopped() : m_ecDebug->ShowRunning());
}

BOOL CEasyCodeComm::IsConnected()
{
    if (!IsEcDebugUsable()) {
        // Mode 0 means no tool; a first positive answer lifts it to 1 but leaves a running mode 2
        // as it is.
        m_runMode = 0;
        return FALSE;
    }
    if (m_runMode == 0)
        m_runMode = 1;
    return TRUE;
}

BOOL CEasyCodeComm::ShowValue(LPCSTR name, const VARIANT &value)
{
    if (!CheckEcDebug())
        return FALSE;
    CallbackScope scope(*this);
    return Succeeded(m_ecDebug->ShowValue(CComBSTR(name != nullptr ? name : ""), value));
}

BOOL CEasyCodeComm::OnEcDebugEvent(const EcDebugEvent &event)
{
    if (m_ecDebug == nullptr)
        return FALSE;
    CallbackScope scope(*this);
    // Interface 1 goes to OnToolEvent and any other number to OnToolEvent2; an unknown dispid
    // answers FALSE.
    return event.iface == 1 ? OnToolEvent(event.dispid, event) : OnToolEvent2(event.dispid, event);
}

BOOL CEasyCodeComm::OnToolEvent(DISPID dispid, const EcDebugEvent &event)
{
    switch (dispid) {
    case 1:
    case 2:
    case 3:
    // Dispids 1 to 4 map to breakpoint kinds 0 to 3.
    case 4: return SendBreakpoint(dispid - 1, event.text, event.line);
    // The state is set before the step command, so the position the host shows afterwards uses the
    // matching step method.
    case 5: m_positionState = kAfterStepOver; return SendHostCommand(kHostStepOver);
    case 6: m_positionState = kAfterStepInto; return SendHostCommand(kHostStepInto);
    case 7: m_positionState = kAfterStepOut; return SendHostCommand(kHostStepOut);
    case 8: return Succeeded(m_ecDebug->EndDebugging());
    case 9: return Succeeded(m_ecDebug->ShowRunning());
    case 10: return SendHostCommand(kHostGo);
    case 11:
    case 12: return SendHostCommand(kHostBreak);
    case 13: return Watch(kToolWatch, event.text);
    case 14: return Watch(kWatchWindow, event.text);
    case 15: return Watch(kDeleteWatch, event.text);
    case 16: ReportEcDebugError("Function 'Go to selection' not implemented"); return TRUE;
    case 17: return Succeeded(m_ecDebug->Init(CComBSTR(event.text)));
    case 18: {
        CVariantArray in(1);
        SetCommandNumber(in[0], VT_BOOL, FALSE);
        return ExecHost(kHostRestart, &in);
    }
    case 19: return SendFileBreakpoints(1, event.text);
    case 21: return SendFileBreakpoints(2, event.text);
    case 23: return SendFileBreakpoints(3, event.text);
    // Both send kAllBreakpoints as the first argument and the flag as the second.
    case 20: return SendAllBreakpointsCommand(TRUE);
    case 22: return SendAllBreakpointsCommand(FALSE);
    default: return FALSE;
    }
}

BOOL CEasyCodeComm::OnToolEvent2(DISPID dispid, const EcDebugEvent &event)
{
    switch (dispid) {
    case 3: return SendBreakpoint(4, event.text, event.line);
    case 4: {
        BOOL sent = SendHostCommand(kHostResetPosition);
        m_file.Empty();
        m_line = 1;
        return ShowStored(&IEcDebug::ShowPosition) && sent;
    }
    case 5: {
        // Arrays of unequal size send nothing; the first refused breakpoint stops the rest.
        if (m_bpFiles.GetSize() != m_bpLines.GetSize() || m_bpFiles.GetSize() != m_bpEnabled.GetSize())
            return FALSE;
        for (int i = 0; i < m_bpFiles.GetSize(); ++i) {
            if (!ResendBreakpoint(i))
                return FALSE;
        }
        return TRUE;
    }
    case 6: {
        BOOL any = FALSE, all = TRUE;
        // The loop also stops once the object is gone, since a resend may let the link go.
        for (int i = 0; i < m_bpFiles.GetSize() && i < m_bpLines.GetSize() && i < m_bpEnabled.GetSize() &&
                        m_ecDebug != nullptr;
             ++i) {
            if (m_bpFiles[i].CompareNoCase(event.text) != 0)
                continue;
            any = TRUE;
            // The resend comes before the && so each match is tried even after a failure; the
            // result is FALSE when none matched or any failed.
            all = ResendBreakpoint(i) && all;
        }
        return any && all;
    }
    case 7: return ShowStored(&IEcDebug::ShowPosition);
    // Only the second interface takes the run mode; without it the event fails.
    case 8: return m_ecDebug2 != nullptr && Succeeded(m_ecDebug2->SetRunMode(static_cast<LONG>(m_runMode)));
    default: return FALSE;
    }
}

// These follow a call that may have let the link go.
BOOL CEasyCodeComm::ShowStored(HRESULT (STDMETHODCALLTYPE IEcDebug::*show)(BSTR, LONG))
{
    return m_ecDebug != nullptr && Succeeded((m_ecDebug->*show)(CComBSTR(m_file), m_line));
}

BOOL CEasyCodeComm::ResendBreakpoint(int index)
{
    // index must be below all three array sizes; the callers check this.
    return m_ecDebug != nullptr &&
           Succeeded(m_ecDebug->SetBreakpoint(CComBSTR(m_bpFiles[index]), static_cast<LONG>(m_bpLines[index]),
                                              static_cast<LONG>(m_bpEnabled[index]), 1));
}

BOOL CEasyCodeComm::SendBreakpoint(int kind, LPCSTR file, LONG line)
{
    CString descriptor;
    descriptor.Format("%s %d", file != nullptr ? file : "", static_cast<int>(line));
    return SendBreakpointAddresses(descriptor, kBreakpointKinds[kind].command, kBreakpointKinds[kind].flag);
}

BOOL CEasyCodeComm::SendFileBreakpoints(int kind, const CString &file)
{
    BOOL any = FALSE;
    for (int i = 0; i < m_bpFiles.GetSize() && i < m_bpLines.GetSize(); ++i) {
        if (m_bpFiles[i].CompareNoCase(file) == 0)
            any = SendBreakpoint(kind, m_bpFiles[i], static_cast<LONG>(m_bpLines[i])) || any;
    }
    return any;
}

BOOL CEasyCodeComm::ExecHost(DWORD command, CVariantArray *in)
{
    // Without a debug server no command can be sent.
    if (m_debugServer == nullptr)
        return FALSE;
    try {
        return SUCCEEDED(COleTarCmdCaller(m_debugServer, &CGID_QelHostBreakpoints).Exec(command, in, nullptr, 0));
    } catch (CException *e) {
        e->Delete();
    } catch (const _com_error &) {
    }
    return FALSE;
}

BOOL CEasyCodeComm::SendHostCommand(DWORD command)
{
    return ExecHost(command, nullptr);
}

BOOL CEasyCodeComm::SendAllBreakpointsCommand(BOOL enable)
{
    CVariantArray in(2);
    SetCommandNumber(in[0], VT_UI4, kAllBreakpoints);
    SetCommandNumber(in[1], VT_BOOL, enable);
    return ExecHost(kHostEnableBreakpoints, &in);
}
