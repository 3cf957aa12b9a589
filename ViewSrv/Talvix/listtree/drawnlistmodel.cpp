// The list's data: creation, colours, items, columns, states, styles and image lists.
#include "drawnlistbase.h"

#include "afxexcept.h"
#include "afxmodule.h"
#include "drawnlistedit.h"
#include "drawnlisttip.h"
#include "gdiobjects.h"
#include "syscolors.h"
#include "userinput.h"
#include "windowcreate.h"
#include "windowinfo.h"
#include "windowstate.h"

#include <algorithm>
#include <cstring>

namespace {

// Size of the text buffer shared by the CString overload of GetItemText, and of the buffer handed
// to the owner when a label edit ends. Any text longer than 2047 characters is cut to 2047 there.
const int kTextBufferSize = 2048;
// The list style's bits that the window style carries in at creation, and the extended.
const DWORD kListStyleBits = 0xF3FF;
// CreateEx moves the bits in these two masks into the list's own style words and strips them from
// what reaches the window. The window itself therefore never carries them.
const DWORD kListExStyleBits = 0x0FF00000;

// Copies at most size - 1 characters and always writes a terminator when the buffer is usable. A
// null text gives an empty string, and a null buffer or a size of zero or less leaves everything
// untouched. Example: size 4 with text "hello" stores "hel" and a terminator.
void CopyText(LPSTR buffer, int size, LPCSTR text)
{
    if (buffer == nullptr || size <= 0)
        return;
    // strnlen caps the scan at size - 1, so the text does not need a terminator inside that span.
    size_t length = text != nullptr ? strnlen(text, static_cast<size_t>(size) - 1) : 0;
    if (length > 0)
        std::memmove(buffer, text, length);
    buffer[length] = '\0';
}

} // namespace

// Allocates a zeroed text buffer, a tip and an edit helper tied to this list, then loads the
// colours. Because of that order, colour getters work before any window exists.
DrawnListBaseC::DrawnListBaseC()
    : m_textBuffer(new char[kTextBufferSize]()), m_tip(new DrawnListTip(this)), m_edit(new DrawnListEdit(this))
{
    LoadColors();
}

// Raises the flag a caller may have registered, so that it can tell this object is gone. Then it
// destroys a live window, and only after that frees the tip, the edit helper and the buffer.
DrawnListBaseC::~DrawnListBaseC()
{
    if (m_destroyedFlag != nullptr)
        *m_destroyedFlag = true;
    if (m_hWnd != nullptr && ::IsWindow(m_hWnd))
        DestroyWindow();
    delete m_tip;
    delete m_edit;
    delete[] m_textBuffer;
}

// PreCreateStyles can rewrite both styles before anything else sees them. The class is registered
// with CS_DBLCLKS so double clicks arrive as messages, and with the arrow cursor. The control id
// travels in the menu-handle argument, which is where a child window takes it.
BOOL DrawnListBaseC::Create(DWORD style, DWORD exStyle, const RECT &rect, CWnd *parent, UINT id, LPVOID param)
{
    PreCreateStyles(&style, &exStyle);
    LPCTSTR className = AfxRegisterWndClass(CS_DBLCLKS, LoadCursorA(nullptr, IDC_ARROW));
    return CreateEx(exStyle, className, "", style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent != nullptr ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param);
}

// Shorthand for the main Create with no extended style and no creation parameter.
BOOL DrawnListBaseC::Create(DWORD style, const RECT &rect, CWnd *parent, UINT id)
{
    return Create(style, 0, rect, parent, id, nullptr);
}

// Accepts the CWnd-style signature but ignores the class name, window name and context. Every
// creation still goes through the main Create, so the list always uses its own class.
BOOL DrawnListBaseC::Create(LPCTSTR, LPCTSTR, DWORD style, const RECT &rect, CWnd *parent, UINT id, CCreateContext *)
{
    return Create(style, 0, rect, parent, id, nullptr);
}

// The base hook leaves both styles as given.
void DrawnListBaseC::PreCreateStyles(DWORD *, DWORD *) {}

// Splits each incoming style. Bits inside the list masks replace the matching bits of m_listStyle
// and m_listExStyle, and bits outside the masks are kept in those words. The window is created
// only with what remains. The divider cursor is loaded before creation so it is ready for the
// first message.
BOOL DrawnListBaseC::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y,
                              int width, int height, HWND parent, HMENU idOrMenu, LPVOID param)
{
    m_listStyle = (m_listStyle & ~kListStyleBits) | (style & kListStyleBits);
    m_listExStyle = (m_listExStyle & ~kListExStyleBits) | (exStyle & kListExStyleBits);
    style &= ~kListStyleBits;
    exStyle &= ~kListExStyleBits;
    m_dividerCursor = LoadCursorA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDC_DRAWNLIST_DIVIDER));
    if (!CWnd::CreateEx(exStyle, className, windowName, style, x, y, width, height, parent, idOrMenu, param))
        return FALSE;
    // A non-report list gets its header hidden and one column 20 pixels wide. Every row then has a
    // column 0 to draw in. InsertColumn at position 0 forces that column to sub-item 0 and left
    // format.
    if ((m_listStyle & LVS_TYPEMASK) != LVS_REPORT) {
        m_listStyle |= LVS_NOCOLUMNHEADER;
        InsertColumn(0, "", LVCFMT_LEFT, 20, 0, FALSE);
    }
    return TRUE;
}

// Replaces a dialog control with the list: it takes over the control's id, style, extended style
// and place, and always adds WS_BORDER. It returns FALSE when there is no parent or no control
// with that id.
BOOL DrawnListBaseC::CreateFromPlaceholder(UINT id, CWnd *parent)
{
    if (parent == nullptr)
        return FALSE;
    HWND item = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
    if (item == nullptr)
        return FALSE;
    DWORD style = static_cast<DWORD>(::GetWindowLongA(item, GWL_STYLE)) | WS_BORDER;
    DWORD exStyle = static_cast<DWORD>(::GetWindowLongA(item, GWL_EXSTYLE));
    CRect rect;
    ::GetWindowRect(item, &rect);
    // GetWindowRect gives screen coordinates. Both corners are converted to the parent's client
    // coordinates, which Create expects.
    CPoint topLeft(rect.left, rect.top), bottomRight(rect.right, rect.bottom);
    parent->ScreenToClient(&topLeft);
    parent->ScreenToClient(&bottomRight);
    rect = CRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    ::DestroyWindow(item);
    return Create(style, exStyle, rect, parent, id, nullptr);
}

// Colours.

void DrawnListBaseC::LoadColors()
{
    // Each entry names the system colour for the list colour slot at the same index. The order
    // must match the slot indices, and there must be kListColorCount entries. LoadSharedColors
    // runs after the loop, so anything it sets overrides these system values.
    static const int kSystem[kListColorCount] = {COLOR_WINDOWTEXT, COLOR_WINDOW, COLOR_HIGHLIGHTTEXT, COLOR_HIGHLIGHT,
                                                 COLOR_GRAYTEXT,   COLOR_WINDOW, COLOR_WINDOW,        COLOR_INFOBK,
                                                 COLOR_INFOTEXT,   COLOR_WINDOW};
    for (int i = 0; i < kListColorCount; ++i)
        m_colors[i] = ::GetSysColor(kSystem[i]);
    LoadSharedColors();
}

// Stores the colour and nothing else; no repaint happens here.
BOOL DrawnListBaseC::SetColor(int index, COLORREF color)
{
    m_colors[index] = color;
    return TRUE;
}

// A disabled window reports the menu colour whatever the slot holds. Before the window exists, the
// slot value is returned.
COLORREF DrawnListBaseC::GetBkColor()
{
    return m_hWnd != nullptr && !IsWindowEnabled() ? ::GetSysColor(COLOR_MENU) : m_colors[kListWindowBk];
}

// The window background slot and the text background are set together. The result is whatever
// SetTextBkColor returns.
BOOL DrawnListBaseC::SetBkColor(COLORREF color)
{
    m_colors[kListWindowBk] = color;
    return SetTextBkColor(color);
}

// Falls back to the stock GUI font when no header font was set. SetHeaderFont stores only the
// pointer, so a font given there must outlive its use by the list.
CFont *DrawnListBaseC::GetHeaderFont()
{
    return m_headerFont != nullptr ? m_headerFont : CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
}

// Same fallback for labels. SetLabelFont keeps only the pointer, so the caller's font must stay
// alive while the list uses it.
CFont *DrawnListBaseC::GetLabelFont()
{
    return m_labelFont != nullptr ? m_labelFont : CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
}

BOOL DrawnListBaseC::SetLabelFont(CFont *font)
{
    m_labelFont = font;
    return TRUE;
}

BOOL DrawnListBaseC::SetHeaderFont(CFont *font)
{
    m_headerFont = font;
    return TRUE;
}

BOOL DrawnListBaseC::SetNotifyWnd(CWnd *window)
{
    // A null window makes GetNotifyTarget fall back to the parent.
    m_notifyWnd = window;
    return TRUE;
}

BOOL DrawnListBaseC::SetFollowSystemColors(BOOL follow)
{
    m_followSystemColors = follow;
    return TRUE;
}

// Records.

DrawnListItem *DrawnListBaseC::GetItemRecord(int row)
{
    // Returns null for any row outside the list, so callers can test one pointer instead of the
    // range.
    return ValidRow(row) ? m_items[static_cast<size_t>(row)] : nullptr;
}

DrawnListItem *DrawnListBaseC::NewItemRecord()
{
    // A new record starts with no sub-items. InitItemRecord then sizes it to the current column
    // set.
    return new DrawnListItem;
}

void DrawnListBaseC::InitItemRecord(DrawnListItem *record)
{
    // Gives a fresh record one cell for each sub-item the list currently has, so CellTextSlot can
    // reach every column.
    AddSubItems(record);
}

void DrawnListBaseC::AddSubItems(DrawnListItem *record)
{
    // Only grows the vector, and existing cells are kept. Example: with m_subItemCount 3 and one
    // cell present, two empty cells are appended.
    while (static_cast<int>(record->subItems.size()) < m_subItemCount)
        record->subItems.push_back(new DrawnListSubItem);
}

void DrawnListBaseC::RemoveSubItems(DrawnListItem *record)
{
    // Frees each cell and leaves the vector empty; the record itself stays.
    for (DrawnListSubItem *subItem : record->subItems)
        delete subItem;
    record->subItems.clear();
}

LPSTR *DrawnListBaseC::CellTextSlot(DrawnListItem *record, int subItem)
{
    // Sub-item 0 is the record's own text, and sub-item n is the cell at index n - 1. Example:
    // sub-item 2 gives subItems[1]. The slot's address is returned so callers can replace the text
    // pointer in place. A sub-item past the record's cells gives null.
    if (subItem == 0)
        return &record->text;
    if (subItem < 1 || subItem > static_cast<int>(record->subItems.size()))
        return nullptr;
    return &record->subItems[static_cast<size_t>(subItem - 1)]->text;
}

// The sorted selection: a short one is scanned, a long one bisected.
int DrawnListBaseC::SelectionIndex(int row, bool *found) const
{
    // m_selection holds row numbers in ascending order with no repeats. The result is the index of
    // the first entry not below row, which is where row is or would go. Example: selection {2,5,9}
    // with row 5 gives 1 and found true; row 6 gives 2 and found false. Up to six entries are
    // scanned linearly; longer selections are bisected.
    int count = static_cast<int>(m_selection.GetSize());
    const DWORD *rows = m_selection.GetData();
    DWORD wanted = static_cast<DWORD>(row);
    if (count <= 6) {
        int at = 0;
        while (at < count && rows[at] < wanted)
            ++at;
        *found = at < count && rows[at] == wanted;
        return at;
    }
    const DWORD *at = std::lower_bound(rows, rows + count, wanted);
    *found = at != rows + count && *at == wanted;
    return static_cast<int>(at - rows);
}

void DrawnListBaseC::AddToSelection(int row)
{
    bool found;
    int at = SelectionIndex(row, &found);
    // Inserting at the found index keeps the array sorted, and a row already present is not added
    // twice.
    if (!found)
        m_selection.InsertAt(at, static_cast<DWORD>(row));
}

void DrawnListBaseC::RemoveFromSelection(int row)
{
    bool found;
    int at = SelectionIndex(row, &found);
    // Removing a row that is not selected does nothing.
    if (found)
        m_selection.RemoveAt(at);
}

BOOL DrawnListBaseC::IsSelected(int row)
{
    // Rows outside the list report FALSE even if the selection still holds their number.
    if (!ValidRow(row))
        return FALSE;
    bool found;
    SelectionIndex(row, &found);
    return found;
}

// Items.

BOOL DrawnListBaseC::SetItem(LVITEMA *item, BOOL redraw)
{
    // Applies only the fields named in mask, to one existing row. It returns FALSE for a null
    // item, an invalid row, or a text sub-item the record does not have.
    if (item == nullptr || !ValidRow(item->iItem))
        return FALSE;
    int row = item->iItem;
    DrawnListItem *record = m_items[static_cast<size_t>(row)];
    bool changed = false, remeasure = false;
    if ((item->mask & LVIF_TEXT) != 0) {
        LPSTR *slot = CellTextSlot(record, item->iSubItem);
        if (slot == nullptr)
            return FALSE;
        // Setting the callback marker turns the cell into a callback cell and passes the item to
        // OnSetDispInfo. If the cell already is a callback and LVIF_DI_SETITEM is absent, the text
        // goes to OnSetDispInfo and the stored marker stays. Only in the remaining cases is the
        // text stored.
        if (IsCallbackText(item->pszText)) {
            SetCellText(*slot, LPSTR_TEXTCALLBACKA);
            OnSetDispInfo(item);
            changed = remeasure = true;
        } else if (IsCallbackText(*slot) && (item->mask & LVIF_DI_SETITEM) == 0) {
            OnSetDispInfo(item);
        } else {
            SetCellText(*slot, item->pszText);
            changed = remeasure = true;
        }
    }
    // Images belong to sub-item 0 only. A request naming another sub-item is ignored here, and the
    // same callback rules as for text apply.
    if ((item->mask & LVIF_IMAGE) != 0 && item->iSubItem == 0) {
        if (item->iImage == I_IMAGECALLBACK) {
            record->image = I_IMAGECALLBACK;
            OnSetDispInfo(item);
            changed = true;
        } else if (record->image == I_IMAGECALLBACK && (item->mask & LVIF_DI_SETITEM) == 0) {
            OnSetDispInfo(item);
        } else if (record->image != item->iImage) {
            record->image = item->iImage;
            changed = true;
        }
    }
    if ((item->mask & LVIF_STATE) != 0) {
        UINT mask = item->stateMask;
        // The new state keeps the record's bits outside stateMask and takes the caller's bits
        // inside it. Example: record 0x3, mask 0x1, caller state 0 gives 0x2.
        UINT state = (record->state & ~mask) | (item->state & mask);
        // Selection is kept in m_selection, not only in the state word, so that part of the state
        // is mirrored there.
        if ((mask & LVIS_SELECTED) != 0) {
            if ((state & LVIS_SELECTED) != 0)
                AddToSelection(row);
            else
                RemoveFromSelection(row);
        }
        if ((mask & LVIS_FOCUSED) != 0) {
            if ((state & LVIS_FOCUSED) != 0) {
                // Only one row holds the focus. When focus moves, the old row loses its focus bit
                // and is repainted if redraw is set.
                if (m_focusRow != row && ValidRow(m_focusRow)) {
                    m_items[static_cast<size_t>(m_focusRow)]->state &= ~LVIS_FOCUSED;
                    if (redraw)
                        InvalidateItem(m_focusRow);
                }
                m_focusRow = row;
            } else if (m_focusRow == row) {
                m_focusRow = -1;
            }
        }
        if ((mask & LVIS_DROPHILITED) != 0) {
            if ((state & LVIS_DROPHILITED) != 0) {
                // The drop highlight is moved the same way, so at most one row carries it.
                if (m_dropRow != row && ValidRow(m_dropRow)) {
                    m_items[static_cast<size_t>(m_dropRow)]->state &= ~LVIS_DROPHILITED;
                    if (redraw)
                        InvalidateItem(m_dropRow);
                }
                m_dropRow = row;
            } else if (m_dropRow == row) {
                m_dropRow = -1;
            }
        }
        // changed becomes true when text or image changed, or when the merged state differs from
        // the stored one.
        changed = changed || state != record->state;
        record->state = state;
    }
    if ((item->mask & LVIF_PARAM) != 0)
        record->data = item->lParam;
    // A new text can change the row's measured height, so the cached height is dropped.
    if (remeasure)
        ForgetRowHeight(row);
    // The row under label edit is not invalidated here.
    if (redraw && changed && row != m_editRow)
        InvalidateItem(row);
    return TRUE;
}

BOOL DrawnListBaseC::SetItem(int row, int subItem, UINT mask, LPCSTR text, int image, UINT state, UINT stateMask,
                             LPARAM data)
{
    // Packs the arguments into an LVITEMA and always asks SetItem to repaint.
    LVITEMA item{};
    item.mask = mask;
    item.iItem = row;
    item.iSubItem = subItem;
    item.pszText = const_cast<LPSTR>(text);
    item.iImage = image;
    item.state = state;
    item.stateMask = stateMask;
    item.lParam = data;
    return SetItem(&item, TRUE);
}

BOOL DrawnListBaseC::SetItemUserState(int row, UINT state, UINT mask)
{
    DrawnListItem *record = GetItemRecord(row);
    if (record == nullptr)
        return FALSE;
    // User state is a word separate from the list state, merged under mask the same way. Example:
    // user state 0x5, mask 0x4, state 0 gives 0x1. The row is repainted on every call, changed or
    // not.
    record->userState = (record->userState & ~mask) | (state & mask);
    InvalidateItem(row);
    return TRUE;
}

UINT DrawnListBaseC::GetItemUserState(int row, UINT mask)
{
    DrawnListItem *record = GetItemRecord(row);
    if (record == nullptr)
        return 0;
    // When any asked bit is in the callback mask, OnGetUserStateDispInfo starts from the stored
    // word. Its answer then decides all asked bits, not only the callback ones.
    if ((m_userStateCallbackMask & mask) != 0) {
        LVITEMA item{};
        item.iItem = row;
        item.state = record->userState;
        item.stateMask = mask;
        OnGetUserStateDispInfo(&item);
        return item.state & mask;
    }
    return record->userState & mask;
}

// Returns the fields named in mask. When copyText is set, text is copied into the caller's buffer.
// Otherwise the caller gets the list's own pointer, which is only good until that cell changes.
// Fields the owner supplies are gathered in callbacks and asked for in one LVN_GETDISPINFO when
// notify is set.
BOOL DrawnListBaseC::GetItem(LVITEMA *item, BOOL copyText, BOOL notify)
{
    if (item == nullptr || !ValidRow(item->iItem))
        return FALSE;
    DrawnListItem *record = m_items[static_cast<size_t>(item->iItem)];
    UINT callbacks = 0;
    LPSTR callerBuffer = item->pszText;
    int callerSize = item->cchTextMax;
    if ((item->mask & LVIF_TEXT) != 0) {
        LPSTR *slot = CellTextSlot(record, item->iSubItem);
        if (slot == nullptr)
            return FALSE;
        if (IsCallbackText(*slot))
            callbacks |= LVIF_TEXT;
        else if (copyText)
            CopyText(callerBuffer, callerSize, *slot);
        else
            item->pszText = *slot;
    }
    if ((item->mask & LVIF_IMAGE) != 0) {
        item->iImage = record->image;
        if (record->image == I_IMAGECALLBACK)
            callbacks |= LVIF_IMAGE;
    }
    if ((item->mask & LVIF_STATE) != 0) {
        // The selected, focused and drop bits always come from m_selection, m_focusRow and
        // m_dropRow. Stale copies of them in the stored state are ignored.
        UINT state = record->state & ~(LVIS_SELECTED | LVIS_FOCUSED | LVIS_DROPHILITED);
        if (IsSelected(item->iItem))
            state |= LVIS_SELECTED;
        if (m_focusRow == item->iItem)
            state |= LVIS_FOCUSED;
        if (m_dropRow == item->iItem)
            state |= LVIS_DROPHILITED;
        item->state = state & item->stateMask;
        // Any state callback mask makes the owner be asked about state, whatever stateMask holds.
        if (m_stateCallbackMask != 0)
            callbacks |= LVIF_STATE;
    }
    // lParam is also filled whenever the owner will be asked, so the request carries the row's
    // data.
    if ((item->mask & LVIF_PARAM) != 0 || callbacks != 0)
        item->lParam = record->data;
    if (callbacks == 0)
        return TRUE;
    // Without notify, a text callback is reported as the callback marker. Image and state come
    // back as stored.
    if (!notify) {
        if ((callbacks & LVIF_TEXT) != 0)
            item->pszText = LPSTR_TEXTCALLBACKA;
        return TRUE;
    }
    // The request is a copy of the item that asks only for the callback fields and points at the
    // caller's own buffer and size.
    LVITEMA ask = *item;
    ask.mask = callbacks;
    ask.pszText = callerBuffer;
    ask.cchTextMax = callerSize;
    if ((callbacks & LVIF_STATE) != 0)
        ask.stateMask = m_stateCallbackMask & item->stateMask;
    // The buffer is emptied first, so an owner that writes nothing yields an empty text rather
    // than old contents.
    if (callerBuffer != nullptr && callerSize > 0 && (callbacks & LVIF_TEXT) != 0)
        callerBuffer[0] = '\0';
    NotifyGetDispInfo(&ask);
    if ((callbacks & LVIF_TEXT) != 0) {
        // The owner may answer in the caller's buffer or with a pointer of its own; either
        // way the caller's buffer gets no more than it holds.
        if (ask.pszText == callerBuffer) {
            // The last character is forced to a terminator, in case the owner filled the buffer to
            // the end.
            if (callerBuffer != nullptr && callerSize > 0)
                callerBuffer[callerSize - 1] = '\0';
        } else if (!IsCallbackText(ask.pszText)) {
            CopyText(callerBuffer, callerSize, ask.pszText);
        }
        item->pszText = callerBuffer;
    }
    if ((callbacks & LVIF_IMAGE) != 0)
        item->iImage = ask.iImage;
    if ((callbacks & LVIF_STATE) != 0)
        item->state = (item->state & ~ask.stateMask) | (ask.state & ask.stateMask);
    // Reports back to the caller whether the owner set LVIF_DI_SETITEM in its answer.
    item->mask |= ask.mask & LVIF_DI_SETITEM;
    return TRUE;
}

BOOL DrawnListBaseC::SetItemText(int row, int subItem, LPCSTR text)
{
    // A text the caller sets is the cell's, also where the cell was a callback (as every
    // new sub-item is); without LVIF_DI_SETITEM it would only reach the set-dispinfo hook
    // and no sub-item text could ever be set.
    return SetItem(row, subItem, LVIF_TEXT | LVIF_DI_SETITEM, text, 0, 0, 0, 0);
}

// Returns the length of the text written, or 0 for a null buffer, a size of zero or less, an
// invalid row or a missing sub-item. Callback cells are resolved by asking the owner.
int DrawnListBaseC::GetItemText(int row, int subItem, LPSTR buffer, int size)
{
    LVITEMA item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.iSubItem = subItem;
    item.pszText = buffer;
    item.cchTextMax = size;
    if (buffer == nullptr || size <= 0 || !GetItem(&item, TRUE, TRUE))
        return 0;
    return static_cast<int>(std::strlen(buffer));
}

CString DrawnListBaseC::GetItemText(int row, int subItem)
{
    // Uses the one buffer shared by all calls on this list. It is emptied afterwards so the next
    // call starts clean, and an invalid row gives an empty string.
    GetItemText(row, subItem, m_textBuffer, kTextBufferSize);
    CString text = ValidRow(row) ? m_textBuffer : "";
    m_textBuffer[0] = '\0';
    return text;
}

BOOL DrawnListBaseC::SetItemState(int row, UINT state, UINT mask)
{
    // Goes through SetItem, so focus, drop and selection bookkeeping and repainting all apply.
    return SetItem(row, 0, LVIF_STATE, nullptr, 0, state, mask, 0);
}

UINT DrawnListBaseC::GetItemState(int row, UINT mask)
{
    LVITEMA item{};
    item.mask = LVIF_STATE;
    item.iItem = row;
    item.stateMask = mask;
    // The result holds the computed selection, focus and drop bits and any owner answers, limited
    // to mask. An invalid row gives 0.
    return GetItem(&item, TRUE, TRUE) ? item.state : 0;
}

BOOL DrawnListBaseC::SetItemData(int row, LPARAM data)
{
    return SetItem(row, 0, LVIF_PARAM, nullptr, 0, 0, 0, data);
}

LPARAM DrawnListBaseC::GetItemData(int row)
{
    DrawnListItem *record = GetItemRecord(row);
    // An invalid row gives 0.
    return record != nullptr ? GetItemDataOf(record) : 0;
}

BOOL DrawnListBaseC::SetCallbackMask(UINT mask)
{
    // Stored only: no repaint, and stored states are unchanged.
    m_stateCallbackMask = mask;
    return TRUE;
}

BOOL DrawnListBaseC::SetUserStateCallbackMask(UINT mask)
{
    m_userStateCallbackMask = mask;
    return TRUE;
}

// TRUE when drawing the row needs the owner. That is the case when its text or image is a
// callback, when either callback mask is set, or when a shown sub-item cell is a callback. Column
// sub-item 0 is skipped in the loop because record->text covers it.
BOOL DrawnListBaseC::NeedsDispInfo(int row)
{
    DrawnListItem *record = GetItemRecord(row);
    if (record == nullptr)
        return FALSE;
    if (IsCallbackText(record->text) || record->image == I_IMAGECALLBACK || m_stateCallbackMask != 0 ||
        m_userStateCallbackMask != 0)
        return TRUE;
    for (DrawnListColumn *column : m_columns) {
        LPSTR *slot = column->subItem > 0 ? CellTextSlot(record, column->subItem) : nullptr;
        if (slot != nullptr && IsCallbackText(*slot))
            return TRUE;
    }
    return FALSE;
}

int DrawnListBaseC::InsertItemRecord(int row, DrawnListItem *record)
{
    // Out-of-range rows are clamped. Example: -1 becomes 0, and 100 in a five-row list becomes 5,
    // an append.
    row = std::clamp(row, 0, GetItemCount());
    m_items.insert(m_items.begin() + row, record);
    m_widest.RowsInserted(row, &record, 1);
    // Focus, drop and anchor rows at or after the insert point move down one, so they keep
    // pointing at the same records.
    if (m_focusRow >= row)
        ++m_focusRow;
    if (m_dropRow >= row)
        ++m_dropRow;
    if (m_anchorRow >= row)
        ++m_anchorRow;
    bool found;
    // Every selected row at or after the insert point moves down one. Example: {1,4,7} with an
    // insert at 4 becomes {1,5,8}.
    for (int at = SelectionIndex(row, &found); at < m_selection.GetSize(); ++at)
        ++m_selection[at];
    return row;
}

// The record is sized, placed, and then filled through SetItem without repaint. The fields are
// forced to sub-item 0 and LVIF_DI_SETITEM is removed. A null item gives -1.
int DrawnListBaseC::InsertItem(const LVITEMA *item)
{
    if (item == nullptr)
        return -1;
    DrawnListItem *record = NewItemRecord();
    InitItemRecord(record);
    int row = InsertItemRecord(item->iItem, record);
    LVITEMA fields = *item;
    fields.iItem = row;
    fields.iSubItem = 0;
    fields.mask &= ~LVIF_DI_SETITEM;
    SetItem(&fields, FALSE);
    // When no row has focus, row 0 (not necessarily the new row) becomes focused and selected. The
    // first insert into an empty list therefore selects it.
    if (m_focusRow == -1)
        SetItemState(0, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    // While redraw is off, scroll bars and painting wait for SetRedraw(TRUE).
    if (m_redraw) {
        RecalcScrollBars();
        Invalidate(FALSE);
    }
    return row;
}

int DrawnListBaseC::InsertItem(UINT mask, int row, LPCSTR text, UINT state, UINT stateMask, int image, LPARAM data)
{
    LVITEMA item{};
    item.mask = mask;
    item.iItem = row;
    item.pszText = const_cast<LPSTR>(text);
    item.state = state;
    item.stateMask = stateMask;
    item.iImage = image;
    item.lParam = data;
    return InsertItem(&item);
}

int DrawnListBaseC::InsertItem(int row, LPCSTR text, int image)
{
    // Inserts with text and image. State, state mask and data are zero.
    return InsertItem(LVIF_TEXT | LVIF_IMAGE, row, text, 0, 0, image, 0);
}

int DrawnListBaseC::InsertItem(int row, LPCSTR text)
{
    return InsertItem(LVIF_TEXT, row, text, 0, 0, 0, 0);
}

int DrawnListBaseC::InsertItemAfter(DrawnListItem *record, LVITEMA *item)
{
    // Finds the record's row by linear search and inserts right after it. Gives -1 when the record
    // is not in the list or item is null.
    auto at = std::find(m_items.begin(), m_items.end(), record);
    if (at == m_items.end() || item == nullptr)
        return -1;
    LVITEMA fields = *item;
    fields.iItem = static_cast<int>(at - m_items.begin()) + 1;
    return InsertItem(&fields);
}

int DrawnListBaseC::InsertItemBefore(DrawnListItem *record, LVITEMA *item)
{
    auto at = std::find(m_items.begin(), m_items.end(), record);
    if (at == m_items.end() || item == nullptr)
        return -1;
    LVITEMA fields = *item;
    // Inserts at the record's current row, so the record moves down one.
    fields.iItem = static_cast<int>(at - m_items.begin());
    return InsertItem(&fields);
}

BOOL DrawnListBaseC::DeleteItem(DrawnListItem *record)
{
    // FALSE when the record is not in the list.
    auto at = std::find(m_items.begin(), m_items.end(), record);
    return at != m_items.end() && DeleteItems(static_cast<int>(at - m_items.begin()), 1);
}

// Takes one row out; the focus, drop-highlight and anchor rows inside it go to the row
// before, later ones move up.
void DrawnListBaseC::RemoveRow(int row)
{
    // Any DeleteItems pass in progress has this record nulled in its list, so it will not reach
    // freed memory. An edit tied to the record loses it.
    DrawnListItem *record = m_items[static_cast<size_t>(row)];
    for (std::vector<DrawnListItem *> *pending : m_pendingDeletions)
        std::replace(pending->begin(), pending->end(), record, static_cast<DrawnListItem *>(nullptr));
    if (record == m_editRecord)
        m_editRecord = nullptr;
    m_items.erase(m_items.begin() + row);
    m_widest.RowsRemoved(row, LabelRight(record));
    delete record;
    ++m_recordsFreed;
    // Example, removing row 3: a focus at 5 becomes 4, and a focus at 3 becomes 2, with row 2
    // given the focus bit. Removing row 0 while it holds focus leaves -1. The anchor moves the
    // same way but gains no state bit.
    auto moveUp = [&](int &at, UINT bit) {
        if (at > row) {
            --at;
        } else if (at == row) {
            at = row - 1;
            if (ValidRow(at) && bit != 0)
                m_items[static_cast<size_t>(at)]->state |= bit;
        }
    };
    moveUp(m_focusRow, LVIS_FOCUSED);
    moveUp(m_dropRow, LVIS_DROPHILITED);
    moveUp(m_anchorRow, 0);
    // The edit row shifts only when it is after the removed row. A pending edit on the removed row
    // is cancelled.
    if (m_editRow > row)
        --m_editRow;
    if (m_pendingEditRow >= row)
        m_pendingEditRow = m_pendingEditRow == row ? -1 : m_pendingEditRow - 1;
    bool found;
    // The removed row leaves the selection, and every later entry moves down one.
    int at = SelectionIndex(row, &found);
    if (found)
        m_selection.RemoveAt(at);
    for (; at < m_selection.GetSize(); ++at)
        --m_selection[at];
}

// Inserts records that were made elsewhere. RemoveRowRecords and the delete methods later free
// them, so they belong to the list from here on. Every tracked row at or after the insert point,
// including both edit rows, shifts by count.
void DrawnListBaseC::InsertRowRecords(int row, DrawnListItem *const *records, int count)
{
    if (count <= 0)
        return;
    row = std::clamp(row, 0, GetItemCount());
    m_items.insert(m_items.begin() + row, records, records + count);
    m_widest.RowsInserted(row, records, count);
    for (int *at : {&m_focusRow, &m_dropRow, &m_anchorRow})
        if (*at >= row)
            *at += count;
    if (m_editRow >= row)
        m_editRow += count;
    if (m_pendingEditRow >= row)
        m_pendingEditRow += count;
    bool found;
    for (int at = SelectionIndex(row, &found); at < m_selection.GetSize(); ++at)
        m_selection[at] += static_cast<DWORD>(count);
}

void DrawnListBaseC::RemoveRowRecords(int first, int count)
{
    // count is cut to the rows that exist. Nothing happens when first is negative or nothing
    // remains.
    count = std::min(count, GetItemCount() - first);
    if (first < 0 || count <= 0)
        return;
    int end = first + count;
    int widest = -1;
    for (int row = first; row < end; ++row) {
        DrawnListItem *record = m_items[static_cast<size_t>(row)];
        for (std::vector<DrawnListItem *> *pending : m_pendingDeletions)
            std::replace(pending->begin(), pending->end(), record, static_cast<DrawnListItem *>(nullptr));
        if (record == m_editRecord)
            m_editRecord = nullptr;
        // m_widest is told only the widest label right edge among the removed rows.
        widest = std::max(widest, LabelRight(record));
        delete record;
    }
    m_items.erase(m_items.begin() + first, m_items.begin() + end);
    m_widest.RowsRemoved(first, widest);
    ++m_recordsFreed;
    // Example, removing rows 2–4 (first 2, count 3): a focus at 6 becomes 3, and a focus at 3
    // becomes 1, with row 1 given the focus bit.
    auto moveUp = [&](int &at, UINT bit) {
        if (at >= end) {
            at -= count;
        } else if (at >= first) {
            at = first - 1;
            if (ValidRow(at) && bit != 0)
                m_items[static_cast<size_t>(at)]->state |= bit;
        }
    };
    moveUp(m_focusRow, LVIS_FOCUSED);
    moveUp(m_dropRow, LVIS_DROPHILITED);
    moveUp(m_anchorRow, 0);
    if (m_editRow >= end)
        m_editRow -= count;
    // A pending edit inside the removed span is cancelled; one after it moves up by count.
    if (m_pendingEditRow >= first)
        m_pendingEditRow = m_pendingEditRow < end ? -1 : m_pendingEditRow - count;
    bool found;
    // Entries from from up to to are exactly the selected rows inside the span. They go in one
    // RemoveAt, and later entries drop by count.
    int from = SelectionIndex(first, &found), to = from;
    while (to < m_selection.GetSize() && static_cast<int>(m_selection[to]) < end)
        ++to;
    if (to > from)
        m_selection.RemoveAt(from, to - from);
    for (int at = from; at < m_selection.GetSize(); ++at)
        m_selection[at] -= static_cast<DWORD>(count);
    // The top row is kept on a real row, or 0 when the list is empty.
    m_topIndex = std::clamp(m_topIndex, 0, std::max(GetItemCount() - 1, 0));
}

BOOL DrawnListBaseC::DeleteItems(int first, int count)
{
    // FALSE for an invalid first row or a count of zero or less. An overlong count is cut to the
    // end of the list.
    if (!ValidRow(first) || count <= 0)
        return FALSE;
    count = std::min(count, GetItemCount() - first);
    // Everything from the row above the first deleted one to the end is repainted, since later
    // rows move up.
    InvalidateRows(std::max(first - 1, 0), GetItemCount() - 1);
    // The owner hears of each row before it goes and may change the list meanwhile, so
    // each record is looked for again.
    std::vector<DrawnListItem *> records(m_items.begin() + first, m_items.begin() + first + count);
    m_pendingDeletions.push_back(&records);
    for (size_t i = 0; i < records.size(); ++i) {
        // Each row's record is looked for first at its expected position. A record the owner
        // already deleted is null and is skipped.
        int row = RowOfRecord(records[i], first + static_cast<int>(i));
        if (row >= 0)
            NotifyDeleteItem(row);
    }
    for (DrawnListItem *record : records) {
        // After each removal the next record slides to first, so first is the guess for every one.
        int row = RowOfRecord(record, first);
        if (row >= 0)
            RemoveRow(row);
    }
    m_pendingDeletions.pop_back();
    // If no selection survives, the focused row becomes selected.
    if (m_selection.GetSize() == 0 && ValidRow(m_focusRow))
        SetItemState(m_focusRow, LVIS_SELECTED, LVIS_SELECTED);
    m_topIndex = std::clamp(m_topIndex, 0, std::max(GetItemCount() - 1, 0));
    RecalcScrollBars();
    return TRUE;
}

int DrawnListBaseC::RowOfRecord(DrawnListItem *record, int near)
{
    // A nulled record gives -1, and so does one no longer in the list.
    if (record == nullptr)
        return -1;
    if (ValidRow(near) && m_items[static_cast<size_t>(near)] == record)
        return near;
    auto at = std::find(m_items.begin(), m_items.end(), record);
    return at == m_items.end() ? -1 : static_cast<int>(at - m_items.begin());
}

BOOL DrawnListBaseC::DeleteAllItems()
{
    CancelEditTimer();
    m_pendingEditRow = -1;
    // Every DeleteItems pass in progress has its whole list nulled, so it frees nothing more. No
    // deletion notices are sent here.
    for (std::vector<DrawnListItem *> *pending : m_pendingDeletions)
        std::fill(pending->begin(), pending->end(), static_cast<DrawnListItem *>(nullptr));
    m_editRecord = nullptr;
    for (DrawnListItem *record : m_items)
        delete record;
    m_items.clear();
    m_widest.Forget();
    ++m_recordsFreed;
    m_selection.RemoveAll();
    m_topIndex = 0;
    m_focusRow = m_dropRow = m_anchorRow = -1;
    if (m_hWnd != nullptr) {
        RecalcScrollBars();
        Invalidate(FALSE);
    }
    return TRUE;
}

int DrawnListBaseC::GetNextItem(int start, UINT flags)
{
    const UINT kStates = LVNI_FOCUSED | LVNI_SELECTED | LVNI_CUT | LVNI_DROPHILITED;
    const UINT kDirections = LVNI_ABOVE | LVNI_BELOW | LVNI_TOLEFT | LVNI_TORIGHT;
    // Any flag outside the state and direction sets gives -1.
    if ((flags & ~(kStates | kDirections)) != 0)
        return -1;
    // Above and to-left search backwards; anything else searches forwards. The start row itself is
    // never returned. Example: start -1 with LVNI_SELECTED returns the first selected row.
    int step = (flags & (LVNI_ABOVE | LVNI_TOLEFT)) != 0 ? -1 : 1;
    UINT wanted = flags & kStates;
    for (int row = start + step; row >= 0 && row < GetItemCount(); row += step) {
        // A row matches when it has any of the wanted states. No state flags matches the next row
        // at once.
        if (wanted == 0 || (GetItemState(row, wanted) & wanted) != 0)
            return row;
    }
    return -1;
}

void DrawnListBaseC::SetDropHighlight(int row)
{
    // A valid row takes the highlight, and SetItem clears it from the previous row. An invalid row
    // just clears the current highlight.
    if (ValidRow(row))
        SetItemState(row, LVIS_DROPHILITED, LVIS_DROPHILITED);
    else if (ValidRow(m_dropRow))
        SetItemState(m_dropRow, 0, LVIS_DROPHILITED);
}

// Selection primitives.

void DrawnListBaseC::DeselectAllExcept(int row)
{
    // Walks from the end because each SetItemState removes an entry. The size is rechecked in case
    // the selection shrank further. A row of -1 deselects every row.
    for (int at = static_cast<int>(m_selection.GetSize()) - 1; at >= 0; --at) {
        if (at >= m_selection.GetSize())
            continue;
        int selected = static_cast<int>(m_selection[at]);
        if (selected != row)
            SetItemState(selected, 0, LVIS_SELECTED);
    }
}

void DrawnListBaseC::SetCaret(int row, BOOL select)
{
    if (!ValidRow(row))
        return;
    // With single selection, the other rows are deselected first.
    if (HasStyle(LVS_SINGLESEL))
        DeselectAllExcept(row);
    // Both bits are in the mask, so select FALSE also clears this row's selected bit. The anchor
    // then moves here.
    SetItemState(row, LVIS_FOCUSED | (select ? LVIS_SELECTED : 0), LVIS_FOCUSED | LVIS_SELECTED);
    m_anchorRow = row;
}

void DrawnListBaseC::MoveCaret(int row)
{
    if (!ValidRow(row))
        return;
    // Moves focus and anchor only; the selection is left as it is.
    SetItemState(row, LVIS_FOCUSED, LVIS_FOCUSED);
    m_anchorRow = row;
}

void DrawnListBaseC::SelectItem(int row, BOOL select)
{
    if (!ValidRow(row))
        return;
    if (HasStyle(LVS_SINGLESEL))
        DeselectAllExcept(row);
    SetItemState(row, select ? LVIS_SELECTED : 0, LVIS_SELECTED);
}

void DrawnListBaseC::SelectRange(int a, int b, BOOL select)
{
    // Both ends are included, in either order. Example: (5,2) selects rows 2 to 5.
    for (int row = std::min(a, b); row <= std::max(a, b); ++row)
        SelectItem(row, select);
}

CPoint DrawnListBaseC::GetScrollExtent()
{
    // x is the total column width in pixels, and y is a row count.
    return CPoint(GetTotalWidth(), GetItemCount());
}

// Columns.

DrawnListColumn *DrawnListBaseC::GetColumnAt(int column)
{
    return column >= 0 && column < GetColumnCount() ? m_columns[static_cast<size_t>(column)] : nullptr;
}

int DrawnListBaseC::GetColumnSubItem(int column)
{
    DrawnListColumn *record = GetColumnAt(column);
    // -1 when there is no such column.
    return record != nullptr ? record->subItem : -1;
}

// Takes ownership of record, since DeleteColumn and DeleteAllColumns free it. Any label edit and
// tip are ended first, because column positions are about to shift. A width of -1 becomes 10.
int DrawnListBaseC::InsertColumn(int position, DrawnListColumn *record, BOOL redraw)
{
    if (record == nullptr)
        return -1;
    EndLabelEdit(TRUE);
    m_tip->HideTip();
    position = std::clamp(position, 0, GetColumnCount());
    if (record->width == -1)
        record->width = 10;
    // Position 0 is always the item column: sub-item 0, left aligned.
    if (position == 0) {
        record->format = LVCFMT_LEFT;
        record->subItem = 0;
    } else if (record->subItem == -1 || record->subItem > m_subItemCount) {
        // A new sub-item: at the end, or where the next later column's is, which moves up.
        int at = m_subItemCount + 1;
        // The new sub-item takes the smallest sub-item among columns at or after position, or
        // count + 1 if none. Example: with columns 1 and 2 showing sub-items 1 and 2, inserting at
        // position 1 takes sub-item 1. The old ones become 2 and 3, and each record gets an empty
        // cell at index 0.
        for (int c = position; c < GetColumnCount(); ++c)
            if (m_columns[static_cast<size_t>(c)]->subItem >= 1)
                at = std::min(at, m_columns[static_cast<size_t>(c)]->subItem);
        for (DrawnListColumn *column : m_columns)
            if (column->subItem >= at)
                ++column->subItem;
        for (DrawnListItem *item : m_items)
            item->subItems.insert(item->subItems.begin() + (at - 1), new DrawnListSubItem);
        ++m_subItemCount;
        record->subItem = at;
    }
    // A sub-item from 1 to m_subItemCount is kept as given, so the column shows an existing
    // sub-item and no cells are added.
    m_columns.insert(m_columns.begin() + position, record);
    if (redraw && m_redraw && m_hWnd != nullptr) {
        if (HasExtendedStyle(DLS_EX_FILLITEMCOLUMN))
            FitItemColumn();
        InvalidateAllRowHeights();
        Invalidate(FALSE);
    }
    return position;
}

int DrawnListBaseC::InsertColumn(int position, LPCSTR text, int format, int width, int subItem, BOOL redraw)
{
    // A null text becomes an empty string.
    DrawnListColumn *record = new DrawnListColumn;
    record->text = text != nullptr ? text : "";
    record->format = format;
    record->width = width;
    record->subItem = subItem;
    return InsertColumn(position, record, redraw);
}

int DrawnListBaseC::InsertColumn(int position, const LVCOLUMNA *column)
{
    if (column == nullptr)
        return -1;
    // Fields the mask leaves out get defaults: empty text, left format, width -1 (which becomes
    // 10), and sub-item -1, which creates a new sub-item.
    return InsertColumn(position, (column->mask & LVCF_TEXT) != 0 ? column->pszText : "",
                        (column->mask & LVCF_FMT) != 0 ? column->fmt : LVCFMT_LEFT,
                        (column->mask & LVCF_WIDTH) != 0 ? column->cx : -1,
                        (column->mask & LVCF_SUBITEM) != 0 ? column->iSubItem : -1, TRUE);
}

int DrawnListBaseC::AddColumn(const LVCOLUMNA *column)
{
    if (column == nullptr)
        return -1;
    LVCOLUMNA last = *column;
    return InsertColumn(GetColumnCount(), &last);
}

int DrawnListBaseC::AddColumn(LPCSTR text, int format, int width, int subItem)
{
    return InsertColumn(GetColumnCount(), text, format, width, subItem, TRUE);
}

int DrawnListBaseC::AddColumn(DrawnListColumn *record)
{
    return InsertColumn(GetColumnCount(), record, TRUE);
}

BOOL DrawnListBaseC::DeleteColumn(int column)
{
    DrawnListColumn *record = GetColumnAt(column);
    // The item column (sub-item 0) cannot be deleted, and neither can a missing column.
    if (record == nullptr || record->subItem == 0)
        return FALSE;
    EndLabelEdit(TRUE);
    m_tip->HideTip();
    int subItem = record->subItem;
    for (DrawnListItem *item : m_items) {
        // Only records that have a cell for this sub-item lose one.
        if (subItem <= static_cast<int>(item->subItems.size())) {
            delete item->subItems[static_cast<size_t>(subItem - 1)];
            item->subItems.erase(item->subItems.begin() + (subItem - 1));
        }
    }
    // The deleted width goes to the item column unless DLS_EX_KEEPWIDTHONDELETE is set.
    if (!HasExtendedStyle(DLS_EX_KEEPWIDTHONDELETE)) {
        for (DrawnListColumn *other : m_columns)
            if (other->subItem == 0) {
                other->width += record->width;
                break;
            }
    }
    --m_subItemCount;
    m_columns.erase(m_columns.begin() + column);
    delete record;
    ++m_recordsFreed;
    // Later sub-items close the gap. Example: deleting sub-item 2 turns 3 into 2.
    for (DrawnListColumn *other : m_columns)
        if (other->subItem > subItem)
            --other->subItem;
    if (m_clickedColumn >= GetColumnCount())
        m_clickedColumn = 0;
    if (m_hWnd != nullptr) {
        InvalidateAllRowHeights();
        Invalidate(FALSE);
    }
    return TRUE;
}

BOOL DrawnListBaseC::DeleteColumnByName(LPCSTR text)
{
    // A name that is not found gives -1, which makes DeleteColumn return FALSE.
    return DeleteColumn(FindColumnByName(text));
}

void DrawnListBaseC::DeleteAllColumns()
{
    // Frees every column record, the item column included.
    for (DrawnListColumn *column : m_columns)
        delete column;
    m_columns.clear();
    ++m_recordsFreed;
    m_clickedColumn = 0;
    if (m_hWnd != nullptr)
        RecalcScrollBars();
}

BOOL DrawnListBaseC::GetColumn(int column, LVCOLUMNA *info)
{
    DrawnListColumn *record = GetColumnAt(column);
    if (record == nullptr || info == nullptr)
        return FALSE;
    // Only fields named in the mask are filled. Text is copied and cut to cchTextMax - 1
    // characters.
    if ((info->mask & LVCF_FMT) != 0)
        info->fmt = record->format;
    if ((info->mask & LVCF_WIDTH) != 0)
        info->cx = record->width;
    if ((info->mask & LVCF_TEXT) != 0)
        CopyText(info->pszText, info->cchTextMax, record->text);
    if ((info->mask & LVCF_SUBITEM) != 0)
        info->iSubItem = record->subItem;
    return TRUE;
}

BOOL DrawnListBaseC::SetColumn(int column, const LVCOLUMNA *info, BOOL redraw)
{
    DrawnListColumn *record = GetColumnAt(column);
    if (record == nullptr || info == nullptr)
        return FALSE;
    // The sub-item is never changed here, even when LVCF_SUBITEM is set.
    if ((info->mask & LVCF_FMT) != 0)
        record->format = info->fmt;
    if ((info->mask & LVCF_WIDTH) != 0)
        record->width = info->cx;
    if ((info->mask & LVCF_TEXT) != 0)
        record->text = info->pszText != nullptr ? info->pszText : "";
    // With DLS_EX_FILLITEMCOLUMN set, the item column is refitted whenever a column changes.
    if (redraw && m_hWnd != nullptr) {
        if (HasExtendedStyle(DLS_EX_FILLITEMCOLUMN))
            FitItemColumn();
        InvalidateAllRowHeights();
        Invalidate(FALSE);
    }
    return TRUE;
}

int DrawnListBaseC::GetColumnLeft(int column)
{
    // The left edge is the sum of earlier widths minus the horizontal scroll. Example: widths 100
    // and 50 with scroll 30 give 120 for column 2. A column past the end gets the total width.
    int left = -m_scrollX;
    for (int c = 0; c < column && c < GetColumnCount(); ++c)
        left += m_columns[static_cast<size_t>(c)]->width;
    return left;
}

int DrawnListBaseC::GetColumnRight(int column)
{
    DrawnListColumn *record = GetColumnAt(column);
    // A missing column has width 0, so its right edge equals its left.
    return GetColumnLeft(column) + (record != nullptr ? record->width : 0);
}

BOOL DrawnListBaseC::SetColumnWidth(int column, int width)
{
    LVCOLUMNA info{};
    info.mask = LVCF_WIDTH;
    info.cx = width;
    return SetColumn(column, &info, TRUE);
}

int DrawnListBaseC::GetColumnWidth(int column)
{
    // With no columns, the client width is reported for any column number.
    if (GetColumnCount() == 0) {
        CRect client;
        CWnd::GetClientRect(&client);
        return client.Width();
    }
    DrawnListColumn *record = GetColumnAt(column);
    return record != nullptr ? record->width : 0;
}

BOOL DrawnListBaseC::SetColumnFormat(int column, int format)
{
    LVCOLUMNA info{};
    info.mask = LVCF_FMT;
    info.fmt = format;
    return SetColumn(column, &info, TRUE);
}

int DrawnListBaseC::GetColumnFormat(int column)
{
    DrawnListColumn *record = GetColumnAt(column);
    return record != nullptr ? record->format : 0;
}

BOOL DrawnListBaseC::SetColumnText(int column, LPCSTR text)
{
    LVCOLUMNA info{};
    info.mask = LVCF_TEXT;
    info.pszText = const_cast<LPSTR>(text);
    return SetColumn(column, &info, TRUE);
}

CString DrawnListBaseC::GetColumnText(int column)
{
    DrawnListColumn *record = GetColumnAt(column);
    return record != nullptr ? record->text : CString();
}

int DrawnListBaseC::FindColumnByName(LPCSTR text)
{
    return FindColumn(text, nullptr);
}

int DrawnListBaseC::FindColumn(LPCSTR text, int *subItem)
{
    // Exact, case-sensitive match; the first column with that text wins. A null text gives -1.
    // When subItem is given, it receives the match's sub-item.
    for (int c = 0; c < GetColumnCount() && text != nullptr; ++c) {
        if (std::strcmp(m_columns[static_cast<size_t>(c)]->text, text) == 0) {
            if (subItem != nullptr)
                *subItem = m_columns[static_cast<size_t>(c)]->subItem;
            return c;
        }
    }
    return -1;
}

// Image lists.

CImageList *DrawnListBaseC::GetImageList(int which)
{
    // There are three slots, 0 to 2; any other number gives null.
    return which >= 0 && which <= 2 ? m_imageLists[which] : nullptr;
}

CImageList *DrawnListBaseC::SetImageList(CImageList *list, int which)
{
    if (which < 0 || which > 2)
        return nullptr;
    CImageList *previous = m_imageLists[which];
    // With LVS_SHAREIMAGELISTS the caller's pointer is stored and the previous one returned, and
    // the caller owns both. Otherwise the list stores its own copy, frees its previous copy and
    // returns null. A failed copy leaves the slot empty.
    if (HasStyle(LVS_SHAREIMAGELISTS)) {
        m_imageLists[which] = list;
    } else {
        m_imageLists[which] = list != nullptr ? CopyImageList(list) : nullptr;
        // The list's own copy is its to delete; the caller gets nothing it must free.
        delete previous;
        previous = nullptr;
    }
    InvalidateAllRowHeights();
    return previous;
}

CImageList *DrawnListBaseC::CopyImageList(CImageList *list)
{
    CImageList *copy = new CImageList;
    // Create(CImageList*) copies the source list. On failure the empty object is freed and null
    // returned.
    if (!copy->Create(list)) {
        delete copy;
        return nullptr;
    }
    return copy;
}

// Styles.

void DrawnListBaseC::GetStyles(DWORD *style, DWORD *exStyle)
{
    if (style != nullptr)
        *style = m_listStyle;
    if (exStyle != nullptr)
        *exStyle = m_listExStyle;
}

void DrawnListBaseC::SetStyles(DWORD style, DWORD exStyle, BOOL redraw)
{
    // The plain style is set without repaint, so at most one repaint follows, after the extended
    // style.
    SetListStyle(style, FALSE);
    SetListExtendedStyle(exStyle, redraw);
}

void DrawnListBaseC::SetListStyle(DWORD style, BOOL redraw)
{
    // Replaces the whole style word. Any label edit, tip and pending edit timer are ended first,
    // since the new style can change the layout under them.
    EndLabelEdit(TRUE);
    m_tip->HideTip();
    CancelEditTimer();
    m_listStyle = style;
    if (redraw && m_hWnd != nullptr) {
        InvalidateAllRowHeights();
        Invalidate(FALSE);
    }
}

void DrawnListBaseC::SetListExtendedStyle(DWORD exStyle, BOOL redraw)
{
    EndLabelEdit(TRUE);
    m_tip->HideTip();
    // The item column is fitted only when DLS_EX_FILLITEMCOLUMN turns on, not when it was already
    // on.
    bool fillOn = (exStyle & DLS_EX_FILLITEMCOLUMN) != 0 && !HasExtendedStyle(DLS_EX_FILLITEMCOLUMN);
    m_listExStyle = exStyle;
    if (fillOn && m_hWnd != nullptr)
        FitItemColumn();
    if (redraw && m_hWnd != nullptr) {
        InvalidateAllRowHeights();
        Invalidate(FALSE);
    }
}

void DrawnListBaseC::ModifyListStyle(DWORD remove, DWORD add, BOOL redraw)
{
    // Removal is applied before addition, so a bit named in both ends up set.
    SetListStyle((m_listStyle & ~remove) | add, redraw);
}

void DrawnListBaseC::ModifyListExtendedStyle(DWORD remove, DWORD add, BOOL redraw)
{
    SetListExtendedStyle((m_listExStyle & ~remove) | add, redraw);
}

void DrawnListBaseC::ModifyListStyles(DWORD remove, DWORD add, DWORD exRemove, DWORD exAdd, BOOL redraw)
{
    SetListStyle((m_listStyle & ~remove) | add, FALSE);
    SetListExtendedStyle((m_listExStyle & ~exRemove) | exAdd, redraw);
}

void DrawnListBaseC::SetMultiLineLabels(BOOL multiLine, BOOL redraw)
{
    // Multi-line labels mean clearing LVS_NOLABELWRAP.
    ModifyListStyle(multiLine ? LVS_NOLABELWRAP : 0, multiLine ? 0 : LVS_NOLABELWRAP, redraw);
}

void DrawnListBaseC::EnableLabelTips(BOOL enable, BOOL redraw)
{
    ModifyListExtendedStyle(enable ? 0 : DLS_EX_LABELTIPS, enable ? DLS_EX_LABELTIPS : 0, redraw);
}

void DrawnListBaseC::SetMultipleSelection(BOOL multiple, BOOL redraw)
{
    // Turning multiple selection off with more than one row selected deselects every row.
    if (!multiple && GetSelectedCount() > 1)
        DeselectAllExcept(-1);
    ModifyListStyle(multiple ? LVS_SINGLESEL : 0, multiple ? 0 : LVS_SINGLESEL, redraw);
}

void DrawnListBaseC::ShowHeader(BOOL show, BOOL redraw)
{
    ModifyListStyle(show ? LVS_NOCOLUMNHEADER : 0, show ? 0 : LVS_NOCOLUMNHEADER, redraw);
}

void DrawnListBaseC::SetRedraw(BOOL redraw)
{
    m_redraw = redraw;
    // Turning redraw back on recomputes the scroll bars and repaints, which catches up on changes
    // made meanwhile.
    if (redraw && m_hWnd != nullptr) {
        RecalcScrollBars();
        Invalidate(FALSE);
    }
}

// Notifications.

CWnd *DrawnListBaseC::GetNotifyTarget()
{
    return m_notifyWnd != nullptr ? m_notifyWnd : GetParent();
}

namespace {

LRESULT Notify(DrawnListBaseC *list, NMHDR *header, UINT code)
{
    // Fills the header from the list and sends WM_NOTIFY with the control id as wParam.
    // SendMessage waits for the answer. Without a target window, 0 is returned and nothing is
    // sent. The header must be the first member of the structure passed in.
    header->hwndFrom = list->m_hWnd;
    header->idFrom = static_cast<UINT_PTR>(list->GetDlgCtrlID());
    header->code = code;
    CWnd *target = list->GetNotifyTarget();
    if (target == nullptr || target->m_hWnd == nullptr)
        return 0;
    return ::SendMessageA(target->m_hWnd, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

} // namespace

LRESULT DrawnListBaseC::SendNotify(UINT code)
{
    NMHDR header{};
    // Keeps the answer in m_lastNotifyResult as well as returning it.
    m_lastNotifyResult = Notify(this, &header, code);
    return m_lastNotifyResult;
}

LRESULT DrawnListBaseC::NotifyInsertItem(int row)
{
    NMLISTVIEW info{};
    info.iItem = row;
    // The notice carries the row's data, or 0 for an invalid row.
    info.lParam = GetItemData(row);
    return Notify(this, &info.hdr, LVN_INSERTITEM);
}

LRESULT DrawnListBaseC::NotifyDeleteItem(int row)
{
    NMLISTVIEW info{};
    info.iItem = row;
    // Sent while the row still exists, so the owner can read its data.
    info.lParam = GetItemData(row);
    return Notify(this, &info.hdr, LVN_DELETEITEM);
}

LRESULT DrawnListBaseC::NotifyBeginLabelEdit(int row, int subItem)
{
    NMLVDISPINFOA info{};
    info.item.mask = LVIF_TEXT;
    info.item.iItem = row;
    info.item.iSubItem = subItem;
    info.item.lParam = GetItemData(row);
    // No text is offered to the owner; its answer is returned as given.
    return Notify(this, &info.hdr, LVN_BEGINLABELEDITA);
}

LRESULT DrawnListBaseC::NotifyEndLabelEdit(int row, int subItem, CString *text, BOOL confirmed)
{
    NMLVDISPINFOA info{};
    info.item.mask = LVIF_TEXT;
    info.item.iItem = row;
    info.item.iSubItem = subItem;
    info.item.lParam = GetItemData(row);
    std::vector<char> buffer;
    // On confirm, the text is copied into a 2048-byte buffer that the owner may change. Afterwards
    // text takes the buffer's contents, so owner edits are returned. On cancel, pszText stays
    // null.
    if (confirmed && text != nullptr) {
        buffer.assign(kTextBufferSize, '\0');
        CopyText(buffer.data(), kTextBufferSize, *text);
        info.item.pszText = buffer.data();
        info.item.cchTextMax = kTextBufferSize;
    }
    LRESULT answer = Notify(this, &info.hdr, LVN_ENDLABELEDITA);
    if (!buffer.empty() && text != nullptr)
        *text = CString(buffer.data(), static_cast<int>(strnlen(buffer.data(), buffer.size())));
    return answer;
}

LRESULT DrawnListBaseC::NotifyGetDispInfo(LVITEMA *item)
{
    NMLVDISPINFOA info{};
    // The whole item goes out and the whole answer comes back, so the owner can change any field.
    info.item = *item;
    LRESULT answer = Notify(this, &info.hdr, LVN_GETDISPINFOA);
    *item = info.item;
    return answer;
}

LRESULT DrawnListBaseC::NotifyKeyDown(UINT key)
{
    NMLVKEYDOWN info{};
    info.wVKey = static_cast<WORD>(key);
    // Only the key is passed; the flags are always zero.
    info.flags = 0;
    return Notify(this, &info.hdr, LVN_KEYDOWN);
}
