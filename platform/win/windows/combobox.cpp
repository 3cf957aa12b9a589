/*
 * Implements the ComboBox window procedure on a per-window ComboState. ControlLifetime makes that
 * state on WM_NCCREATE and deletes it on WM_NCDESTROY, and every other message finds it through
 * ControlState. The edit text is not kept in the state but in the window text. Selection changes
 * write it with DefWindowProcA's WM_SETTEXT, which skips this procedure's own WM_SETTEXT case, so
 * they never raise CBN_EDITCHANGE; Paint reads the text back. QelComboPick drives the same
 * messages from outside and fetches the state again after each send, since a parent's handler may
 * destroy the window.
 */
#include "combobox.h"

#include "collation.h"
#include "controlstate.h"
#include "devicecontext.h"
#include "dialogs.h"
#include "drawing.h"
#include "editcontrol.h"
#include "gdiobjects.h"
#include "syscolors.h"
#include "systemclasses.h"
#include "textdraw.h"
#include "windowgeometry.h"
#include "windowinfo.h"
#include "windowpaint.h"
#include "windowstate.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// One list entry: its text, and the owner's value set by CB_SETITEMDATA, which is 0 until then.
struct ComboItem {
    std::string text;
    LPARAM data = 0;
};

// Items stand apart, owned by the state, so that an insertion into a long list moves
// plain pointers only.
struct ComboState {
    ComboState() = default;
    // Copying is deleted because items holds owning raw pointers, so a copy would delete each item
    // twice.
    ComboState(const ComboState &) = delete;
    ComboState &operator=(const ComboState &) = delete;
    // Runs Clear so the items are freed when ControlLifetime deletes the state on WM_NCDESTROY.
    ~ComboState() { Clear(); }
    void Clear()
    {
        for (ComboItem *item : items)
            delete item;
        items.clear();
    }
    // The state owns each item pointed to: Add inserts them, and Delete and Clear delete them.
    std::vector<ComboItem *> items;
    // Index of the selected item, or CB_ERR (-1) for none; Add and Delete shift it so it keeps
    // naming the same item.
    int selection = CB_ERR;
    // Set by WM_SETFONT and only referenced here, never deleted; null makes Paint use the stock
    // system font.
    HFONT font = nullptr;
    // Whether the list counts as open. Only ShowList changes it.
    bool dropped = false;
};

// The button that opens the list is as wide as a scroll bar, as the platform draws it.
const int kButtonWidth = 17;
// What the selection field adds to its font's height: a border and three pixels of margin
// each way, and a row for the button's shadow.
const int kFieldExtra = 7;

// Packs the control ID into the low word of wParam and the code into the high word, with the
// handle in lParam. A window without a parent is told nothing.
void Notify(HWND combo, WORD code)
{
    HWND parent = GetParent(combo);
    if (parent != nullptr)
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), code), reinterpret_cast<LPARAM>(combo));
}

// WPARAM is unsigned, so a negative index cast in becomes a huge value and fails this single
// comparison.
bool InList(const ComboState &state, WPARAM index)
{
    return index < state.items.size();
}

bool Sorted(HWND combo)
{
    return (GetWindowLongA(combo, GWL_STYLE) & CBS_SORT) != 0;
}

// Returns the new item's index. Unsorted lists append. With CBS_SORT, upper_bound finds the first
// item that compares greater, ignoring case, so a duplicate goes after its equals: adding "b" to
// {"a","B","c"} compares equal to "B" and greater than "a", so it lands at index 2, before "c".
LRESULT Add(HWND combo, ComboState *state, LPCSTR text)
{
    // The unique_ptr frees the item if insert throws; ownership passes to the vector only at
    // release, after the insert succeeds.
    auto item = std::make_unique<ComboItem>();
    item->text = text != nullptr ? text : "";
    auto at = state->items.end();
    if (Sorted(combo))
        at = std::upper_bound(state->items.begin(), state->items.end(), item->text,
                              [](const std::string &t, const ComboItem *other) {
                                  return lstrcmpiA(t.c_str(), other->text.c_str()) < 0;
                              });
    // The index is taken before the insert, which invalidates the iterator at.
    const LRESULT index = at - state->items.begin();
    state->items.insert(at, item.get());
    item.release();
    // The selection stays with its item.
    if (state->selection != CB_ERR && state->selection >= index)
        ++state->selection;
    // For example, with the selection at 2, a new item at index 2 pushes the selected item to 3
    // and the selection follows; a new item at index 3 leaves it at 2.
    return index;
}

// Returns the count left, or CB_ERR for an index outside the list. Deleting the selected item
// clears the selection and the edit text; deleting one before it shifts the selection down, so
// selection 4 with item 1 deleted becomes 3.
LRESULT Delete(HWND combo, ComboState *state, WPARAM index)
{
    if (!InList(*state, index))
        return CB_ERR;
    // The item is freed before erase drops its pointer, since the vector itself frees nothing.
    delete state->items[index];
    state->items.erase(state->items.begin() + static_cast<std::ptrdiff_t>(index));
    const int removed = static_cast<int>(index);
    if (state->selection == removed) {
        state->selection = CB_ERR;
        DefWindowProcA(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
    } else if (state->selection > removed) {
        --state->selection;
    }
    InvalidateRect(combo, nullptr, TRUE);
    return static_cast<LRESULT>(state->items.size());
}

// Returns the index of an item equal to text ignoring case, or CB_ERR for a null text, an empty
// list or no match. The binary search is taken only for a negative start in a sorted list; a
// search from a given position runs linearly even when sorted.
LRESULT FindExact(HWND combo, const ComboState &state, WPARAM after, LPCSTR text)
{
    const size_t count = state.items.size();
    if (text == nullptr || count == 0)
        return CB_ERR;
    // A sorted list holds the texts equal to it side by side: the first of them is found
    // by halves.
    if (Sorted(combo) && static_cast<int>(after) < 0) {
        auto first = std::lower_bound(state.items.begin(), state.items.end(), text,
                                      [](const ComboItem *item, LPCSTR t) {
                                          return lstrcmpiA(item->text.c_str(), t) < 0;
                                      });
        // lower_bound gives the first item not less than text, which is a match only if it also
        // compares equal.
        return first != state.items.end() && lstrcmpiA((*first)->text.c_str(), text) == 0
                   ? static_cast<LRESULT>(first - state.items.begin())
                   : CB_ERR;
    }
    // The scan starts after the given index and wraps round: with 5 items and after 3 it checks 4,
    // 0, 1, 2, 3. After -1, or past the end, it checks from 0.
    const size_t first = static_cast<int>(after) < 0 || after >= count ? 0 : after + 1;
    for (size_t step = 0; step < count; ++step) {
        size_t index = (first + step) % count;
        if (lstrcmpiA(state.items[index]->text.c_str(), text) == 0)
            return static_cast<LRESULT>(index);
    }
    return CB_ERR;
}

// Returns the new selection. It returns CB_ERR both for -1, which clears the selection and the
// edit text, and for any other index outside the list, which changes nothing.
LRESULT Select(HWND combo, ComboState *state, WPARAM index)
{
    if (static_cast<int>(index) == -1) {
        state->selection = CB_ERR;
        DefWindowProcA(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
        InvalidateRect(combo, nullptr, TRUE);
        return CB_ERR;
    }
    if (!InList(*state, index))
        return CB_ERR;
    state->selection = static_cast<int>(index);
    DefWindowProcA(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(state->items[index]->text.c_str()));
    InvalidateRect(combo, nullptr, TRUE);
    return state->selection;
}

// Only a change from open to closed notifies, so opening, or closing a list that is already
// closed, sends nothing.
void ShowList(HWND combo, ComboState *state, bool show)
{
    const bool closing = state->dropped && !show;
    state->dropped = show;
    if (closing)
        Notify(combo, CBN_CLOSEUP);
}

// The selection field: the edit text on the window colour inside a sunken border, and the
// button at its right with the arrow that points down to the list.
void Paint(HWND combo, const ComboState &state)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(combo, &paint);
    HGDIOBJ before = SelectObject(dc, state.font != nullptr ? state.font : GetStockObject(SYSTEM_FONT));
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    RECT client{};
    GetClientRect(combo, &client);
    // The field's height is the font height plus kFieldExtra, capped at the client height: a
    // 16-pixel font in a 100-pixel-high window gives a 23-pixel field.
    RECT field{0, 0, client.right, std::min<LONG>(client.bottom, metrics.tmHeight + kFieldExtra)};
    FillRect(dc, &field, GetSysColorBrush(COLOR_WINDOW));
    FrameRect(dc, &field, GetSysColorBrush(COLOR_BTNSHADOW));
    // The button sits inside the one-pixel frame, kButtonWidth wide (right edge 100 gives 82 to
    // 99). Its left edge is held at least one pixel in from the field's, so a very narrow control
    // does not get an inverted rectangle.
    RECT button{std::max<LONG>(field.left + 1, field.right - 1 - kButtonWidth), field.top + 1, field.right - 1,
                field.bottom - 1};
    DrawFrameControl(dc, &button, DFC_BUTTON, DFCS_BUTTONPUSH);
    const int middle = (button.left + button.right) / 2, top = (button.top + button.bottom) / 2 - 2;
    // Four rows 7, 5, 3 and 1 pixels wide, the top one two pixels above the button's middle, form
    // the downward arrow.
    for (int row = 0; row < 4; ++row) {
        for (int x = middle - 3 + row; x <= middle + 3 - row; ++x)
            SetPixel(dc, x, top + row, GetSysColor(COLOR_BTNTEXT));
    }
    char text[256] = "";
    GetWindowTextA(combo, text, sizeof text);
    RECT inside{field.left + 3, field.top + 1, button.left - 1, field.bottom - 1};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    DrawTextA(dc, text, -1, &inside, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    // The previous font is put back before EndPaint, so the DC is not handed back still holding
    // this control's font.
    SelectObject(dc, before);
    EndPaint(combo, &paint);
}

// Checks the class name before reading the first window word as a ComboState, so another kind of
// window gives null rather than a misread pointer.
ComboState *StateOfCombo(HWND combo)
{
    char name[16] = "";
    if (!IsWindow(combo) || GetClassNameA(combo, name, sizeof name) == 0 || lstrcmpiA(name, "ComboBox") != 0)
        return nullptr;
    return qelwin::ControlState<ComboState>(combo);
}

} // namespace

BOOL QelComboPick(HWND combo, int index, BOOL close)
{
    ComboState *state = StateOfCombo(combo);
    if (state == nullptr || index < 0 || !InList(*state, static_cast<WPARAM>(index)))
        return FALSE;
    if (!state->dropped)
        SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
    // The parent may have destroyed the combo box on any notification.
    if ((state = StateOfCombo(combo)) == nullptr)
        return TRUE;
    // Picking the item that is already selected sends no CBN_SELCHANGE.
    if (state->selection != index) {
        Select(combo, state, static_cast<WPARAM>(index));
        Notify(combo, CBN_SELCHANGE);
    }
    // Checked again because the CBN_SELCHANGE handler may have destroyed the window. Closing an
    // open list then tells CBN_CLOSEUP through ShowList.
    if (close && StateOfCombo(combo) != nullptr)
        SendMessageA(combo, CB_SHOWDROPDOWN, FALSE, 0);
    // Still TRUE when the window was destroyed partway, since the index was valid when the call
    // began.
    return TRUE;
}

namespace qelwin {

LRESULT CALLBACK ComboBoxProcedure(HWND combo, UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // WM_NCCREATE and WM_NCDESTROY end here, after making or deleting the state.
    if (ControlLifetime<ComboState>(combo, message, wParam, lParam, &result))
        return result;
    ComboState *state = ControlState<ComboState>(combo);
    // With no state, as when making it failed, every message goes to the default procedure.
    if (state == nullptr)
        return DefWindowProcA(combo, message, wParam, lParam);
    switch (message) {
    case CB_ADDSTRING:
        return Add(combo, state, reinterpret_cast<LPCSTR>(lParam));
    case CB_DELETESTRING:
        return Delete(combo, state, wParam);
    case CB_RESETCONTENT:
        state->Clear();
        state->selection = CB_ERR;
        DefWindowProcA(combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(""));
        InvalidateRect(combo, nullptr, TRUE);
        return 0;
    case CB_GETCOUNT:
        return static_cast<LRESULT>(state->items.size());
    case CB_GETCURSEL:
        return state->selection;
    case CB_GETLBTEXTLEN:
        // The length leaves out the NUL, so a buffer for CB_GETLBTEXT needs one byte more.
        return InList(*state, wParam) ? static_cast<LRESULT>(state->items[wParam]->text.size()) : CB_ERR;
    case CB_GETLBTEXT:
        if (!InList(*state, wParam) || lParam == 0)
            return CB_ERR;
        std::memcpy(reinterpret_cast<char *>(lParam), state->items[wParam]->text.c_str(),
                    state->items[wParam]->text.size() + 1);
        return static_cast<LRESULT>(state->items[wParam]->text.size());
    case CB_SETCURSEL:
        return Select(combo, state, wParam);
    case CB_SETITEMDATA:
        if (!InList(*state, wParam))
            return CB_ERR;
        state->items[wParam]->data = lParam;
        return TRUE;
    case CB_GETITEMDATA:
        return InList(*state, wParam) ? state->items[wParam]->data : CB_ERR;
    case CB_FINDSTRINGEXACT:
        return FindExact(combo, *state, wParam, reinterpret_cast<LPCSTR>(lParam));
    case CB_SHOWDROPDOWN:
        ShowList(combo, state, wParam != 0);
        return TRUE;
    case WM_SETFONT:
        state->font = reinterpret_cast<HFONT>(wParam);
        // A nonzero low word of lParam asks for a repaint now; otherwise the new font shows at the
        // next paint.
        if (LOWORD(lParam) != 0)
            InvalidateRect(combo, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state->font);
    case WM_PAINT:
        Paint(combo, *state);
        return 0;
    case WM_SETTEXT: {
        // The default procedure stores the typed text, then the field repaints and the parent is
        // told. The selection is left as it was.
        result = DefWindowProcA(combo, message, wParam, lParam);
        InvalidateRect(combo, nullptr, TRUE);
        Notify(combo, CBN_EDITCHANGE);
        return result;
    }
    default:
        return DefWindowProcA(combo, message, wParam, lParam);
    }
}

} // namespace qelwin
