/*
 * Implements the add-on component that links the debugger with a CASE tool. OnInit finds the debug
 * server and frame, takes the project profile, and makes the debug server the command target of
 * the handler list. OnConnectGui then hands that list the frame and the settings storage. Queries
 * and commands from the host pass straight to the list. The tool commands reach ConfigureTool and
 * SwitchTool. ConnectTool makes one link through the link factory, and m_connecting with
 * m_connectCancelled lets a re-entrant switch or clean-up cancel a link while its Connect still
 * runs. OnCleanup undoes all of this and is also called from FinalRelease.
 */
#include "brennet.h"

#include "brennetresources.h"
#include "brennetstrings.h"
#include "commandvalues.h"
#include "iniprofile.h"
#include "setupdlg.h"

#include <hostcmdgroups.h>
#include <hostinterfaces.h>
#include <oletarcmdcaller.h>
#include <qelcfgprofile.h>
#include <qelhostframe.h>
#include <qelsymbol.h>
#include <stgprofile.h>

namespace {

const char kEasyCodeTool[] = "EasyCODE Debug Interface";
// Host command 3 with this value shows the position where the target stands.
constexpr DWORD kShowCurrentPosition = 16;
constexpr DWORD kHostShowPosition = 3;
// Korvex's command that reports the position its program window shows.
constexpr DWORD kReportShownPosition = 29;

// An existing file that can be opened for reading beside other readers.
bool IsReadableFile(const CString &path)
{
    // OPEN_EXISTING makes a missing path fail. The handle only probes the file and is closed at
    // once. FILE_SHARE_READ lets a file already open elsewhere for reading still pass.
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(file);
    return true;
}

bool IsUsableToolText(const CString &text)
{
    // The fixed tool name is accepted without any file check. Any other text must name a file that
    // opens. Callers test for empty text themselves.
    return text == kEasyCodeTool || IsReadableFile(text);
}

CString GuidText(const GUID &guid)
{
    OLECHAR text[40];
    // StringFromGUID2 returns 0 when the buffer is too small. 40 characters hold the 38-character
    // braced form plus its terminator. On failure the result is an empty string.
    return StringFromGUID2(guid, text, 40) ? CString(text) : CString();
}

} // namespace

CBrennet::~CBrennet()
{
    delete m_handlers;
}

HRESULT CBrennet::UpdateRegistry(BOOL bRegister)
{
    // The registrar belongs to the ATL module, so without a module nothing can be registered.
    if (_pAtlModule == nullptr)
        return E_UNEXPECTED;
    CString clsid = GuidText(CLSID_Brennet);
    CString libid = GuidText(LIBID_BRENNETLib);
    CString texts[4];
    for (int i = 0; i < 4; ++i)
        texts[i] = BrennetStringPart(IDS_COMPONENT_TEXTS, i);
    // Replacement pairs for the registrar script of IDR_BRENNET, ended by the null pair. The
    // pointers point into clsid, libid and texts, so those strings must outlive the call.
    const char *const entries[][2] = {
        {"CLSID", clsid},          {"LIBID", libid},       {"COMPONENT", texts[0]}, {"DESCRIPTION", texts[1]},
        {"PROGID", texts[2]},      {"VIPROGID", texts[3]}, {nullptr, nullptr},
    };
    return _pAtlModule->UpdateRegistryFromResource(IDR_BRENNET, bRegister, entries);
}

HRESULT CBrennet::FinalConstruct()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    try {
        // MFC's new throws a CException pointer rather than returning null. Delete frees that
        // exception object before the failure is reported.
        m_handlers = new CBrennetGuiItemList;
    } catch (CException *e) {
        e->Delete();
        return E_OUTOFMEMORY;
    }
    m_handlers->SetServerInterface(GetComponentUnknown());
    CreateLocks();
    // This name later becomes the INI section prefix in TakeProjectProfile.
    m_diag.SetSourceName(BrennetStringPart(IDS_COMPONENT_TEXTS, 0));
    m_description = BrennetStringPart(IDS_COMPONENT_TEXTS, 1);
    return S_OK;
}

void CBrennet::FinalRelease()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // A host that let the component go without Cleanup leaves nothing held.
    OnCleanup();
    DeleteLocks();
}

STDMETHODIMP CBrennet::QueryStatus(const GUID *group, ULONG count, OLECMD *cmds, OLECMDTEXT *text)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // With no list, the host is told that no command group is known.
    return m_handlers != nullptr ? m_handlers->QueryStatus(group, count, cmds, text) : OLECMDERR_E_UNKNOWNGROUP;
}

STDMETHODIMP CBrennet::Exec(const GUID *group, DWORD id, DWORD options, VARIANT *in, VARIANT *out)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return m_handlers != nullptr ? m_handlers->Exec(group, id, options, in, out) : OLECMDERR_E_UNKNOWNGROUP;
}

HRESULT CBrennet::OnInit(VARIANT target, VARIANT project, IUnknown *host)
{
    if (target.vt == VT_UNKNOWN && target.punkVal != nullptr) {
        CComPtr<IQelHostHolder> holder;
        // A holder found in the target is kept, but a holder found in host below replaces it.
        if (SUCCEEDED(target.punkVal->QueryInterface(IID_IQelHostHolder, reinterpret_cast<void **>(&holder))))
            m_debugServer = holder;
    }
    HRESULT hr = TakeProjectProfile(project);
    if (FAILED(hr))
        return hr;
    if (host != nullptr) {
        CComPtr<IQelHostHolder> holder;
        // A host that is not a holder is kept as the frame itself.
        if (FAILED(host->QueryInterface(IID_IQelHostHolder, reinterpret_cast<void **>(&holder)))) {
            m_frame = host;
        } else {
            m_debugServer = holder;
            // The old frame goes first, so a host whose GUI server lacks IQelHostFrame leaves the
            // frame null rather than stale.
            m_frame.Release();
            CComPtr<IUnknown> guiServer;
            CComPtr<IQelHostFrame> frame;
            if (SUCCEEDED(holder->GetGuiServer(&guiServer)) && guiServer != nullptr &&
                SUCCEEDED(guiServer->QueryInterface(IID_IQelHostFrame, reinterpret_cast<void **>(&frame))))
                m_frame = frame;
        }
    }
    // This stays null when neither the target nor the host is a holder.
    m_handlers->SetCommandTarget(m_debugServer);
    return S_OK;
}

HRESULT CBrennet::TakeProjectProfile(const VARIANT &project)
{
    // An earlier profile always goes first, so a failed Init leaves no profile behind.
    DropProjectProfile();
    if (project.vt == VT_BSTR) {
        CString path(project.bstrVal);
        if (path.IsEmpty())
            return m_diag.ReportFormatById(IDS_INVALID_PROJECT_PROFILE, E_FAIL, 0, "");
        auto *profile = new Profile::CIniProfile(path, nullptr);
        if (!profile->IsOpen()) {
            delete profile;
            return m_diag.ReportFormatById(IDS_INVALID_PROJECT_PROFILE, E_FAIL, 0, static_cast<LPCSTR>(path));
        }
        profile->SetSectionPrefix(m_diag.GetSourceName());
        // Tracing starts at diagnostic level 50.
        if (m_diag.GetLevel() > 49)
            m_diag.TraceInfo("INI file %s used as Project Profile", static_cast<LPCSTR>(path));
        m_profile = profile;
        m_profileKind = 1;
        return S_OK;
    }
    if (project.vt == VT_UNKNOWN && project.punkVal != nullptr) {
        auto *profile = new Profile::CStgProfile();
        if (!profile->AttachUnknown(project.punkVal)) {
            delete profile;
            return m_diag.ReportFormatById(IDS_INVALID_PROJECT_PROFILE, E_FAIL, 0, "");
        }
        if (m_diag.GetLevel() > 49)
            m_diag.TraceInfo("Storage used as Project Profile");
        m_profile = profile;
        m_profileKind = 0;
        // The storage kind also keeps the IStorage. The settings object built on it is what
        // OnConnectGui gives the handlers.
        project.punkVal->QueryInterface(IID_IStorage, reinterpret_cast<void **>(&m_projectStorage));
        m_settings = new CStorage(m_projectStorage);
        AttachProjectStorage(project.punkVal, m_storageWrapper);
        return S_OK;
    }
    return m_diag.ReportFormatById(IDS_INVALID_PROJECT_PROFILE, E_FAIL, 0, "");
}

void CBrennet::DropProjectProfile()
{
    // The settings object goes before the storage it was built on is released.
    delete m_settings;
    m_settings = nullptr;
    delete m_profile;
    m_profile = nullptr;
    m_profileKind = 0;
    m_projectStorage.Release();
    m_storageWrapper.Attach(nullptr);
}

void CBrennet::OnCleanup()
{
    // The link, connected with m_debugServer, goes before that server is released below.
    DisconnectTool();
    if (m_handlers != nullptr) {
        m_handlers->SetCommandTarget(nullptr);
        m_handlers->Disconnect();
    }
    DropProjectProfile();
    m_frame.Release();
    m_debugServer.Release();
    m_diag.DetachSink();
    m_diag.SetErrorSink(nullptr);
}

HRESULT CBrennet::OnConnectGui()
{
    // For an INI project m_settings is null, so the handlers connect without settings storage.
    return m_handlers->Connect(m_frame, m_settings) ? S_OK : E_FAIL;
}

HRESULT CBrennet::OnCheckGui()
{
    return m_handlers->GetHandlerStatus();
}

BOOL CBrennet::GetProperty(LONG id, LONG *value)
{
    // Id 0 always answers 0 and id 1 answers m_property1. Other ids return FALSE, so ids {0, 1, 2}
    // give 0, 1 and failure.
    if (id == 0)
        *value = 0;
    else if (id == 1)
        *value = m_property1;
    else
        return FALSE;
    return TRUE;
}

void CBrennet::FireEvent(ComponentEvent event)
{
    // One sink at a time, fetched under the point's lock and called outside it, so a sink
    // may advise, unadvise or call the component back.
    for (int i = 0;; ++i) {
        _IQelComponentEvents *sink = nullptr;
        {
            ObjectLock hold(this);
            // The size is read again on every pass, because a sink called earlier may have advised
            // or unadvised.
            if (i >= m_vec.GetSize())
                break;
            sink = static_cast<_IQelComponentEvents *>(m_vec.GetAt(i));
            // Null entries are freed slots and are skipped. The AddRef keeps the sink alive while
            // it is called outside the lock.
            if (sink != nullptr)
                sink->AddRef();
        }
        if (sink == nullptr)
            continue;
        switch (event) {
        case kEventInitialised:
            sink->OnComponentInitialised();
            break;
        case kEventCleanup:
            sink->OnComponentCleanup();
            break;
        case kEventSequenceBegin:
            sink->OnCmdSequenceBegin();
            break;
        case kEventSequenceEnd:
            sink->OnCmdSequenceEnd();
            break;
        case kEventTest:
            sink->OnComponentTest();
            break;
        }
        // Balances the AddRef taken under the lock.
        sink->Release();
    }
}

bool CBrennet::RunSetup(CQelCfgProfileClientImpl &toolItem, CString &chosen)
{
    const char *current = toolItem.GetString();
    // An unset item gives null, which shows as empty text.
    CString text = current != nullptr ? current : "";
    for (;;) {
        SetupDlg dialog;
        dialog.m_toolText = text;
        if (dialog.DoModal() != IDOK)
            return false;
        text = dialog.m_toolText;
        // Empty text is accepted and stored, clearing the tool. Text that fails the check, such as
        // "/no/such/x32.exe", reopens the dialog with that text.
        if (text.IsEmpty() || IsUsableToolText(text))
            break;
    }
    CComVariant value(static_cast<LPCSTR>(text));
    toolItem.PutValue(&value);
    // The value is written to the item, then the host profile is stored so that it persists.
    if (IQelCfgProfile2 *profile = toolItem.GetProfile())
        profile->Store();
    chosen = text;
    return true;
}

void CBrennet::ConfigureTool(CQelCfgProfileClientImpl &toolItem, CVariantArray *result)
{
    // Only a one-element result is answered. FALSE is written first, so a cancel or an empty
    // choice leaves FALSE.
    bool answers = result != nullptr && result->GetSize() == 1;
    if (answers)
        SetCommandNumber((*result)[0], VT_BOOL, FALSE);
    CString chosen;
    if (RunSetup(toolItem, chosen) && answers && !chosen.IsEmpty())
        SetCommandNumber((*result)[0], VT_BOOL, TRUE);
}

void CBrennet::SwitchTool(CQelCfgProfileClientImpl &toolItem)
{
    // A command 2 while the link is still being made (the tool handles messages as it
    // starts) switches that link off, as it would once made.
    if (m_connecting != nullptr) {
        m_connectCancelled = true;
        return;
    }
    if (IsToolConnected()) {
        DisconnectTool();
        return;
    }
    const char *configured = toolItem.GetString();
    CString text = configured != nullptr ? configured : "";
    // A usable configured text links without the dialog. Otherwise the dialog runs, and only a
    // non-empty choice links.
    if (IsUsableToolText(text)) {
        ConnectTool(text);
        return;
    }
    CString chosen;
    if (RunSetup(toolItem, chosen) && !chosen.IsEmpty())
        ConnectTool(chosen);
}

void CBrennet::ConnectTool(const CString &toolText)
{
    // Cleaned up while the user chose the tool (the setup dialog runs its own loop):
    // there is no debugger left to link it with.
    if (!IsInitializedFlag())
        return;
    // A link left from before (one that lost its tool) goes first.
    DisconnectTool();
    // The factory chooses the link kind from the tool text. Null means nothing is linked.
    CCaseToolComm *link = CreateCaseToolLink(toolText);
    if (link == nullptr)
        return;
    // While Connect runs, a re-entrant switch or clean-up only sets m_connectCancelled instead of
    // destroying a link that is still inside its call.
    m_connecting = link;
    m_connectCancelled = false;
    BOOL connected = link->Connect(toolText, m_debugServer, &m_diag);
    m_connecting = nullptr;
    // A failed or cancelled link is destroyed without Disconnect and is never stored in m_link.
    if (!connected || m_connectCancelled) {
        link->Destroy();
        return;
    }
    m_link = link;
    try {
        CVariantArray show(1);
        // Asks the host to show the position where the target stands.
        SetCommandNumber(show[0], VT_UI4, kShowCurrentPosition);
        COleTarCmdCaller(m_debugServer, &CGID_QelHostBreakpoints).Exec(kHostShowPosition, &show, nullptr, 0);
        CVariantArray position(3);
        // The answer has three values: whether the position is valid, the file, and the line. With
        // no reporter present they come back as 0, empty and 0.
        COleTarCmdCaller(m_debugServer, &CLSID_QelSymbol).Exec(kReportShownPosition, nullptr, &position, 0);
        CCommandValues values(&position);
        DWORD valid = values.UI4(0);
        CString file = values.Text(1);
        // The host may have given command 2 meanwhile, which took the link away.
        if (m_link != nullptr)
            m_link->ShowPosition(valid, file, values.UI4(2));
    } catch (CException *e) {
        // Failures of either command are dropped, and the link stays connected.
        e->Delete();
    } catch (const _com_error &) {
    }
}

void CBrennet::DisconnectTool()
{
    // The link being made goes as soon as its Connect returns.
    if (m_connecting != nullptr)
        m_connectCancelled = true;
    if (m_link == nullptr)
        return;
    CCaseToolComm *link = m_link;
    // m_link is cleared before Disconnect, so a re-entrant call during Disconnect finds no link
    // and cannot destroy it twice.
    m_link = nullptr;
    link->Disconnect();
    link->Destroy();
}
