/*
 * Implements the list view's window procedure over per-window state that holds columns, rows and
 * three image-list slots. ControlLifetime sees each message first, and its result is answered when
 * it takes the message. Otherwise the procedure uses the ListState that ControlState finds for the
 * window, and falls back to the default procedure when there is none. Item and column messages
 * edit the rows and columns. Hit tests are computed from the fixed row height and the column
 * widths. QelClickListItem does not use this state: it builds the same layout's click point and
 * sends it to the parent.
 */
#include "listview.h"

#include "controlstate.h"
#include "commoncontrolclasses.h"
#include "systemclasses.h"
#include "windowmessages.h"
#include "windowstate.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Rows are stacked from y 0. HitTest maps y 40 to row 40 / 16 = 2, and QelClickListItem aims at a
// row's middle, so row 2 gives y 40.
const int kRowHeight = 16;
const int kStateIconWidth = 16;
// One slot per LVSIL_ kind, 0 to 2, indexed by LVM_SETIMAGELIST's wParam.
const int kImageLists = 3;

struct Row {
    // Grows on demand. A column never set reads back as an empty string.
    std::vector<std::string> texts; // by column
    LPARAM param = 0;
    UINT state = 0;
};

struct Column {
    int width = 0;
    std::string text;
};

struct ListState {
    std::vector<Column> columns;
    std::vector<Row> rows;
    // Held only to be answered by the next LVM_SETIMAGELIST for the same kind; the value is never
    // looked into.
    LPARAM imageLists[kImageLists] = {};
};

bool ValidRow(const ListState &list, int row)
{
    return row >= 0 && static_cast<size_t>(row) < list.rows.size();
}

// Negative columns are ignored. Setting column 3 on a row holding one text grows it to four,
// filling the gap with empty strings. A null text is stored as "".
void SetText(Row &row, int column, LPCSTR text)
{
    if (column < 0)
        return;
    if (row.texts.size() <= static_cast<size_t>(column))
        row.texts.resize(column + 1);
    row.texts[column] = text != nullptr ? text : "";
}

// Only the bits in mask change. A row at 0xF000 given state 0x1002 under mask 0x0002 becomes
// 0xF002.
void SetState(Row &row, UINT state, UINT mask)
{
    row.state = (row.state & ~mask) | (state & mask);
}

// Text may go to any column, but param and state belong to the row and are taken only when
// iSubItem is 0. The call answers TRUE even when the mask asks for nothing.
BOOL SetItem(ListState &list, const LVITEMA &item)
{
    if (!ValidRow(list, item.iItem) || item.iSubItem < 0)
        return FALSE;
    Row &row = list.rows[item.iItem];
    if ((item.mask & LVIF_TEXT) != 0)
        SetText(row, item.iSubItem, item.pszText);
    if (item.iSubItem == 0 && (item.mask & LVIF_PARAM) != 0)
        row.param = item.lParam;
    if (item.iSubItem == 0 && (item.mask & LVIF_STATE) != 0)
        SetState(row, item.state, item.stateMask);
    return TRUE;
}

BOOL GetItem(const ListState &list, LVITEMA &item)
{
    if (!ValidRow(list, item.iItem) || item.iSubItem < 0)
        return FALSE;
    const Row &row = list.rows[item.iItem];
    // Text is copied only into a buffer that is given and has room. Param and state are answered
    // whatever iSubItem is.
    if ((item.mask & LVIF_TEXT) != 0 && item.pszText != nullptr && item.cchTextMax > 0) {
        std::string text = static_cast<size_t>(item.iSubItem) < row.texts.size() ? row.texts[item.iSubItem] : "";
        // The copy always leaves room for the terminator. "abcdef" into 4 chars gives "abc", and
        // "abcd" into 4 also gives "abc".
        size_t count = text.size() < static_cast<size_t>(item.cchTextMax) ? text.size() : item.cchTextMax - 1;
        std::memcpy(item.pszText, text.data(), count);
        item.pszText[count] = '\0';
    }
    if ((item.mask & LVIF_PARAM) != 0)
        item.lParam = row.param;
    if ((item.mask & LVIF_STATE) != 0)
        item.state = row.state & item.stateMask;
    return TRUE;
}

// A negative iItem inserts at 0, and one past the end appends. For example, 100 in a two-row list
// gives index 2. SetItem then fills the new empty row using the clamped index, so it cannot fail
// here.
int InsertItem(ListState &list, const LVITEMA &item)
{
    if (item.iSubItem != 0)
        return -1;
    size_t at = item.iItem < 0 ? 0 : static_cast<size_t>(item.iItem);
    if (at > list.rows.size())
        at = list.rows.size();
    list.rows.insert(list.rows.begin() + static_cast<std::ptrdiff_t>(at), Row());
    LVITEMA copy = item;
    copy.iItem = static_cast<int>(at);
    SetItem(list, copy);
    return static_cast<int>(at);
}

int InsertColumn(ListState &list, WPARAM index, const LVCOLUMNA &column)
{
    // Any index past the end appends. The column's width and text are taken only when the mask
    // names them.
    size_t at = index > list.columns.size() ? list.columns.size() : index;
    Column added;
    if ((column.mask & LVCF_WIDTH) != 0)
        added.width = column.cx;
    if ((column.mask & LVCF_TEXT) != 0 && column.pszText != nullptr)
        added.text = column.pszText;
    list.columns.insert(list.columns.begin() + static_cast<std::ptrdiff_t>(at), added);
    return static_cast<int>(at);
}

int HitTest(const ListState &list, LVHITTESTINFO &info, bool subItems)
{
    // The outputs are reset first, so any failure leaves row -1, subitem 0 and LVHT_NOWHERE.
    info.iItem = -1;
    info.iSubItem = 0;
    info.flags = LVHT_NOWHERE;
    if (info.pt.x < 0 || info.pt.y < 0 || !ValidRow(list, info.pt.y / kRowHeight))
        return -1;
    int column = -1;
    // Each column's left edge is the running sum of the widths before it. With widths 100 and 50,
    // x 120 falls in column 1 (100 to 150), and x 150 or more hits nothing.
    for (int i = 0, left = 0; i < static_cast<int>(list.columns.size()); left += list.columns[i].width, ++i) {
        if (info.pt.x < left + list.columns[i].width) {
            column = i;
            break;
        }
    }
    if (column < 0)
        return -1;
    info.iItem = info.pt.y / kRowHeight;
    info.iSubItem = subItems ? column : 0;
    // The state icon counts only inside column 0 and left of x 16.
    info.flags = column == 0 && info.pt.x < kStateIconWidth ? LVHT_ONITEMSTATEICON : LVHT_ONITEMLABEL;
    return info.iItem;
}

} // namespace

namespace qelwin {

LRESULT CALLBACK ListViewProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // When ControlLifetime takes the message, its result is answered without touching the state.
    if (ControlLifetime<ListState>(window, message, wParam, lParam, &result))
        return result;
    ListState *list = ControlState<ListState>(window);
    if (list == nullptr)
        return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case LVM_INSERTCOLUMNA:
        return lParam != 0 ? InsertColumn(*list, wParam, *reinterpret_cast<const LVCOLUMNA *>(lParam)) : -1;
    case LVM_INSERTITEMA:
        return lParam != 0 ? InsertItem(*list, *reinterpret_cast<const LVITEMA *>(lParam)) : -1;
    case LVM_SETITEMA:
        // Answers 1 or 0, and 0 for a null item.
        return lParam != 0 && SetItem(*list, *reinterpret_cast<const LVITEMA *>(lParam));
    case LVM_GETITEMA:
        return lParam != 0 && GetItem(*list, *reinterpret_cast<LVITEMA *>(lParam));
    case LVM_SETITEMTEXTA: {
        if (lParam == 0 || !ValidRow(*list, static_cast<int>(wParam)))
            return FALSE;
        const LVITEMA &item = *reinterpret_cast<const LVITEMA *>(lParam);
        if (item.iSubItem < 0)
            return FALSE;
        SetText(list->rows[wParam], item.iSubItem, item.pszText);
        return TRUE;
    }
    case LVM_SETITEMSTATE: {
        if (lParam == 0)
            return FALSE;
        const LVITEMA &item = *reinterpret_cast<const LVITEMA *>(lParam);
        // A wParam of -1 applies the state to every row and succeeds even on an empty list.
        if (static_cast<int>(wParam) == -1) {
            for (Row &row : list->rows)
                SetState(row, item.state, item.stateMask);
            return TRUE;
        }
        if (!ValidRow(*list, static_cast<int>(wParam)))
            return FALSE;
        SetState(list->rows[wParam], item.state, item.stateMask);
        return TRUE;
    }
    case LVM_GETITEMSTATE:
        // Answers only the bits named by lParam, and 0 for a row that is not there.
        return ValidRow(*list, static_cast<int>(wParam)) ? list->rows[wParam].state & static_cast<UINT>(lParam) : 0;
    case LVM_GETITEMCOUNT:
        return static_cast<LRESULT>(list->rows.size());
    case LVM_DELETEALLITEMS:
        list->rows.clear();
        return TRUE;
    case LVM_SETIMAGELIST: {
        // A kind past the three slots keeps nothing and answers 0.
        if (wParam >= static_cast<WPARAM>(kImageLists))
            return 0;
        LPARAM old = list->imageLists[wParam];
        list->imageLists[wParam] = lParam;
        return old;
    }
    case LVM_HITTEST:
    case LVM_SUBITEMHITTEST:
        return lParam != 0 ? HitTest(*list, *reinterpret_cast<LVHITTESTINFO *>(lParam), message == LVM_SUBITEMHITTEST)
                           : -1;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace qelwin

LRESULT QelClickListItem(HWND list, int row, BOOL onStateIcon, BOOL doubleClick)
{
    char name[32] = "";
    // Only windows whose class name matches WC_LISTVIEWA exactly are clicked.
    if (GetClassNameA(list, name, sizeof name) == 0 || std::strcmp(name, WC_LISTVIEWA) != 0)
        return -1;
    NMITEMACTIVATE click{};
    click.hdr.hwndFrom = list;
    click.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(list));
    click.hdr.code = doubleClick ? NM_DBLCLK : NM_CLICK;
    click.iItem = row;
    // The point follows the hit-test layout: x 8 lies on the state icon and x 20 lies just past
    // it. For row 3, y is 3 * 16 + 8 = 56.
    click.ptAction.x = onStateIcon ? kStateIconWidth / 2 : kStateIconWidth + 4;
    click.ptAction.y = row * kRowHeight + kRowHeight / 2;
    HWND parent = GetParent(list);
    // The control ID goes both in the header and in wParam. Without a parent, nothing is sent and
    // the answer is 0.
    return parent != nullptr ? SendMessageA(parent, WM_NOTIFY, click.hdr.idFrom, reinterpret_cast<LPARAM>(&click)) : 0;
}
