// The items of the watch and locals trees as the variable code makes them, their texts,
// their expansion and the in-place change of a value.
#include "commonwatchcontrol.h"

#include "talvixstrings.h"

#include <qelcommvariable.h>

#include <afxdc.h>
#include <drawnlistedit.h>

#include <algorithm>
#include <cstring>

namespace {

// The name a row without a variable shows; NotifyGetDispInfo also compares names with it to leave
// that row's value cell blank.
const char kNewVariable[] = "<new variable>";
// Room beside an edited text, as the list leaves beside a label it edits.
const int kEditMargin = 10;
// Members asked of the batch beyond this are not reserved up front, only grown into.
const LONG kReservedBatchLimit = 4096;

// Values of InsertItemBatch's function argument: begin clears and reserves, add appends a record,
// commit inserts all records under one parent, reset collapses an item and removes its children.
enum BatchFunction : LONG { kBatchBegin = 0, kBatchAdd = 1, kBatchCommit = 2, kBatchReset = 4 };
enum CalculateFunction : LONG { kCalculateWrite = 0, kCalculateMembers = 1, kCalculateFunction = 2 };
// Codes for GetItemString: the display string fills a tree item's label, the value string fills
// column 1 of its row.
enum ItemStringCode : LONG { kStringValue = 1, kStringDisplay = 10 };

void CopyOut(LPSTR buffer, int size, LPCSTR text)
{
    // A null buffer or a size of 0 or less writes nothing.
    if (buffer == nullptr || size <= 0)
        return;
    // As the platform's copies go: at most the buffer less one, always ended.
    size_t length = std::min(std::strlen(text), static_cast<size_t>(size - 1));
    // Example: "<new variable>" (14 characters) into a buffer of size 8 copies 7 characters and
    // puts the terminator at index 7.
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}

CString ItemString(IQelCommVariableObj *variable, LONG item, LONG code)
{
    CComBSTR text;
    // A missing variable or a failed call gives an empty string, so the cell shows blank.
    if (variable == nullptr || FAILED(variable->GetItemString(item, code, &text)))
        return CString();
    return CString(text.m_str);
}

} // namespace

// Maps a type code to an image index. Each listed code with the 0x40000000 bit takes the same
// image as the code without it, and any unlisted code is used as the index unchanged, e.g. 14
// gives 4 but 1 gives 1.
int CCommonWatchControl::ImageOfType(LONG type)
{
    switch (static_cast<ULONG>(type)) {
    case 0: case 2: case 7: case 9: case 12: case 0x40000000: case 0x40000002: case 0x40000007:
        return 0;
    case 3: case 0x40000003:
        return 1;
    case 5: case 6: case 8: case 0x40000005: case 0x40000006: case 0x40000008:
        return 2;
    case 4: case 0x40000004:
        return 3;
    case 14:
        return 4;
    default:
        return static_cast<int>(type);
    }
}

IQelCommVariableObj *CCommonWatchControl::VariableOf(HTREEITEM item)
{
    // Null for a null handle, an item the tree no longer holds, or an item whose data is null.
    if (item == nullptr || LiveNode(item) == nullptr)
        return nullptr;
    return reinterpret_cast<IQelCommVariableObj *>(GetItemData(item));
}

HTREEITEM CCommonWatchControl::InsertWatchItem(HTREEITEM parent, LONG type, LONG children, IUnknown *param)
{
    TV_INSERTSTRUCT insert{};
    insert.hParent = parent != nullptr ? parent : TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN | TVIF_PARAM;
    // The label is never stored: the tree asks for it on each draw through NotifyItemGetDispInfo,
    // which reads it from the variable.
    insert.item.pszText = LPSTR_TEXTCALLBACKA;
    insert.item.iImage = insert.item.iSelectedImage = ImageOfType(type);
    // Given by the caller, so a collapsed item can show an expander before any member exists.
    insert.item.cChildren = children;
    // The item holds the object as the interface it was given as: the variable code
    // hands its IQelCommVariableObj.
    insert.item.lParam = reinterpret_cast<LPARAM>(param);
    HTREEITEM item = DrawnTreeBaseC::InsertItem(&insert);
    if (item == nullptr)
        return nullptr;
    // The object is held and the id assigned only after the tree accepts the item, so a failed
    // insert leaves no reference and no id. NotifyItemDeleted drops both.
    HoldObject(param);
    m_ids.Add(item);
    return item;
}

HRESULT CCommonWatchControl::InsertItem(BSTR, LONG type, LONG children, IUnknown *param, LONG *item)
{
    if (item == nullptr)
        return E_POINTER;
    HTREEITEM parent = nullptr;
    // An id of 0 means the root; any other id must be registered. *item carries the parent id in
    // and the new item's id out.
    if (*item != 0 && (parent = m_ids.Find(*item)) == nullptr)
        return E_INVALIDARG;
    HTREEITEM inserted = InsertWatchItem(parent, type, children, param);
    if (inserted == nullptr)
        return E_FAIL;
    *item = m_ids.IdOf(inserted);
    return S_OK;
}

HRESULT CCommonWatchControl::ChangeItem(BSTR, LONG, LONG, IUnknown *, LONG item, LONG *)
{
    // Only checks the id: nothing about the item changes, and 0 passes as the root.
    return item == 0 || m_ids.Find(item) != nullptr ? S_OK : E_INVALIDARG;
}

HRESULT CCommonWatchControl::CalculateItem(LONG item, LONG function, LONG mode, LONG value)
{
    HTREEITEM target = m_ids.Find(item);
    IQelCommVariableObj *variable = VariableOf(target);
    if (variable == nullptr)
        return E_INVALIDARG;
    // The window handle, narrowed to int, names this control to the symbol server as the
    // requester.
    int requester = static_cast<int>(reinterpret_cast<INT_PTR>(m_hWnd));
    switch (function) {
    case kCalculateWrite:
        UpdateObject(variable, 1);
        return S_OK;
    case kCalculateMembers:
        RequestMembers(value, target);
        return S_OK;
    case kCalculateFunction:
        if (m_pSymProc != nullptr) {
            // The item is recorded under the request id before the callback is registered, and
            // OnFunction finds it through TakePending.
            int request = m_pSymProc->RequestFunctionByAddress(mode, value, requester);
            Remember(request, target);
            m_pSymProc->RegisterFunctionsCallbackWithId(request, OnFunction, reinterpret_cast<DWORD_PTR>(this));
        }
        return S_OK;
    default:
        return E_INVALIDARG;
    }
}

// Returns the request id the item now waits on, or 0 when no request could be made;
// NotifyItemExpanding then opens the item at once.
int CCommonWatchControl::RequestMembers(LONG type, HTREEITEM item)
{
    if (m_pSymProc == nullptr)
        return 0;
    // The members of a type are the same for every item of it: an item whose type is
    // asked for already waits for that answer (a tree opened whole asks for one type
    // many times at once).
    auto asked = m_membersRequests.find(type);
    // The earlier request is shared only while it is still pending. Example: three items of one
    // type opened together, where the first asks with request 40 and the other two join
    // m_membersSharers[40]; all three get 40.
    if (asked != m_membersRequests.end() && m_pending.count(asked->second) != 0) {
        m_membersSharers[asked->second].push_back(item);
        return asked->second;
    }
    int requester = static_cast<int>(reinterpret_cast<INT_PTR>(m_hWnd));
    int request = m_pSymProc->RequestMembersOfType(type, requester);
    // A refused request records nothing, so the next opening of that type asks again.
    if (request == 0)
        return 0;
    Remember(request, item);
    m_pSymProc->RegisterMembersRawCallbackWithId(request, OnMembers, reinterpret_cast<DWORD_PTR>(this));
    m_membersRequests[type] = request;
    return request;
}

// Gathers the items waiting on one answer: the recorded item first, then the sharers in the order
// they asked. With no recorded item the sharers are dropped, not shown.
std::vector<HTREEITEM> CCommonWatchControl::TakeMembersWaiters(int requestId)
{
    std::vector<HTREEITEM> items;
    HTREEITEM first = TakePending(requestId);
    auto sharers = m_membersSharers.find(requestId);
    if (first != nullptr) {
        items.push_back(first);
        if (sharers != m_membersSharers.end())
            items.insert(items.end(), sharers->second.begin(), sharers->second.end());
    }
    if (sharers != m_membersSharers.end())
        m_membersSharers.erase(sharers);
    // The whole map is scanned because only the request id, not the type, is known here; once the
    // entry is erased, a later opening of the type asks afresh.
    for (auto asked = m_membersRequests.begin(); asked != m_membersRequests.end();) {
        if (asked->second == requestId)
            asked = m_membersRequests.erase(asked);
        else
            ++asked;
    }
    return items;
}

void CCommonWatchControl::OnMembers(int requestId, VARIANT *names, VARIANT *numbers, DWORD_PTR context, int)
{
    auto *self = reinterpret_cast<CCommonWatchControl *>(context);
    // The waiters are taken before the arrays are checked, so a null answer still clears the
    // request.
    std::vector<HTREEITEM> items = self->TakeMembersWaiters(requestId);
    if (names == nullptr || numbers == nullptr)
        return;
    // Each object is updated once, after all its items that waited have their members;
    // the rows are laid out once, and the last item that asked opens first, so that the
    // rows of those that asked before it (above it, in a tree opened whole) stay where
    // they are.
    std::vector<CComPtr<IUnknown>> updates;
    // Redraw is switched off only when several items open from one answer, and it is restored to
    // its earlier state rather than forced on.
    const BOOL redraw = self->GetRedraw();
    if (items.size() > 1)
        self->SetRedraw(FALSE);
    std::vector<CComPtr<IUnknown>> *outer = self->m_pHeldUpdates; // an answer handled inside another's
    // While m_pHeldUpdates points at this list, UpdateOpened queues objects instead of updating
    // them; the outer list is restored afterwards, so a nested answer does not lose it.
    self->m_pHeldUpdates = &updates;
    for (auto item = items.rbegin(); item != items.rend(); ++item)
        self->ShowMembers(*item, *names, *numbers);
    self->m_pHeldUpdates = outer;
    if (items.size() > 1)
        self->SetRedraw(redraw);
    for (const CComPtr<IUnknown> &object : updates)
        if (self->m_objects.count(object.p) != 0)
            self->UpdateObject(object, 0);
}

void CCommonWatchControl::ShowMembers(HTREEITEM item, VARIANT names, VARIANT numbers)
{
    // An item deleted before its answer came is left alone.
    if (LiveNode(item) == nullptr)
        return;
    IQelCommVariableObj *variable = VariableOf(item);
    if (variable == nullptr)
        return;
    // The object may be released by what the tree does with its new items.
    CComPtr<IQelCommVariableObj> hold(variable);
    // Checked again because adding members may delete the item; otherwise options are applied from
    // the first new child and the item is opened.
    if (FAILED(hold->AddMembers(m_ids.IdOf(item), names, numbers)) || LiveNode(item) == nullptr)
        return;
    ApplyOptions(GetChildItem(item));
    Expand(item, TVE_EXPAND);
}

void CCommonWatchControl::UpdateOpened(IUnknown *object)
{
    // Outside a members answer the object is updated at once; inside one it is queued once and
    // OnMembers updates it after all rows are in.
    if (m_pHeldUpdates == nullptr) {
        UpdateObject(object, 0);
        return;
    }
    for (const CComPtr<IUnknown> &held : *m_pHeldUpdates)
        if (held.p == object)
            return;
    m_pHeldUpdates->emplace_back(object);
}

void CCommonWatchControl::OnFunction(int requestId, CFunctionTagArray *functions, DWORD_PTR context)
{
    auto *self = reinterpret_cast<CCommonWatchControl *>(context);
    // Taken before anything else, so the request is forgotten even when the answer is unused.
    HTREEITEM item = self->TakePending(requestId);
    IQelCommVariableObj *variable = self->VariableOf(item);
    // Only the first function of the answer is used; an empty answer or a deleted item changes
    // nothing.
    if (variable == nullptr || functions == nullptr || functions->GetSize() == 0)
        return;
    CComBSTR name((*functions)[0].Name);
    // Written with the same code 1 that NotifyEndLabelEdit uses for an edited value.
    variable->SetItemString(self->m_ids.IdOf(item), 1, name);
    self->RedrawItem(item);
}

HRESULT CCommonWatchControl::SetItemText(LONG item)
{
    // Id 0 repaints the whole window without erasing; any other id repaints only that row.
    if (item == 0) {
        Invalidate(FALSE);
        return S_OK;
    }
    HTREEITEM target = m_ids.Find(item);
    if (target == nullptr)
        return E_INVALIDARG;
    RedrawItem(target);
    return S_OK;
}

HRESULT CCommonWatchControl::GetItemText(LONG item, BSTR *text)
{
    if (text == nullptr)
        return E_POINTER;
    *text = nullptr;
    HTREEITEM target = m_ids.Find(item);
    if (target == nullptr)
        return E_INVALIDARG;
    *text = DrawnTreeBaseC::GetItemText(target).AllocSysString();
    return S_OK;
}

// childrenOrParent holds the expected count on begin, a record's children on add, and the parent
// id on commit and reset.
HRESULT CCommonWatchControl::InsertItemBatch(LONG function, BSTR, LONG type, LONG childrenOrParent, IUnknown *param,
                                             VARIANT *values)
{
    switch (function) {
    case kBatchBegin:
        m_batch.clear();
        // Example: begin with 10000 reserves 4096 records, and begin with -3 reserves none.
        m_batch.reserve(static_cast<size_t>(std::clamp<LONG>(childrenOrParent, 0, kReservedBatchLimit)));
        return S_OK;
    case kBatchAdd: {
        // More records than were announced simply grow the batch.
        BatchRecord record;
        record.type = type;
        record.children = childrenOrParent;
        record.param = param;
        m_batch.push_back(record);
        return S_OK;
    }
    case kBatchCommit:
        break;
    case kBatchReset: {
        HTREEITEM item = m_ids.Find(childrenOrParent);
        if (item == nullptr)
            return E_INVALIDARG;
        Expand(item, TVE_COLLAPSE | TVE_COLLAPSERESET);
        return S_OK;
    }
    default:
        return E_INVALIDARG;
    }
    // Only a commit reaches here.
    if (values == nullptr)
        return E_POINTER;
    VariantInit(values);
    std::vector<BatchRecord> batch;
    // The records are moved out before the parent is checked, so every return from here on leaves
    // m_batch empty.
    batch.swap(m_batch);
    HTREEITEM parent = nullptr;
    if (childrenOrParent != 0 && (parent = m_ids.Find(childrenOrParent)) == nullptr)
        return E_INVALIDARG;
    // Example: three records give a VT_I4 array with bounds 0 to 2, where slot i holds the id of
    // the item made from record i.
    SAFEARRAYBOUND bound = {static_cast<ULONG>(batch.size()), 0};
    SAFEARRAY *handles = SafeArrayCreate(VT_I4, 1, &bound);
    if (handles == nullptr)
        return S_OK; // VT_EMPTY: no room for the handles
    LONG *slots = nullptr;
    SafeArrayAccessData(handles, reinterpret_cast<void **>(&slots));
    std::vector<HTREEITEM> made;
    BOOL redraw = GetRedraw();
    // Drawing stays off for the whole batch, so the rows are laid out once.
    SetRedraw(FALSE);
    for (const BatchRecord &record : batch) {
        HTREEITEM item = InsertWatchItem(parent, record.type, record.children, record.param);
        if (item == nullptr)
            break;
        slots[made.size()] = m_ids.IdOf(item);
        made.push_back(item);
    }
    SafeArrayUnaccessData(handles);
    if (made.size() != batch.size()) {
        // A part of a batch would hang the rest of the caller's children elsewhere.
        for (HTREEITEM item : made)
            DrawnTreeBaseC::DeleteItem(item);
        SetRedraw(redraw);
        SafeArrayDestroy(handles);
        return E_FAIL;
    }
    // values is set only on full success; every failure leaves it VT_EMPTY from VariantInit.
    SetRedraw(redraw);
    V_VT(values) = VT_ARRAY | VT_I4;
    V_ARRAY(values) = handles;
    return S_OK;
}

// Removes the item as a sharer and hands any request it holds to the first sharer, or forgets the
// request. It then drops the item's id, clears the handles that name it and releases its object
// last.
void CCommonWatchControl::NotifyItemDeleted(HTREEITEM item)
{
    DrawnTreeCtrl::NotifyItemDeleted(item);
    // The object pointer is read here and released only after no map names the item.
    IUnknown *object = reinterpret_cast<IUnknown *>(GetItemData(item));
    for (auto &sharers : m_membersSharers)
        sharers.second.erase(std::remove(sharers.second.begin(), sharers.second.end(), item), sharers.second.end());
    for (auto pending = m_pending.begin(); pending != m_pending.end();) {
        if (pending->second != item) {
            ++pending;
            continue;
        }
        // The first item that waited with it takes the request over.
        auto sharers = m_membersSharers.find(pending->first);
        if (sharers != m_membersSharers.end() && !sharers->second.empty()) {
            pending->second = sharers->second.front();
            sharers->second.erase(sharers->second.begin());
            ++pending;
        } else {
            pending = m_pending.erase(pending);
        }
    }
    m_ids.Remove(item);
    if (m_hContextItem == item)
        m_hContextItem = nullptr;
    if (m_hNewVariable == item)
        m_hNewVariable = nullptr;
    if (m_hTipItem == item)
        m_hTipItem = nullptr;
    DropObject(object);
}

LRESULT CCommonWatchControl::NotifyItemGetDispInfo(TV_ITEM *item)
{
    // Requests that do not ask for text are left alone.
    if ((item->mask & TVIF_TEXT) == 0)
        return 0;
    IQelCommVariableObj *variable = VariableOf(item->hItem);
    if (variable == nullptr)
        CopyOut(item->pszText, item->cchTextMax, kNewVariable);
    else
        CopyOut(item->pszText, item->cchTextMax, ItemString(variable, m_ids.IdOf(item->hItem), kStringDisplay));
    return 0;
}

LRESULT CCommonWatchControl::NotifyGetDispInfo(LVITEMA *item)
{
    // Value column only. A row without a variable shows the not-found text only when its name is
    // neither empty nor the new-variable name.
    if (item->iSubItem != 1 || (item->mask & LVIF_TEXT) == 0)
        return 0;
    HTREEITEM node = reinterpret_cast<HTREEITEM>(NodeOfRow(item->iItem));
    IQelCommVariableObj *variable = VariableOf(node);
    if (variable != nullptr) {
        CopyOut(item->pszText, item->cchTextMax, ItemString(variable, m_ids.IdOf(node), kStringValue));
        return 0;
    }
    CString name = node != nullptr ? DrawnTreeBaseC::GetItemText(node) : CString();
    CString notFound;
    if (!name.IsEmpty() && name != kNewVariable)
        notFound.LoadString(IDS_WATCH_NOT_FOUND);
    CopyOut(item->pszText, item->cchTextMax, notFound);
    return 0;
}

LRESULT CCommonWatchControl::NotifyItemExpanding(HTREEITEM item, UINT code)
{
    IQelCommVariableObj *variable = VariableOf(item);
    if (variable == nullptr)
        return 0;
    LONG id = m_ids.IdOf(item);
    // A collapse only records the state.
    if ((code & TVE_EXPAND) == 0) {
        variable->SetExpanded(id, 0);
        return 0;
    }
    LONG type = -1;
    // A failed call counts as no base type.
    if (FAILED(variable->GetBaseType(id, &type)))
        type = -1;
    // The item opens when its members have come.
    if (type != -1 && RequestMembers(type, item) != 0)
        return 1;
    variable->SetExpanded(id, 1);
    // Reached when there is no base type or no request could be made; the item opens at once and
    // its object is updated or queued.
    UpdateOpened(variable);
    return 0;
}

// Widens the editor to its text, measured in the label font, plus the margin. Example: editor
// spans 100 to 180 and rows end at 400; 120 pixels of text give right = min(400, 230) = 230 and a
// width of 130, while 50 pixels give 160, so it stays.
void CCommonWatchControl::OnEditUpdate()
{
    DrawnListEdit *edit = GetEditControl();
    if (edit == nullptr || edit->m_hWnd == nullptr)
        return;
    CString text;
    edit->GetWindowText(text);
    CRect place, rows;
    edit->GetWindowRect(&place);
    CPoint topLeft = place.TopLeft();
    ScreenToClient(&topLeft);
    // GetWindowRect is in screen coordinates; this moves the rectangle into this control's client
    // coordinates and keeps its size.
    place.OffsetRect(topLeft.x - place.left, topLeft.y - place.top);
    GetListClientRect(&rows);
    CClientDC dc(edit);
    CFont *before = dc.SelectObject(GetLabelFont());
    CRect extent(0, 0, 0, 0);
    dc.DrawText(text, &extent, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    // The earlier font is selected back, so the device context is left as it was found.
    dc.SelectObject(before);
    // Wider only, so that the editor does not jump while the user types and deletes, and
    // never past the rows.
    int right = std::min(static_cast<int>(rows.right), static_cast<int>(place.left) + extent.Width() + kEditMargin);
    if (right > place.right)
        edit->MoveWindow(place.left, place.top, right - place.left, place.Height(), TRUE);
}

LRESULT CCommonWatchControl::NotifyBeginLabelEdit(int row, int subItem)
{
    HTREEITEM item = reinterpret_cast<HTREEITEM>(NodeOfRow(row));
    if (subItem == 1)
        return VariableOf(item) != nullptr ? 0 : 1;
    NMTVDISPINFOA info{};
    FillNotifyItem(LiveNode(item), &info.item);
    return OnBeginLabelEdit(&info);
}

LRESULT CCommonWatchControl::NotifyEndLabelEdit(int row, int subItem, CString *text, BOOL confirmed)
{
    HTREEITEM item = reinterpret_cast<HTREEITEM>(NodeOfRow(row));
    if (subItem != 1) {
        NMTVDISPINFOA info{};
        FillNotifyItem(LiveNode(item), &info.item);
        CString edited = text != nullptr ? *text : CString();
        // A cancelled edit passes a null text. edited lives until OnEndLabelEdit returns, so the
        // pointer stays valid.
        info.item.pszText = confirmed && text != nullptr ? const_cast<LPSTR>(static_cast<LPCSTR>(edited)) : nullptr;
        OnEndLabelEdit(&info);
        return 0;
    }
    IQelCommVariableObj *variable = VariableOf(item);
    // An empty text changes nothing: no value comes of it.
    if (!confirmed || text == nullptr || text->IsEmpty() || variable == nullptr)
        return 0;
    // Holds the object alive through updates that may delete its item.
    CComPtr<IQelCommVariableObj> hold(variable);
    LONG id = m_ids.IdOf(item);
    CComBSTR value(*text);
    hold->SetItemString(id, 1, value);
    hold->UpdateItemText(id);
    // The edited text is written with 1, as in CalculateItem's write case, and then read back with
    // 0.
    UpdateObject(hold, 1);
    UpdateObject(hold, 0);
    return 0;
}
