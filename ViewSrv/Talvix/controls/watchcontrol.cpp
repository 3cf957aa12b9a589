// The watch tree's entries: checking a watch text, adding it as a symbol or an
// expression, the symbol server's answers, deleting and editing, and IQelWatch.
#include "watchcontrol.h"

#include "talvixstrings.h"
#include "watchtextforms.h"

#include <qelsymbsrv.h>
#include <tagtransfer.h>
#include <watchnormalize.h>
#include <watchparser.h>

#include <drawnlistedit.h>

#include <algorithm>
#include <cstring>

namespace {

// The text of the placeholder row, shown by NotifyItemGetDispInfo.
const char kNewVariable[] = "<new variable>";
const char kInputCheck[] = "Input check";
// The record kind that InVarEdList treats as a VarEd variable.
const LONG kVarEdVariable = 16;
enum ItemStringCode : LONG { kStringName = 0, kStringValue = 1, kStringLocation = 100 };

// Gives an empty string for a null object or a failed call; the BSTR is freed when `text` goes out
// of scope.
CString ItemString(IQelCommVariableObj *variable, LONG item, LONG code)
{
    CComBSTR text;
    if (variable == nullptr || FAILED(variable->GetItemString(item, code, &text)))
        return CString();
    return CString(text.m_str);
}

// What an entry without an object shows of its text: a name looked up in every scope
// ("NAME *", the window's own form) as the name the user typed.
CString ShownEntryText(const CString &entry)
{
    // "count *" gives "count". A text of just " *" has length 2 and is returned unchanged.
    const int length = entry.GetLength();
    if (length > 2 && entry.Right(2) == " *")
        return entry.Left(length - 2);
    return entry;
}

// Truncates to size - 1 and always ends the buffer with a zero: with size 4, "counter" becomes
// "cou". A null buffer or a size of 0 or less writes nothing.
void CopyOut(LPSTR buffer, int size, LPCSTR text)
{
    if (buffer == nullptr || size <= 0)
        return;
    size_t length = std::min(std::strlen(text), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text, length);
    buffer[length] = '\0';
}

} // namespace

CWatchControl::~CWatchControl()
{
    ReleaseServer();
}

void CWatchControl::InitControl()
{
    CCommonWatchControl::InitControl();
    SetMultipleSelection(TRUE, FALSE);
}

void CWatchControl::ExitControl()
{
    if (m_bDragging)
        CImageList::EndDrag();
    m_bDragging = FALSE;
    m_dragImage.reset();
    CCommonWatchControl::ExitControl();
}

// Nothing past the base call happens when the base fails. The VarEd list is read synchronously,
// the window messages are registered, and a placeholder is appended and selected as the last row.
BOOL CWatchControl::InitServer(IUnknown *debugServer, IUnknown *storage, IUnknown *tree)
{
    if (!CCommonWatchControl::InitServer(debugServer, storage, tree))
        return FALSE;
    m_varEd.RemoveAll();
    if (m_pSymProc != nullptr && m_pSymProc->IsDatabase()) {
        // Asked at once and answered before the call returns: the marks need it first.
        int request = m_pSymProc->RequestVarEdVariables(0);
        // A failed read empties the list, so no entry is marked bold from partial data.
        if (request != 0 && !m_pSymProc->GetVarEdVariables(request, m_varEd))
            m_varEd.RemoveAll();
    }
    m_watchMessages.leaveOut = RegisterWindowMessageA("QELWATCHLEAVEOUT");
    m_watchMessages.fullRefresh = RegisterWindowMessageA("QELWATCHFULLREFRESH");
    m_watchMessages.browser = RegisterWindowMessageA("QELWATCHBROWSERCHOICE");
    m_watchMessages.save = RegisterWindowMessageA("QELWATCHSAVE");
    AppendPlaceholder();
    if (m_hNewVariable != nullptr)
        SelectItem(m_hNewVariable);
    return TRUE;
}

// The save comes first, while the storage still exists. The request tables are cleared before the
// base release, so no late answer finds an entry; the text caches go after it.
void CWatchControl::ReleaseServer()
{
    // A save still due is made while the storage is there.
    if (m_bSaveDue || m_bSavePosted)
        Save();
    if (m_pWatchBrowser != nullptr) {
        // An open browser ends with the window's server.
        m_pWatchBrowser->Mode(ABORT);
        m_pWatchBrowser.Release();
    }
    m_mappingRequests.clear();
    m_restored.clear();
    m_reserved.clear();
    m_variableRequests.clear();
    m_waitingEntries.clear();
    m_bSaveDue = m_bSavePosted = FALSE;
    CCommonWatchControl::ReleaseServer();
    m_shownTexts.clear();
    m_textsOfEntry.clear();
    m_textsToRenew.clear();
    m_animated.clear();
    m_entryTexts.clear();
    m_varEd.RemoveAll();
    m_bFullRefreshPosted = FALSE;
    m_bLoading = FALSE;
    m_bRestored = FALSE;
    m_hEditItem = nullptr;
}

// Without a window nothing happens. A failed insert leaves m_hNewVariable pointing at the previous
// placeholder.
void CWatchControl::AppendPlaceholder()
{
    if (m_hWnd == nullptr)
        return;
    HTREEITEM item = InsertWatchItem(nullptr, 0, 0, nullptr);
    if (item != nullptr)
        m_hNewVariable = item;
}

BOOL CWatchControl::IsRootEntry(HTREEITEM item)
{
    return item != nullptr && LiveNode(item) != nullptr && GetParentItem(item) == nullptr && item != m_hNewVariable;
}

// Root rows in tree order, without the placeholder; rows reserved for a symbol answer are
// included.
std::vector<HTREEITEM> CWatchControl::Entries()
{
    std::vector<HTREEITEM> entries;
    for (HTREEITEM item = GetRootItem(); item != nullptr; item = GetNextSiblingItem(item))
        if (item != m_hNewVariable)
            entries.push_back(item);
    return entries;
}

// Leaves out the rows that still wait for a symbol's answer.
std::vector<HTREEITEM> CWatchControl::KeptEntries()
{
    std::vector<HTREEITEM> entries = Entries();
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [this](HTREEITEM item) { return m_reserved.count(item) != 0; }),
                  entries.end());
    return entries;
}

// The cache is renewed first. Only rows other than `ignore` count, so an entry may keep its own
// text while it is edited; a hit shows a message box and returns TRUE.
BOOL CWatchControl::IsShownAlready(const CString &text, HTREEITEM ignore)
{
    RenewShownTexts();
    auto shown = m_shownTexts.equal_range(std::string(static_cast<LPCSTR>(text)));
    for (auto entry = shown.first; entry != shown.second; ++entry) {
        if (entry->second == ignore)
            continue;
        CString message;
        message.Format("\"%s\" already in Watch window", static_cast<LPCSTR>(text));
        MessageBoxA(m_hWnd, message, kInputCheck, MB_OK);
        return TRUE;
    }
    return FALSE;
}

// For each of the item's texts, only that item's pair is erased; other entries showing the same
// text keep theirs.
void CWatchControl::ForgetTextsOf(HTREEITEM item)
{
    auto known = m_textsOfEntry.find(item);
    if (known == m_textsOfEntry.end())
        return;
    for (const std::string &text : known->second) {
        auto shown = m_shownTexts.equal_range(text);
        for (auto entry = shown.first; entry != shown.second; ++entry) {
            if (entry->second == item) {
                m_shownTexts.erase(entry);
                break;
            }
        }
    }
    m_textsOfEntry.erase(known);
}

// The pending set is swapped out, so items marked during the loop wait for the next call. Each
// marked item first forgets its old texts; rows that are no longer root entries stay forgotten. An
// entry is known by up to three texts (its object's name, its stored text and its line), with
// empty texts and repeats dropped. For example, the name "count" and the stored text "count *"
// become two keys.
void CWatchControl::RenewShownTexts()
{
    std::set<HTREEITEM> renew;
    renew.swap(m_textsToRenew);
    for (HTREEITEM item : renew) {
        ForgetTextsOf(item);
        if (!IsRootEntry(item))
            continue;
        std::vector<std::string> texts;
        auto add = [&texts](const CString &text) {
            std::string key(static_cast<LPCSTR>(text));
            if (!key.empty() && std::find(texts.begin(), texts.end(), key) == texts.end())
                texts.push_back(key);
        };
        IQelCommVariableObj *variable = VariableOf(item);
        if (variable != nullptr)
            add(ItemString(variable, m_ids.IdOf(item), kStringName));
        auto known = m_entryTexts.find(item);
        if (known != m_entryTexts.end())
            add(known->second);
        add(EntryLine(item));
        for (const std::string &text : texts)
            m_shownTexts.emplace(text, item);
        m_textsOfEntry[item] = std::move(texts);
    }
}

// Returns FALSE for an empty text or one already shown; *checked is written only on success. A
// scoped symbol text is kept as typed. An identifier becomes "NAME *", so typing "counter" stores
// "counter *", and a converted spelling is checked again, so "counter" is refused while "counter
// *" is shown.
BOOL CWatchControl::CheckWatchText(const CString &text, CheckedWatchText *checked, HTREEITEM ignore, BOOL stored)
{
    CString trimmed = text;
    trimmed.TrimLeft();
    trimmed.TrimRight();
    if (trimmed.IsEmpty() || IsShownAlready(trimmed, ignore))
        return FALSE;
    CString entry = trimmed;
    CheckedWatchText result;
    if (IsScopedSymbolText(entry)) {
        result.entry = entry;
    } else {
        CString format;
        // A non-empty result marks an expression form, and it is this inner text that the parser
        // reads.
        CString inner = NormalizeWatchExpression(entry, format, 1);
        bool expressionForm = !inner.IsEmpty();
        CQelWatchParser parser(m_codeAddress, m_pSymProc.get(), CQelWatchParser::kDefaultBufferSize);
        WatchParseNode *root = parser.Parse(expressionForm ? static_cast<LPCSTR>(inner) : static_cast<LPCSTR>(entry));
        // An unparsable text is accepted only when it is read back from storage, is not an
        // expression form and has the stored symbol shape.
        if (root == nullptr) {
            // What the window wrote itself reads back as it was written.
            if (!stored || expressionForm || !IsStoredSymbolText(entry))
                return FALSE;
            result.entry = entry;
        } else if (expressionForm) {
            result.entry = entry;
            result.expression = TRUE;
        } else if (root->kind == kWatchIdentifier) {
            // The name as the parser read it: characters it passes over (control
            // characters, comments) are no part of the symbol's name, and the line saved
            // for the entry must read back as the same entry.
            result.entry.Format("%s *", root->name != nullptr ? root->name : static_cast<LPCSTR>(entry));
        } else {
            // Any other parsed text is wrapped as an expression: "a+b" becomes "?(a+b)".
            result.entry.Format("?(%s)", static_cast<LPCSTR>(entry));
            result.expression = TRUE;
            // The entry must read back as an expression form, or its saved line would not
            // load again: a text that begins like a format (a double quote) is refused.
            CString again = result.entry, againFormat;
            if (NormalizeWatchExpression(again, againFormat, 1).IsEmpty())
                return FALSE;
        }
    }
    // The same entry by another spelling is the same entry.
    if (result.entry != trimmed && IsShownAlready(result.entry, ignore))
        return FALSE;
    *checked = result;
    return TRUE;
}

// Only live top-level rows take an entry. The placeholder turns into the entry and a new
// placeholder is appended after it; an existing entry first loses its object and members. A symbol
// text is sent to the symbol server and answered in OnVariables, while an expression gets its
// object at once.
void CWatchControl::AddEntry(HTREEITEM item, const CheckedWatchText &checked)
{
    if (item == nullptr || LiveNode(item) == nullptr || GetParentItem(item) != nullptr)
        return;
    m_hEditItem = item;
    if (item == m_hNewVariable) {
        // The placeholder becomes the entry; a new one takes its place at the end.
        AppendPlaceholder();
        m_hContextItem = m_hNewVariable;
    } else {
        ReleaseEntryObject(item);
    }
    // Stored before any request, so the row shows the text while the answer is pending.
    m_entryTexts[item] = checked.entry;
    RenewTextsOf(item);
    if (!checked.expression) {
        if (m_pSymProc != nullptr) {
            // A request number of 0 means the symbol server refused the request.
            int request = m_pSymProc->RequestVariableWithScope(checked.entry, Requester());
            if (request != 0) {
                Remember(request, item);
                // Recording the request marks the entry as waiting; until the answer comes, the
                // value column shows no not-found text.
                Asked(request, item);
                m_pSymProc->RegisterVariablesRawCallbackWithId(request, OnVariables, reinterpret_cast<DWORD_PTR>(this));
            } else {
                NoteRefusedRequest("the request of a watch entry");
            }
        }
        // The symbol path does not save here; OnVariableAnswer calls SaveSoon once the symbol is
        // found.
        RedrawItem(item);
        return;
    }
    CComPtr<IQelCommVariableObj> variable = NewVariableObject();
    CComBSTR text(checked.entry);
    // The object takes over the entry's row through ChangeItem. VariableOf confirms that the row
    // now holds an object before the options and the first update are applied.
    if (variable != nullptr && SUCCEEDED(variable->CreateExpressionVariable(text, m_pTree, m_ids.IdOf(item))) &&
        VariableOf(item) != nullptr) {
        ApplyOptionsTo(item);
        AdoptRestoredPeriods(item);
        UpdateObject(variable, 0);
    }
    RedrawItem(item);
    SaveSoon();
}

// A static callback whose context is the control. The request is always marked answered, even when
// its entry is gone; the answer is used only with an entry and both arrays, and a due save then
// runs if no request is left open.
void CWatchControl::OnVariables(int requestId, VARIANT *names, VARIANT *values, DWORD_PTR context, int)
{
    auto *self = reinterpret_cast<CWatchControl *>(context);
    HTREEITEM item = self->TakePending(requestId);
    self->Answered(requestId);
    if (item != nullptr && names != nullptr && values != nullptr)
        self->OnVariableAnswer(item, *names, *values);
    self->SaveWhenAnswered();
}

// Kept both ways: request to entry for answers, and entry to requests for deletion and the
// not-found display.
void CWatchControl::Asked(int request, HTREEITEM item)
{
    m_variableRequests[request] = item;
    m_waitingEntries[item].insert(request);
}

// An unknown request is ignored. When an entry's last request is answered, its waiting set is
// removed, and NotifyGetDispInfo can then show "not found".
void CWatchControl::Answered(int request)
{
    auto asked = m_variableRequests.find(request);
    if (asked == m_variableRequests.end())
        return;
    auto waiting = m_waitingEntries.find(asked->second);
    if (waiting != m_waitingEntries.end() && waiting->second.erase(request) != 0 && waiting->second.empty())
        m_waitingEntries.erase(waiting);
    m_variableRequests.erase(asked);
}

// At most one save message is posted until it is handled. Without a window or a message id, the
// save only stays due and is made by SaveWhenAnswered or ReleaseServer.
void CWatchControl::SaveSoon()
{
    m_bSaveDue = TRUE;
    if (m_bSavePosted || m_hWnd == nullptr || m_watchMessages.save == 0)
        return;
    m_bSavePosted = TRUE;
    PostMessage(m_watchMessages.save, 0, 0);
}

// Saves only when a save is due and no variable request is still open.
void CWatchControl::SaveWhenAnswered()
{
    if (!m_variableRequests.empty() || !m_bSaveDue)
        return;
    m_bSaveDue = FALSE;
    Save();
}

void CWatchControl::OnVariableAnswer(HTREEITEM item, const VARIANT &names, const VARIANT &values)
{
    CVariableTagArray found;
    // The reservation ends with the answer, found or not. A reserved row that is not found has no
    // text of its own and is deleted.
    const bool reserved = m_reserved.erase(item) != 0;
    if (FAILED(UnpackTagRecords(names, values, found)) || found.GetSize() == 0) {
        // Not found: the entry keeps its text and no object; a row taken for a symbol
        // index has no text and goes.
        if (reserved)
            DrawnTreeBaseC::DeleteItem(item);
        else
            RedrawItem(item);
        return;
    }
    if (reserved && m_hNewVariable != nullptr)
        SelectItem(m_hNewVariable);
    // If the answered row is still the placeholder, a new placeholder is appended so the row
    // becomes an entry.
    if (item == m_hNewVariable) {
        AppendPlaceholder();
        if (m_hNewVariable != nullptr && m_hNewVariable != item)
            SelectItem(m_hNewVariable);
    }
    // The collapse reset drops the old members before the old object is released.
    Expand(item, TVE_COLLAPSE | TVE_COLLAPSERESET);
    ReleaseEntryObject(item);
    // Only the first record found is used; its index decides both the bold mark and the mapping
    // request.
    LONG index = found[0].SymbolIndex;
    SetItemState(item, IsVarEdOn() && InVarEdList(index) ? TVIS_BOLD : 0, TVIS_BOLD);
    CComPtr<IQelCommVariableObj> variable = NewVariableObject();
    LONG id = m_ids.IdOf(item);
    // Without an object the row keeps its text and is only redrawn.
    if (variable == nullptr || FAILED(variable->CreateVariable(0, names, values, m_pTree, id)) ||
        VariableOf(item) == nullptr) {
        RedrawItem(item);
        return;
    }
    if (m_pSymProc != nullptr) {
        // The lifetimes for the symbol are asked for; a refused request is ignored. The answer
        // arrives in OnVarEdMapping.
        int request = m_pSymProc->RequestVarEdMapping(index, Requester());
        if (request != 0) {
            m_mappingRequests[request] = item;
            m_pSymProc->RegisterLifetimeRawCallbackWithId(request, OnVarEdMapping, reinterpret_cast<DWORD_PTR>(this));
        }
    }
    ApplyOptionsTo(item);
    AdoptRestoredPeriods(item);
    UpdateObject(variable, 0);
    RedrawItem(item);
    SaveSoon();
}

// A request no longer in the table is ignored; NotifyItemDeleted removes the requests of deleted
// rows.
void CWatchControl::OnVarEdMapping(int requestId, VARIANT *numbers, DWORD_PTR context)
{
    auto *self = reinterpret_cast<CWatchControl *>(context);
    auto request = self->m_mappingRequests.find(requestId);
    if (request == self->m_mappingRequests.end())
        return;
    HTREEITEM item = request->second;
    self->m_mappingRequests.erase(request);
    IQelCommVariableObj *variable = self->VariableOf(item);
    if (variable == nullptr || numbers == nullptr)
        return;
    // Holds the object across SetLifetimes and UpdateObject.
    CComPtr<IQelCommVariableObj> hold(variable);
    hold->SetLifetimes(*numbers);
    self->UpdateObject(hold, 0);
}

// The way a variable object attaches itself to a row. The placeholder is refused, the row keeps
// its id, and its image and children count follow `type` and `children`.
HRESULT CWatchControl::ChangeItem(BSTR, LONG type, LONG children, IUnknown *param, LONG item, LONG *newItem)
{
    HTREEITEM target = m_ids.Find(item);
    // The placeholder takes no object: it stays the place for the next entry.
    if (target == nullptr || target == m_hNewVariable)
        return E_INVALIDARG;
    RenewTextsOf(target);
    IUnknown *before = reinterpret_cast<IUnknown *>(GetItemData(target));
    // Handing over the same object changes no reference count. A new object is held before the old
    // one is dropped.
    if (before != param) {
        HoldObject(param);
        SetItemData(target, reinterpret_cast<LPARAM>(param));
        if (before != nullptr) {
            m_animated.erase(before);
            DropObject(before);
        }
    }
    TV_ITEM change{};
    change.mask = TVIF_HANDLE | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_CHILDREN;
    change.hItem = target;
    change.iImage = change.iSelectedImage = ImageOfType(type);
    change.cChildren = children;
    DrawnTreeBaseC::SetItem(&change);
    if (newItem != nullptr)
        *newItem = item;
    return S_OK;
}

// The variable code cannot remove watch entries: a known id only reports success.
HRESULT CWatchControl::DeleteItem(LONG item)
{
    // The variable code's deletes leave the watch's entries: only the user removes them.
    return m_ids.Find(item) != nullptr ? S_OK : E_INVALIDARG;
}

// The members are deleted first, then the row's data is cleared and the object dropped. The next
// sibling is read before each delete, because the delete invalidates the current handle.
void CWatchControl::ReleaseEntryObject(HTREEITEM item)
{
    IUnknown *object = reinterpret_cast<IUnknown *>(GetItemData(item));
    if (object == nullptr)
        return;
    // The members go with the object that made them.
    HTREEITEM child = GetChildItem(item);
    while (child != nullptr) {
        HTREEITEM next = GetNextSiblingItem(child);
        DrawnTreeBaseC::DeleteItem(child);
        child = next;
    }
    SetItemData(item, 0);
    m_animated.erase(object);
    DropObject(object);
    RenewTextsOf(item);
}

// Clears every per-row table, so no late answer or mapping reaches a deleted row. The animation
// list is cleared only for top-level rows.
void CWatchControl::NotifyItemDeleted(HTREEITEM item)
{
    IUnknown *object = reinterpret_cast<IUnknown *>(GetItemData(item));
    if (object != nullptr && GetParentItem(item) == nullptr)
        m_animated.erase(object);
    m_entryTexts.erase(item);
    m_restored.erase(item);
    m_reserved.erase(item);
    ForgetTextsOf(item);
    m_textsToRenew.erase(item);
    auto waiting = m_waitingEntries.find(item);
    if (waiting != m_waitingEntries.end()) {
        // Their answers find no entry any more.
        for (int request : waiting->second)
            m_variableRequests.erase(request);
        m_waitingEntries.erase(waiting);
    }
    for (auto request = m_mappingRequests.begin(); request != m_mappingRequests.end();) {
        if (request->second == item)
            request = m_mappingRequests.erase(request);
        else
            ++request;
    }
    if (m_hEditItem == item)
        m_hEditItem = nullptr;
    if (m_hDragItem == item)
        m_hDragItem = nullptr;
    CCommonWatchControl::NotifyItemDeleted(item);
}

// Only root entries are deleted; the placeholder and members never are.
BOOL CWatchControl::DeleteEntry(HTREEITEM item)
{
    if (!IsRootEntry(item))
        return FALSE;
    DrawnTreeBaseC::DeleteItem(item);
    return TRUE;
}

// Returning TRUE cancels editing of member rows. A root row edits its typed text: the object's
// name, or the stored text without " *"; the placeholder starts empty.
BOOL CWatchControl::OnBeginLabelEdit(NMTVDISPINFOA *info)
{
    HTREEITEM item = info->item.hItem;
    if (item == nullptr || GetParentItem(item) != nullptr)
        return TRUE;
    // The entry's text as it was typed, not the way it is shown.
    CString name;
    IQelCommVariableObj *variable = VariableOf(item);
    if (variable != nullptr)
        name = ItemString(variable, m_ids.IdOf(item), kStringName);
    else if (m_entryTexts.count(item) != 0)
        name = ShownEntryText(m_entryTexts[item]);
    if (GetEditControl() != nullptr && GetEditControl()->m_hWnd != nullptr) {
        GetEditControl()->SetWindowText(name);
        GetEditControl()->SetSel(0, -1);
    }
    return FALSE;
}

// A null text means the edit was cancelled. An empty text deletes the entry and saves. Otherwise
// the row's own text is ignored in the duplicate check.
void CWatchControl::OnEndLabelEdit(NMTVDISPINFOA *info)
{
    HTREEITEM item = info->item.hItem;
    if (info->item.pszText == nullptr || item == nullptr || GetParentItem(item) != nullptr)
        return;
    CString text = info->item.pszText;
    CString trimmed = text;
    trimmed.TrimLeft();
    trimmed.TrimRight();
    if (trimmed.IsEmpty()) {
        if (DeleteEntry(item))
            Save();
        return;
    }
    CheckedWatchText checked;
    if (CheckWatchText(text, &checked, item))
        AddEntry(item, checked);
}

// Rows without an object show their stored text without " *", "<new variable>" for the
// placeholder, and nothing while reserved for a symbol.
LRESULT CWatchControl::NotifyItemGetDispInfo(TV_ITEM *item)
{
    if ((item->mask & TVIF_TEXT) == 0)
        return 0;
    if (VariableOf(item->hItem) == nullptr) {
        auto known = m_entryTexts.find(item->hItem);
        CString text = known != m_entryTexts.end() ? ShownEntryText(known->second) : CString(kNewVariable);
        if (m_reserved.count(item->hItem) != 0)
            text.Empty(); // its symbol's name comes with the answer
        CopyOut(item->pszText, item->cchTextMax, text);
        return 0;
    }
    return CCommonWatchControl::NotifyItemGetDispInfo(item);
}

// Column 2 shows the location, which is empty for rows without an object. Column 1 of a row
// without an object shows the not-found text only when it has an entry text and no request still
// waiting; the placeholder stays empty.
LRESULT CWatchControl::NotifyGetDispInfo(LVITEMA *item)
{
    if ((item->mask & LVIF_TEXT) == 0)
        return 0;
    HTREEITEM node = reinterpret_cast<HTREEITEM>(NodeOfRow(item->iItem));
    IQelCommVariableObj *variable = VariableOf(node);
    if (item->iSubItem == 2) {
        CopyOut(item->pszText, item->cchTextMax, ItemString(variable, m_ids.IdOf(node), kStringLocation));
        return 0;
    }
    if (item->iSubItem != 1 || variable != nullptr)
        return CCommonWatchControl::NotifyGetDispInfo(item);
    // An entry without an object whose answer has come was not found.
    CString text;
    if (m_entryTexts.count(node) != 0 && m_waitingEntries.count(node) == 0)
        text.LoadString(IDS_WATCH_NOT_FOUND);
    CopyOut(item->pszText, item->cchTextMax, text);
    return 0;
}

void CWatchControl::QueueRefresh()
{
    m_bRefreshPending = FALSE;
}

// At most one full refresh message is posted until it is handled.
void CWatchControl::QueueFullRefresh()
{
    if (m_bFullRefreshPosted || m_hWnd == nullptr || m_watchMessages.fullRefresh == 0)
        return;
    m_bFullRefreshPosted = TRUE;
    PostMessage(m_watchMessages.fullRefresh, 0, 0);
}

// Gives 0 for a row without an object or when the object fails to answer.
LONG CWatchControl::SymbolIndexOf(HTREEITEM item)
{
    IQelCommVariableObj *variable = VariableOf(item);
    LONG index = 0;
    if (variable == nullptr || FAILED(variable->GetSymbolId(&index)))
        return 0;
    return index;
}

BOOL CWatchControl::InVarEdList(LONG symbolIndex) const
{
    for (INT_PTR i = 0; i < m_varEd.GetSize(); ++i)
        if (m_varEd[i].Kind == kVarEdVariable && m_varEd[i].Data == symbolIndex)
            return TRUE;
    return FALSE;
}

// The server returns the flag in the pointer's place: 1 means on, and any other value, a missing
// interface or a failed call means off.
static BOOL SynchronizeFlag(IUnknown *debugServer, tagSynchronizeFunction function)
{
    CComQIPtr<IQelSymbSrv> server(debugServer);
    if (server == nullptr)
        return FALSE;
    // The answer is a number in the pointer's place, not an interface.
    IUnknown *flag = nullptr;
    if (FAILED(server->Synchronize(function, &flag)))
        return FALSE;
    return reinterpret_cast<INT_PTR>(flag) == 1;
}

BOOL CWatchControl::IsVarEdOn()
{
    return SynchronizeFlag(m_pDbgSrv, SYF_GET_VARED);
}

BOOL CWatchControl::IsGlobalVarEdOn()
{
    return SynchronizeFlag(m_pDbgSrv, SYF_GET_GLOBAL_VARED);
}

// A null item marks every entry; the VarEd state is read only once for the whole pass.
void CWatchControl::MarkVarEd(HTREEITEM item)
{
    BOOL on = IsVarEdOn();
    for (HTREEITEM entry : Entries())
        if (item == nullptr || entry == item)
            SetItemState(entry, on && InVarEdList(SymbolIndexOf(entry)) ? TVIS_BOLD : 0, TVIS_BOLD);
}

// Always fills the placeholder. A null text counts as empty and is refused; the result is the new
// entry's id, or 0 when refused.
LONG CWatchControl::AddWatch(LPCSTR text)
{
    CheckedWatchText checked;
    HTREEITEM item = m_hNewVariable;
    if (item == nullptr || !CheckWatchText(text != nullptr ? text : "", &checked, nullptr))
        return 0;
    AddEntry(item, checked);
    return m_ids.IdOf(item);
}

// With entries A B C D and ids [C, A], the named entries A and C are sorted by rank into C, A and
// put back into the places of the named entries, giving C B A D. Each entry is then moved after
// the previous one; a failed move stops with the moves made so far.
BOOL CWatchControl::NewOrder(const VARIANT &ids)
{
    if (V_VT(&ids) != (VT_ARRAY | VT_I4) || V_ARRAY(&ids) == nullptr || SafeArrayGetDim(V_ARRAY(&ids)) != 1)
        return FALSE;
    SAFEARRAY *array = V_ARRAY(&ids);
    LONG low = 0, high = -1;
    SafeArrayGetLBound(array, 1, &low);
    SafeArrayGetUBound(array, 1, &high);
    // The rank of each entry named; unknown ids and the placeholder are passed over.
    std::map<HTREEITEM, LONG> rank;
    for (LONG i = low; i <= high; ++i) {
        LONG id = 0;
        if (FAILED(SafeArrayGetElement(array, &i, &id)))
            continue;
        HTREEITEM item = m_ids.Find(id);
        if (IsRootEntry(item) && rank.count(item) == 0)
            rank[item] = i - low;
    }
    std::vector<HTREEITEM> entries = Entries();
    std::vector<HTREEITEM> named;
    for (HTREEITEM item : entries)
        if (rank.count(item) != 0)
            named.push_back(item);
    std::stable_sort(named.begin(), named.end(), [&rank](HTREEITEM a, HTREEITEM b) { return rank[a] < rank[b]; });
    // Named entries take the places of named entries, in their new order; the others stay.
    size_t next = 0;
    std::vector<HTREEITEM> order;
    for (HTREEITEM item : entries)
        order.push_back(rank.count(item) != 0 ? named[next++] : item);
    HTREEITEM after = TVI_FIRST;
    for (HTREEITEM item : order) {
        if (!MoveItem(item, TVI_ROOT, FALSE, after))
            return FALSE;
        after = item;
    }
    Invalidate(FALSE);
    Save();
    return TRUE;
}

// Only the first entry whose object has the index is deleted, and then the list is saved.
void CWatchControl::DeleteWatch(LONG symbolIndex)
{
    for (HTREEITEM item : Entries()) {
        if (VariableOf(item) != nullptr && SymbolIndexOf(item) == symbolIndex) {
            DeleteEntry(item);
            Save();
            return;
        }
    }
}

// The id must name a root entry; the entry's own text does not count as a duplicate.
void CWatchControl::ChangeWatch(LPCSTR text, LONG id)
{
    HTREEITEM item = m_ids.Find(id);
    CheckedWatchText checked;
    if (!IsRootEntry(item) || !CheckWatchText(text != nullptr ? text : "", &checked, item))
        return;
    AddEntry(item, checked);
}

// Index 0 cancels every outstanding symbol request. The reserved rows are swapped out before
// deletion, because NotifyItemDeleted erases from m_reserved; a save that is due is then made.
void CWatchControl::AddWatchSymbol(LONG symbolIndex)
{
    if (symbolIndex == 0) {
        m_pending.clear();
        m_variableRequests.clear();
        m_waitingEntries.clear();
        // No answer comes for the rows taken for symbols any more.
        std::map<HTREEITEM, LONG> reserved;
        reserved.swap(m_reserved);
        for (const auto &row : reserved)
            DrawnTreeBaseC::DeleteItem(row.first);
        SaveWhenAnswered();
        return;
    }
    // A symbol chosen this way always gets a new entry.
    m_hContextItem = m_hNewVariable;
    OnBrowserChoice(symbolIndex);
}

// -1 is ignored. A symbol already held by an entry, or reserved for one, shows a message box owned
// by the browser's dialog when the browser gives one, and nothing is requested.
void CWatchControl::OnBrowserChoice(LONG symbolIndex)
{
    if (symbolIndex == -1 || m_pSymProc == nullptr)
        return;
    for (HTREEITEM item : Entries()) {
        auto waiting = m_reserved.find(item);
        bool holds = waiting != m_reserved.end() ? waiting->second == symbolIndex
                                                 : VariableOf(item) != nullptr && SymbolIndexOf(item) == symbolIndex;
        if (!holds)
            continue;
        CString label;
        CComBSTR browserLabel;
        if (m_pWatchBrowser != nullptr && SUCCEEDED(m_pWatchBrowser->get_Label(&browserLabel)))
            label = CString(browserLabel.m_str);
        CString message = "Variable already in Watch window";
        if (!label.IsEmpty())
            message.Format("\"%s\" already in Watch window", static_cast<LPCSTR>(label));
        LONG dialog = 0;
        HWND owner = m_hWnd;
        if (m_pWatchBrowser != nullptr && SUCCEEDED(m_pWatchBrowser->get_DialogWindow(&dialog)) && dialog != 0)
            owner = reinterpret_cast<HWND>(static_cast<INT_PTR>(dialog));
        MessageBoxA(owner, message, kInputCheck, MB_OK);
        return;
    }
    // The entry the user chose for the symbol, or a new one; a row that still waits for
    // a symbol keeps its own.
    HTREEITEM item = m_hContextItem;
    // A reserved row keeps its own symbol, so the choice falls back to the placeholder.
    if (item == nullptr || LiveNode(item) == nullptr || GetParentItem(item) != nullptr || m_reserved.count(item) != 0)
        item = m_hNewVariable;
    if (item == nullptr)
        return;
    int request = m_pSymProc->RequestVariableByIndex(symbolIndex, Requester());
    if (request == 0) {
        NoteRefusedRequest("the request of a symbol");
        return;
    }
    // The placeholder is reserved at once and a new placeholder is appended, so a second choice
    // made before this answer gets its own row after it.
    if (item == m_hNewVariable) {
        // The placeholder becomes this symbol's entry at once, so that a symbol asked
        // before the answer comes gets an entry of its own, after it.
        m_reserved[item] = symbolIndex;
        AppendPlaceholder();
    }
    // The next choice goes to the new placeholder.
    m_hContextItem = m_hNewVariable;
    Remember(request, item);
    Asked(request, item);
    m_pSymProc->RegisterVariablesRawCallbackWithId(request, OnVariables, reinterpret_cast<DWORD_PTR>(this));
}

// Bold marks are set again for every entry before the rows are refreshed.
void CWatchControl::VarEdChanged()
{
    MarkVarEd(nullptr);
    RefreshEntries();
}

void CWatchControl::RefreshEntries()
{
    RefreshRoots();
    Invalidate(FALSE);
}
