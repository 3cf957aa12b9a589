/*
 * Routes the add-on's seven host commands to member functions through a table that ends with a
 * null entry. It forwards each command's arguments to the owning CBrennet or to that component's
 * current tool link. Every handler looks up the component and the link again on each call. It
 * returns S_OK when either is missing or the argument count does not fit, so a command never fails
 * just because no tool is attached. Connect attaches the tools menu item before the base connects,
 * and Disconnect detaches it before the base disconnects. CBrennetGuiItemList lists this handler
 * class under the add-on's class id.
 */
#include "brennetguihandler.h"

#include "brennet.h"
#include "brennetids.h"
#include "brennetstrings.h"
#include "casetoolcomm.h"
#include "commandvalues.h"

#include <hostcmdgroups.h>
#include <symbolprocessing.h>

IMPLEMENT_DYNCREATE(CBrennetGuiHandler, CBasicOleTarCmdHndl)

namespace {

enum : DWORD {
    kCmdConfigure = 1,
    kCmdSwitchTool = 2,
    kCmdShowPosition = 3,
    kCmdSendBreakpoints = 4,
    kCmdRunState = 5,
    kCmdShowValue = 6,
    kCmdAddWatchSymbol = 7,
};

// Each entry carries the id, the handler, a string id and a menu value; an entry with -1 for both
// gets no menu item, and every other field stays empty.
#define BRENNET_COMMAND(id, fn, text, menu) \
    {id, OLECMDTARHNDL_FNC(&CBrennetGuiHandler::fn), nullptr, text, menu, -1, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 0}

// The entry with id 0 and no handler ends the table.
const OLECMDTARHNDLENTRY g_brennetCommands[] = {
    BRENNET_COMMAND(kCmdConfigure, Configure, IDS_CONFIGURE_MENU, 7),
    BRENNET_COMMAND(kCmdSwitchTool, SwitchTool, IDS_CASETOOL_MENU, 6),
    BRENNET_COMMAND(kCmdShowPosition, ShowPosition, -1, -1),
    BRENNET_COMMAND(kCmdSendBreakpoints, SendBreakpoints, -1, -1),
    BRENNET_COMMAND(kCmdRunState, SetRunState, -1, -1),
    BRENNET_COMMAND(kCmdShowValue, ShowValue, -1, -1),
    BRENNET_COMMAND(kCmdAddWatchSymbol, AddWatchSymbol, -1, -1),
    {0, nullptr, nullptr, -1, -1, -1, nullptr, nullptr, 0, nullptr, nullptr, 0, 0, 0},
};

#undef BRENNET_COMMAND

} // namespace

CBrennetGuiHandler::CBrennetGuiHandler() : m_toolItem(IDS_TOOLS_SECTION, IDS_CASETOOL_ENTRY)
{
    InitCommandArrays(FALSE);
}

const OLECMDTARHNDLENTRY *CBrennetGuiHandler::GetCommandTable()
{
    return g_brennetCommands;
}

const GUID *CBrennetGuiHandler::GetClassGuid()
{
    return &CGID_QelFrameAddOn;
}

CBrennet *CBrennetGuiHandler::Component() const
{
    // Null when there is no owner or the owner is no CBrennet; every handler checks for this
    // before using it.
    return dynamic_cast<CBrennet *>(m_pOwner);
}

BOOL CBrennetGuiHandler::Connect(IUnknown *frame, CStorage *settings)
{
    // The item is attached only when a command target already exists.
    if (m_pCommandTarget != nullptr)
        m_toolItem.Attach(m_pCommandTarget);
    return CBasicOleTarCmdHndl::Connect(frame, settings);
}

BOOL CBrennetGuiHandler::Disconnect()
{
    m_toolItem.Detach();
    return CBasicOleTarCmdHndl::Disconnect();
}

void CBrennetGuiHandler::UpdateCommandStatus(DWORD id)
{
    CBasicOleTarCmdHndl::UpdateCommandStatus(id);
    // The switch command is checked (1) only while the component reports a connected tool; every
    // other command keeps the base status.
    if (id == kCmdSwitchTool) {
        CBrennet *component = Component();
        SetCheck(component != nullptr && component->IsToolConnected() ? 1 : 0);
    }
}

HRESULT CBrennetGuiHandler::Configure(CVariantArray *, CVariantArray *out)
{
    if (CBrennet *component = Component())
        component->ConfigureTool(m_toolItem, out);
    return S_OK;
}

HRESULT CBrennetGuiHandler::SwitchTool(CVariantArray *, CVariantArray *)
{
    if (CBrennet *component = Component())
        component->SwitchTool(m_toolItem);
    return S_OK;
}

HRESULT CBrennetGuiHandler::ShowPosition(CVariantArray *in, CVariantArray *)
{
    CBrennet *component = Component();
    CCaseToolComm *link = component != nullptr ? component->ToolLink() : nullptr;
    CCommandValues arguments(in);
    // The arguments are a valid flag, a file and a line, exactly three; any other count is
    // ignored.
    if (link == nullptr || arguments.Count() != 3)
        return S_OK;
    DWORD valid = arguments.UI4(0);
    CString file = arguments.Text(1);
    link->ShowPosition(valid, file, arguments.UI4(2));
    return S_OK;
}

HRESULT CBrennetGuiHandler::SendBreakpoints(CVariantArray *in, CVariantArray *)
{
    CBrennet *component = Component();
    CCaseToolComm *link = component != nullptr ? component->ToolLink() : nullptr;
    CCommandValues arguments(in);
    // m_sendingBreakpoints turns away a nested call that arrives while the tool is being fed, so
    // the list is not cleared halfway through.
    if (link == nullptr || m_sendingBreakpoints || arguments.Count() < 1)
        return S_OK;
    // Layout: the count, then one triple per breakpoint of file, line and a flag where 1 means
    // enabled; a count of 2 needs at least 7 values.
    DWORD count = arguments.UI4(0);
    // A list shorter than its count would be read past its end: nothing of it is sent.
    if (static_cast<ULONGLONG>(arguments.Count()) < 1 + 3ULL * count)
        return E_INVALIDARG;
    m_sendingBreakpoints = true;
    // Existing breakpoints are cleared first; a failing call, here or in the loop, ends the
    // sending.
    BOOL going = link->RemoveAllBreakpoints();
    // The tool, while it is called, may have the link taken away (command 2).
    for (DWORD i = 0; going && i < count && component->ToolLink() == link; ++i) {
        // For i = 1 this gives 4, so the file is value 4, the line value 5 and the flag value 6.
        int at = 1 + 3 * static_cast<int>(i);
        CString file = arguments.Text(at);
        DWORD line = arguments.UI4(at + 1);
        going = link->SetBreakpoint(file, line, arguments.UI4(at + 2) == 1);
    }
    // Cleared on the one path that set it.
    m_sendingBreakpoints = false;
    return S_OK;
}

HRESULT CBrennetGuiHandler::SetRunState(CVariantArray *in, CVariantArray *)
{
    CBrennet *component = Component();
    CCaseToolComm *link = component != nullptr ? component->ToolLink() : nullptr;
    CCommandValues arguments(in);
    if (link != nullptr && arguments.Count() >= 1)
        link->SetRunState(arguments.UI4(0));
    return S_OK;
}

HRESULT CBrennetGuiHandler::ShowValue(CVariantArray *in, CVariantArray *)
{
    CBrennet *component = Component();
    CCaseToolComm *link = component != nullptr ? component->ToolLink() : nullptr;
    CCommandValues arguments(in);
    // Needs exactly a name and a value, and acts only while the link reports itself connected.
    if (link == nullptr || arguments.Count() != 2 || !link->IsConnected())
        return S_OK;
    CString name = arguments.Text(0);
    link->ShowValue(name, arguments.Value(1));
    return S_OK;
}

HRESULT CBrennetGuiHandler::AddWatchSymbol(CVariantArray *in, CVariantArray *)
{
    CBrennet *component = Component();
    CCommandValues arguments(in);
    // The argument goes to the frame as a signed 32-bit number, not to the link; the link only has
    // to exist.
    if (component == nullptr || component->ToolLink() == nullptr || arguments.Count() < 1 || m_frame == nullptr)
        return S_OK;
    SendAddWatchSymbol(m_frame, arguments.I4(0));
    return S_OK;
}

CBrennetGuiItemList::CBrennetGuiItemList() : CBasicOleTarCmdClass(&CLSID_Brennet)
{
    CreateHandlers();
}

CRuntimeClass **CBrennetGuiItemList::GetHandlerClasses()
{
    // The null entry ends the list.
    static CRuntimeClass *classes[] = {RUNTIME_CLASS(CBrennetGuiHandler), nullptr};
    return classes;
}
