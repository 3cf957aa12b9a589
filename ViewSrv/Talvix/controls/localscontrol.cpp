/*
 * Keeps the locals window in step with the stopped target. A position notice while stopped posts
 * one message and marks a refresh pending. RequestLocals asks the symbol server for the locals in
 * scope, and OnLocalsAnswer turns the answer into tree items. m_locals holds each shown local's
 * object by symbol index, so a local still in scope keeps its item, expansion and format and is
 * only read again. Locals that left scope are deleted, and new ones are created, read at once and
 * asked for their lifetime. The empty row stands in when no local is in scope, and the three
 * number options are loaded from and saved to a named substorage.
 */
#include "localscontrol.h"

#include "talvixstrings.h"

#include <tagtransfer.h>

#include <afxmenu.h>

namespace {

// QueueFullRefresh passes this as both the mode and the value, in place of a code address.
const DWORD kSomewhere = static_cast<DWORD>(-1);
// The keyboard's menu stands here in the window.
const CPoint kKeyboardMenuPoint(5, 5);

// CString::LoadString leaves the text empty when the id has no string.
CString Loaded(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

} // namespace

BEGIN_MESSAGE_MAP(CLocalsControl, CCommonWatchControl)
    ON_MESSAGE(WM_CONTEXTMENU, OnContextMenu)
END_MESSAGE_MAP()

CLocalsControl::~CLocalsControl()
{
    ReleaseServer();
}

// The maps hold the variable objects as CComPtr, so clearing them drops this control's references
// before the base releases the server.
void CLocalsControl::ReleaseServer()
{
    m_locals.clear();
    m_lifetimeRequests.clear();
    CCommonWatchControl::ReleaseServer();
}

BOOL CLocalsControl::InitServer(IUnknown *debugServer, IUnknown *storage, IUnknown *tree)
{
    // Cleared before the base init as well, so a control set up again starts with no locals or
    // lifetime requests from an earlier server.
    m_locals.clear();
    m_lifetimeRequests.clear();
    if (!CCommonWatchControl::InitServer(debugServer, storage, tree))
        return FALSE;
    // Inserted straight away, so a window that has had no answer yet shows one blank row.
    InsertEmptyRow();
    if (m_hNewVariable != nullptr)
        EnsureVisible(m_hNewVariable);
    // Runs after the base init because it reads m_pStorage rather than the storage argument.
    LoadSettings();
    return TRUE;
}

// If the root storage or the substorage named by IDS_LOCALS_STORAGE cannot be opened, the options
// keep their current values; a value missing inside the substorage reads as 0, which is off.
void CLocalsControl::LoadSettings()
{
    IStorage *root = m_pStorage != nullptr ? m_pStorage->GetStorage() : nullptr;
    CComPtr<IStorage> locals;
    CComBSTR name(Loaded(IDS_LOCALS_STORAGE));
    if (root == nullptr ||
        FAILED(root->OpenStorage(name, nullptr, STGM_READWRITE | STGM_SHARE_EXCLUSIVE, nullptr, 0, &locals)))
        return;
    CStorage values(locals);
    m_bHexadecimal = values.ReadLong(Loaded(IDS_WATCH_HEXADECIMAL), 0) != 0;
    m_bAscii = values.ReadLong(Loaded(IDS_WATCH_ASCII), 0) != 0;
    m_bExponential = values.ReadLong(Loaded(IDS_WATCH_EXPONENTIAL), 0) != 0;
}

// Opens the substorage, or else creates it (STGM_CREATE replaces an existing one), writes each
// option as 1 or 0 and commits only the substorage. The tree item argument is not used.
void CLocalsControl::SaveSettings(IStorage *storage, HTREEITEM)
{
    if (storage == nullptr)
        return;
    CComPtr<IStorage> locals;
    CComBSTR name(Loaded(IDS_LOCALS_STORAGE));
    const DWORD mode = STGM_READWRITE | STGM_SHARE_EXCLUSIVE;
    if (FAILED(storage->OpenStorage(name, nullptr, mode, nullptr, 0, &locals)) &&
        FAILED(storage->CreateStorage(name, mode | STGM_CREATE, 0, 0, &locals)))
        return;
    CStorage values(locals);
    values.WriteLong(Loaded(IDS_WATCH_HEXADECIMAL), m_bHexadecimal ? 1 : 0);
    values.WriteLong(Loaded(IDS_WATCH_ASCII), m_bAscii ? 1 : 0);
    values.WriteLong(Loaded(IDS_WATCH_EXPONENTIAL), m_bExponential ? 1 : 0);
    locals->Commit(STGC_DEFAULT);
}

// m_locals is keyed by symbol index, not by item id, so the entry is found by asking each object
// for its item handle; at most one entry goes, and it goes before the item, so no entry names a
// deleted item.
HRESULT CLocalsControl::DeleteItem(LONG item)
{
    HTREEITEM target = ItemOfId(item);
    if (target == nullptr)
        return E_INVALIDARG;
    for (auto local = m_locals.begin(); local != m_locals.end(); ++local) {
        LONG handle = 0;
        if (SUCCEEDED(local->second->GetItemHandle(&handle)) && handle == item) {
            m_locals.erase(local);
            break;
        }
    }
    DrawnTreeBaseC::DeleteItem(target);
    return S_OK;
}

void CLocalsControl::QueueRefresh()
{
    RequestLocals(m_codeAddress.AddressMode, m_codeAddress.AddressValue);
}

void CLocalsControl::QueueFullRefresh()
{
    RequestLocals(kSomewhere, kSomewhere);
}

// A request the server refuses (id 0), or whose callback cannot be registered, clears the pending
// flag so that the next position notice can ask again, and the refusal is noted.
void CLocalsControl::RequestLocals(DWORD mode, DWORD value)
{
    if (m_pSymProc == nullptr)
        return;
    int requester = static_cast<int>(reinterpret_cast<INT_PTR>(m_hWnd));
    int request = m_pSymProc->RequestLocalsInScope(static_cast<LONG>(mode), static_cast<LONG>(value), nullptr, requester);
    if (request == 0 ||
        !m_pSymProc->RegisterVariablesRawCallbackWithId(request, OnLocals, reinterpret_cast<DWORD_PTR>(this))) {
        m_bRefreshPending = FALSE;
        NoteRefusedRequest("the request of the locals");
    }
}

void CLocalsControl::OnTargetStateNotify(ULONG first, ULONG second)
{
    CCommonWatchControl::OnTargetStateNotify(first, second);
    // m_bRefreshPending keeps a second notice from posting again until an answer clears it, so two
    // notices at one stop make one request.
    if (second == kPositionNotice && m_targetState == QEL_TARGET_STOPPED && !m_bRefreshPending &&
        !IsPatternActive() && m_hWnd != nullptr) {
        m_bRefreshPending = TRUE;
        PostMessage(m_messages.readPc, 0, 0);
    }
}

void CLocalsControl::OnLocals(int, VARIANT *names, VARIANT *values, DWORD_PTR context, int)
{
    if (names != nullptr && values != nullptr)
        reinterpret_cast<CLocalsControl *>(context)->OnLocalsAnswer(*names, *values);
}

void CLocalsControl::OnLocalsAnswer(const VARIANT &names, const VARIANT &values)
{
    // Cleared before the answer is checked, so even an answer that is thrown away lets the next
    // notice ask again.
    m_bRefreshPending = FALSE;
    // Three texts and nine numbers an entry, as many of one as of the other; an answer
    // that is not so is no list of locals at all, and the window stays as it is.
    CVariableTagArray locals;
    if (FAILED(UnpackTagRecords(names, values, locals)))
        return;
    // The empty row is inserted or deleted according to the answer, and InsertEmptyRow never makes
    // a second one.
    if (locals.GetSize() == 0)
        InsertEmptyRow();
    else
        DeleteEmptyRow();
    std::set<LONG> inAnswer;
    for (INT_PTR i = 0; i < locals.GetSize(); ++i)
        inAnswer.insert(locals[i].SymbolIndex);
    // Example: m_locals holds 21 and 22 and the answer has 23 and 21. Then 21 is kept and read
    // once for this stop, 22 is erased and its item deleted, and 23 is created in the next loop.
    for (auto local = m_locals.begin(); local != m_locals.end();) {
        if (inAnswer.count(local->first) != 0) {
            // The host's refresh of the stop has read it, as a rule.
            UpdateObjectOncePerStop(local->second);
            ++local;
            continue;
        }
        // gone keeps the object alive after its entry is erased, so its item handle can still be
        // asked and the item deleted.
        CComPtr<IQelCommVariableObj> gone = local->second;
        local = m_locals.erase(local);
        LONG handle = 0;
        HTREEITEM item = SUCCEEDED(gone->GetItemHandle(&handle)) ? ItemOfId(handle) : nullptr;
        if (item != nullptr)
            DrawnTreeBaseC::DeleteItem(item);
    }
    int requester = static_cast<int>(reinterpret_cast<INT_PTR>(m_hWnd));
    for (INT_PTR i = 0; i < locals.GetSize(); ++i) {
        LONG index = locals[i].SymbolIndex;
        // Skips kept locals and a symbol index already created earlier in this answer.
        if (m_locals.count(index) != 0)
            continue;
        CComPtr<IQelCommVariableObj> variable = NewVariableObject();
        if (variable == nullptr)
            continue;
        LONG handle = 0;
        // CreateVariable gets the entry's position i in the arrays, not its symbol index. A
        // variable that fails to be created or has no item in the tree is not kept, so the next
        // answer tries it again.
        if (FAILED(variable->CreateVariable(static_cast<LONG>(i), names, values, m_pTree, 0)) ||
            FAILED(variable->GetItemHandle(&handle)) || ItemOfId(handle) == nullptr)
            continue;
        m_locals[index] = variable;
        // A new local is read at once: its value is what the user opened the window for.
        UpdateObject(variable, 0);
        if (m_pSymProc != nullptr) {
            int request = m_pSymProc->RequestLifetime(index, requester);
            if (request != 0) {
                // The request id maps back to the symbol index for OnLifetime; a refused request
                // records nothing.
                m_lifetimeRequests[request] = index;
                m_pSymProc->RegisterLifetimeRawCallbackWithId(request, OnLifetime, reinterpret_cast<DWORD_PTR>(this));
            }
        }
    }
    ApplyOptions(GetRootItem());
}

// Each answer is found and erased once. A local that left scope since the request, or a null
// answer, changes nothing; otherwise the lifetimes are set and the object is read again.
void CLocalsControl::OnLifetime(int requestId, VARIANT *numbers, DWORD_PTR context)
{
    auto *self = reinterpret_cast<CLocalsControl *>(context);
    auto request = self->m_lifetimeRequests.find(requestId);
    if (request == self->m_lifetimeRequests.end())
        return;
    LONG index = request->second;
    self->m_lifetimeRequests.erase(request);
    auto local = self->m_locals.find(index);
    if (local == self->m_locals.end() || numbers == nullptr)
        return;
    // A local whose place follows the program position has one only now.
    local->second->SetLifetimes(*numbers);
    self->UpdateObject(local->second, 0);
}

// Gives the symbol indexes of top-level items in tree order. Children, the empty row and items
// whose variable gives no index are left out.
std::vector<LONG> CLocalsControl::ShownLocals()
{
    std::vector<LONG> shown;
    for (HTREEITEM item = GetRootItem(); item != nullptr; item = GetNextSiblingItem(item)) {
        IQelCommVariableObj *variable = VariableOf(item);
        LONG index = 0;
        if (variable != nullptr && SUCCEEDED(variable->GetSymbolIndex(&index)))
            shown.push_back(index);
    }
    return shown;
}

void CLocalsControl::InsertEmptyRow()
{
    // Only with a window, and at most one empty row at a time.
    if (m_hNewVariable == nullptr && m_hWnd != nullptr)
        m_hNewVariable = DrawnTreeBaseC::InsertItem("");
}

void CLocalsControl::DeleteEmptyRow()
{
    if (m_hNewVariable != nullptr)
        DrawnTreeBaseC::DeleteItem(m_hNewVariable);
    m_hNewVariable = nullptr;
}

LRESULT CLocalsControl::OnContextMenu(WPARAM, LPARAM lParam)
{
    // Screen coordinates come signed from lParam, and (-1, -1) marks a menu asked for from the
    // keyboard.
    CPoint point(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
    if (point.x == -1 && point.y == -1)
        point = kKeyboardMenuPoint;
    else
        ScreenToClient(&point);
    ShowContextMenu(point);
    return 0;
}

// Records the hit row's item as the context item even when no menu follows. A menu opens only over
// the value column (sub-item 1) of a row with an item, and only if FormatMenuEntries gives
// entries.
void CLocalsControl::ShowContextMenu(CPoint client)
{
    UINT flags = 0;
    int column = -1;
    int row = DrawnListBaseC::HitTest(client.x, client.y, &flags, &column);
    HTREEITEM item = reinterpret_cast<HTREEITEM>(NodeOfRow(row));
    m_hContextItem = item;
    DrawnListColumn *record = column >= 0 ? GetColumnAt(column) : nullptr;
    if (item == nullptr || record == nullptr || record->subItem != 1)
        return;
    std::vector<MenuEntry> entries = FormatMenuEntries(item);
    if (entries.empty())
        return;
    CMenu menu;
    if (!menu.CreatePopupMenu())
        return;
    // Format entries are greyed unless exactly one row is selected; the closing Format entry is
    // always enabled, and an entry with id 0 becomes a separator.
    const UINT grayed = GetSelectedCount() == 1 ? 0 : MF_GRAYED;
    for (const MenuEntry &entry : entries) {
        if (entry.id == 0)
            menu.AppendMenu(MF_SEPARATOR);
        else
            menu.AppendMenu(MF_STRING | grayed | (entry.checked ? MF_CHECKED : 0), entry.id, entry.text);
    }
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, IDM_WATCH_FORMAT, "&Format");
    CPoint screen = client;
    ClientToScreen(&screen);
    // With this window as owner, the chosen entry arrives here as a WM_COMMAND.
    menu.TrackPopupMenu(TPM_RIGHTBUTTON, screen.x, screen.y, this);
}
