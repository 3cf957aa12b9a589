/*
 * Supplies the Button and Static window procedures and the SystemClasses list, which pairs each
 * system class name with its procedure, its extra window bytes and, for Edit and dialogs, a
 * background brush. A button with a check keeps it in its first window word, which is why the
 * Button entry reserves a LONG_PTR. BM_CLICK changes that word, repaints and tells the parent
 * through NotifyParent. Messages a procedure does not handle itself go through PaintedControl,
 * which paints with the functions of controlpaint.cpp and passes the rest to DefWindowProcA.
 */
#include "controls.h"

#include "dialogs.h"
#include "syscolors.h"
#include "systemclasses.h"
#include "windowclass.h"
#include "windowmessages.h"
#include "userinput.h"
#include "windowpaint.h"
#include "windowstate.h"
#include "windowtable.h"

namespace {

// The window word of a button that keeps its check.
const int kStateWord = 0;

// The kind is the low four bits of the style, so an automatic radio button reads 9 whatever other
// styles it has.
DWORD ButtonKind(HWND button)
{
    return static_cast<DWORD>(GetWindowLongA(button, GWL_STYLE)) & BS_TYPEMASK;
}

// Only these four kinds keep a check. Any other kind answers BM_GETCHECK as unchecked and ignores
// BM_SETCHECK.
bool HasCheck(DWORD kind)
{
    return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
}

// Clears the other automatic radio buttons of the button's group.
void ClearGroup(HWND button)
{
    std::vector<HWND> siblings = qelwin::ChildWindows(GetParent(button));
    size_t self = 0;
    // Finds the button among its parent's children; a button not found there clears nothing.
    while (self < siblings.size() && siblings[self] != button)
        ++self;
    if (self == siblings.size())
        return;
    size_t first = self;
    // Walks back to the nearest sibling with WS_GROUP, or to the first child when none has it.
    // That sibling begins the group.
    while (first > 0 && (GetWindowLongA(siblings[first], GWL_STYLE) & WS_GROUP) == 0)
        --first;
    for (size_t i = first; i < siblings.size(); ++i) {
        // Stops at the next WS_GROUP after the button, which begins another group. With children A
        // (WS_GROUP), B, C and D (WS_GROUP) and a click on C, A and B may be cleared but D is not.
        if (i > self && (GetWindowLongA(siblings[i], GWL_STYLE) & WS_GROUP) != 0)
            break;
        // Radio buttons that are not automatic, and other kinds, keep their check.
        if (i != self && ButtonKind(siblings[i]) == BS_AUTORADIOBUTTON) {
            SetWindowLongPtrA(siblings[i], kStateWord, BST_UNCHECKED);
            InvalidateRect(siblings[i], nullptr, FALSE);
        }
    }
}

// What a control that paints itself does with the messages of no meaning of its own: it
// paints with `paint` and shows a new text or state.
LRESULT PaintedControl(HWND control, UINT message, WPARAM wParam, LPARAM lParam, void (*paint)(HWND))
{
    if (message == WM_PAINT) {
        paint(control);
        return 0;
    }
    if (message == WM_SETTEXT || message == WM_ENABLE)
        InvalidateRect(control, nullptr, FALSE);
    return DefWindowProcA(control, message, wParam, lParam);
}

LRESULT CALLBACK ButtonProcedure(HWND button, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case BM_GETCHECK:
        return HasCheck(ButtonKind(button)) ? GetWindowLongPtrA(button, kStateWord) : BST_UNCHECKED;
    case BM_SETCHECK:
        if (HasCheck(ButtonKind(button))) {
            SetWindowLongPtrA(button, kStateWord, static_cast<LONG_PTR>(wParam));
            InvalidateRect(button, nullptr, FALSE);
        }
        return 0;
    case BM_CLICK: {
        if (!IsWindowEnabled(button))
            return 0;
        DWORD kind = ButtonKind(button);
        if (kind == BS_AUTOCHECKBOX) {
            LONG_PTR check = GetWindowLongPtrA(button, kStateWord);
            // Any stored value other than unchecked counts as checked here and becomes unchecked.
            SetWindowLongPtrA(button, kStateWord, check == BST_UNCHECKED ? BST_CHECKED : BST_UNCHECKED);
        } else if (kind == BS_AUTORADIOBUTTON) {
            // The button is checked before ClearGroup runs, and ClearGroup skips it, so it stays
            // checked.
            SetWindowLongPtrA(button, kStateWord, BST_CHECKED);
            ClearGroup(button);
        }
        InvalidateRect(button, nullptr, FALSE);
        // Every enabled click notifies, whatever the kind, push buttons included.
        qelwin::NotifyParent(button, BN_CLICKED);
        return 0;
    }
    default:
        return PaintedControl(button, message, wParam, lParam, qelwin::PaintButton);
    }
}

LRESULT CALLBACK StaticProcedure(HWND label, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PaintedControl(label, message, wParam, lParam, qelwin::PaintStatic);
}

} // namespace

namespace qelwin {

const char kDialogClassName[] = "#32770";

void NotifyParent(HWND control, WORD code)
{
    HWND parent = GetParent(control);
    if (parent != nullptr)
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
}

std::vector<WindowClassEntry> SystemClasses()
{
    // One LONG_PTR of extra bytes: the check word for buttons and the state pointer for combo
    // boxes; statics reserve none.
    const int word = static_cast<int>(sizeof(LONG_PTR));
    return {
        {"Button", ButtonProcedure, word},
        {"Edit", EditProcedure, word, 0, reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1)},
        {"ScrollBar", ScrollBarProcedure, word},
        {"Static", StaticProcedure, 0},
        {"ComboBox", ComboBoxProcedure, word},
        {kDialogClassName, DefDlgProcA, DLGWINDOWEXTRA, 0, reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1)},
    };
}

} // namespace qelwin
