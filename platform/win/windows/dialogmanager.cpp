/*
 * Builds dialogs from RT_DIALOG resources and keeps a process-wide table, guarded by one mutex,
 * that maps each dialog window to the template name it was made from and, for a modal dialog, to
 * the ModalEnd record that EndDialog fills. MakeDialog creates the hidden dialog window and enters
 * it in the table. It then creates the items in template order, sends WM_INITDIALOG, and only
 * after that sets the focus and shows the window. DefDlgProcA passes each message to the dialog
 * procedure first and removes the table entry on WM_NCDESTROY. Entries whose window no longer
 * exists are purged on the next Enter and are skipped by DialogCount.
 */
#include "dialogstate.h"

#include "lasterror.h"
#include "resources.h"
#include "systemclasses.h"
#include "threadinput.h"
#include "userinput.h"
#include "windowclass.h"
#include "windowcreate.h"
#include "windowfocus.h"
#include "windowgeometry.h"
#include "windowinfo.h"
#include "windowmessages.h"
#include "windowstate.h"
#include "windowtable.h"
#include "winerror.h"

#include <algorithm>
#include <mutex>
#include <vector>
#include <unordered_map>

namespace {

// One table record. The name is kept as given so that DialogTemplate can hand it back. modal stays
// null for a modeless dialog, which is how EndDialog tells the two kinds apart.
struct DialogEntry {
    qelwin::TemplateName name;
    qelwin::ModalEnd *modal = nullptr;
};

// Every access to dialogs in this file holds lock.
struct DialogTable {
    std::mutex lock;
    std::unordered_map<HWND, DialogEntry> dialogs;
};

DialogTable &Dialogs()
{
    // Allocated on first use and never deleted, so the table is never torn down during static
    // destruction and stays usable for any late caller.
    static DialogTable *table = new DialogTable;
    return *table;
}

qelwin::TemplateName NameOf(LPCSTR templateName)
{
    qelwin::TemplateName name;
    // IS_INTRESOURCE holds when the pointer's value fits in 16 bits. MAKEINTRESOURCE(100) is
    // therefore kept as id 100, while "INNER" is kept as text.
    name.isId = IS_INTRESOURCE(templateName);
    if (name.isId)
        name.id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(templateName));
    else
        name.text = templateName;
    return name;
}

void Enter(HWND dialog, LPCSTR templateName, qelwin::ModalEnd *modal)
{
    DialogTable &table = Dialogs();
    std::lock_guard<std::mutex> hold(table.lock);
    // A thread that ended took its windows without messages: their entries go here.
    for (auto entry = table.dialogs.begin(); entry != table.dialogs.end();) {
        if (qelwin::LookUpWindow(entry->first) == nullptr)
            entry = table.dialogs.erase(entry);
        else
            ++entry;
    }
    // Assignment replaces any entry already stored under this handle rather than keeping the old
    // one.
    table.dialogs[dialog] = DialogEntry{NameOf(templateName), modal};
}

void Forget(HWND dialog)
{
    DialogTable &table = Dialogs();
    std::lock_guard<std::mutex> hold(table.lock);
    table.dialogs.erase(dialog);
}

const QEL_DLGTEMPLATE *FindTemplate(HINSTANCE instance, LPCSTR templateName)
{
    // A missing resource returns null with whatever error FindResourceA left.
    HRSRC resource = FindResourceA(instance, templateName, RT_DIALOG);
    if (resource == nullptr)
        return nullptr;
    // Only a resource whose size is exactly one QEL_DLGTEMPLATE is accepted. A 4-byte entry
    // pointing at a real template still fails here with ERROR_RESOURCE_DATA_NOT_FOUND.
    if (SizeofResource(instance, resource) != sizeof(QEL_DLGTEMPLATE)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return static_cast<const QEL_DLGTEMPLATE *>(LockResource(LoadResource(instance, resource)));
}

RECT Pixels(HWND dialog, short x, short y, short cx, short cy)
{
    // Built in dialog units and converted in one call. In the tests an item at x 5 with width 80
    // comes out at 10 and 160 pixels.
    RECT rect{x, y, x + cx, y + cy};
    MapDialogRect(dialog, &rect);
    return rect;
}

} // namespace

HWND qelwin::MakeDialog(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC dialogProc, LPARAM initParam,
                        ModalEnd *modal)
{
    if (templateName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const QEL_DLGTEMPLATE *layout = FindTemplate(instance, templateName);
    // A template that declares items but has no item array is refused too. When FindTemplate
    // returned null it has already set the error, so the error is set here only for the
    // missing-items case.
    if (layout == nullptr || (layout->itemCount != 0 && layout->items == nullptr)) {
        if (layout != nullptr)
            SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    // A dialog owned by a window lies in that window's client area.
    POINT origin{0, 0};
    // A WS_CHILD template keeps coordinates relative to its parent. A popup with a parent is
    // shifted by the parent's client origin in screen coordinates. With no parent the origin stays
    // at 0,0.
    if (parent != nullptr && (layout->style & WS_CHILD) == 0)
        ClientToScreen(parent, &origin);
    RECT place{layout->x, layout->y, layout->x + layout->cx, layout->y + layout->cy};
    // The window does not exist yet, so MapDialogRect cannot be used; the rectangle is doubled by
    // hand to match the scale the items get. Example: x 10, y 20, cx 100, cy 115 gives a window at
    // 20,40 of size 200 by 230.
    place = RECT{place.left * 2, place.top * 2, place.right * 2, place.bottom * 2};
    // WS_VISIBLE is stripped so that nothing is shown before the items exist and WM_INITDIALOG has
    // run. It is honoured at the end.
    HWND dialog = CreateWindowExA(layout->exStyle, kDialogClassName, layout->caption,
                                  layout->style & ~static_cast<DWORD>(WS_VISIBLE), origin.x + place.left,
                                  origin.y + place.top, place.right - place.left, place.bottom - place.top, parent,
                                  nullptr, instance, nullptr);
    if (dialog == nullptr)
        return nullptr;
    // The dialog procedure is attached only after creation, so messages sent during
    // CreateWindowExA get DefDlgProcA's default handling alone.
    SetWindowLongPtrA(dialog, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(dialogProc));
    // Entered before any item is made, so a dialog destroyed during item creation or WM_INITDIALOG
    // leaves the table again through WM_NCDESTROY.
    Enter(dialog, templateName, modal);

    HWND firstTabStop = nullptr;
    for (UINT i = 0; i < layout->itemCount; ++i) {
        const QEL_DLGITEMTEMPLATE &item = layout->items[i];
        // An item of an ActiveX class (a class identifier in braces) is the framework's
        // to make, as its control container makes it on Windows.
        if (item.className != nullptr && item.className[0] == '{')
            continue;
        RECT rect = Pixels(dialog, item.x, item.y, item.cx, item.cy);
        HWND control = CreateWindowExA(item.exStyle, item.className, item.text, item.style | WS_CHILD, rect.left,
                                       rect.top, rect.right - rect.left, rect.bottom - rect.top, dialog,
                                       reinterpret_cast<HMENU>(static_cast<LONG_PTR>(item.id)), instance, nullptr);
        if (control == nullptr) {
            // DestroyWindow can overwrite the last error, so the failing item's error is saved and
            // restored for the caller.
            DWORD error = GetLastError();
            DestroyWindow(dialog);
            SetLastError(error);
            return nullptr;
        }
        // Skipped brace-class items never count. The first created item with WS_TABSTOP becomes
        // WM_INITDIALOG's wParam.
        if (firstTabStop == nullptr && (item.style & WS_TABSTOP) != 0)
            firstTabStop = control;
    }

    LRESULT focus = SendMessageA(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstTabStop), initParam);
    // The procedure may destroy the dialog while it initialises, and in that case the handle must
    // not be returned.
    if (!IsWindow(dialog)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // A nonzero answer asks for the default focus. It is given only when a tab stop exists and
    // that tab stop survived WM_INITDIALOG.
    if (focus != 0 && firstTabStop != nullptr && IsWindow(firstTabStop))
        SetFocus(firstTabStop);
    if ((layout->style & WS_VISIBLE) != 0)
        ShowWindow(dialog, SW_SHOWNORMAL);
    return dialog;
}

bool qelwin::DialogTemplate(HWND dialog, TemplateName *name)
{
    DialogTable &table = Dialogs();
    std::lock_guard<std::mutex> hold(table.lock);
    auto found = table.dialogs.find(dialog);
    // A window not made by MakeDialog, or one already forgotten, answers false and leaves *name
    // untouched.
    if (found == table.dialogs.end())
        return false;
    *name = found->second.name;
    return true;
}

size_t qelwin::DialogCount()
{
    DialogTable &table = Dialogs();
    std::lock_guard<std::mutex> hold(table.lock);
    size_t count = 0;
    // Entries of windows that vanished without WM_NCDESTROY stay in the table until the next
    // Enter, so only live windows are counted.
    for (const auto &entry : table.dialogs)
        count += qelwin::LookUpWindow(entry.first) != nullptr ? 1 : 0;
    return count;
}

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC dialogProc, LPARAM initParam)
{
    return qelwin::MakeDialog(instance, templateName, parent, dialogProc, initParam, nullptr);
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    // The handle is checked first, so a dead window fails without touching the table.
    if (qelwin::LookUpWindow(dialog) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    {
        DialogTable &table = Dialogs();
        std::lock_guard<std::mutex> hold(table.lock);
        auto found = table.dialogs.find(dialog);
        // A modal dialog is not destroyed here. The result and the ended flag are recorded in its
        // ModalEnd and the window stays; on the early return the guard releases the lock.
        if (found != table.dialogs.end() && found->second.modal != nullptr) {
            found->second.modal->result = result;
            found->second.modal->ended = true;
            return TRUE;
        }
    }
    // Runs after the lock is released. ShowWindow sends messages whose handling may call back into
    // this file, and std::mutex is not recursive.
    ShowWindow(dialog, SW_HIDE);
    return TRUE;
}

BOOL QelGetDialogResult(HWND dialog, INT_PTR *result)
{
    DialogTable &table = Dialogs();
    std::lock_guard<std::mutex> hold(table.lock);
    auto found = table.dialogs.find(dialog);
    // Also false for a null result pointer and while the modal dialog has not ended, so a result
    // is never read before EndDialog has set it.
    if (found == table.dialogs.end() || found->second.modal == nullptr || !found->second.modal->ended ||
        result == nullptr)
        return FALSE;
    *result = found->second.modal->result;
    return TRUE;
}

namespace {

// WM_NEXTDLGCTL: lParam non-zero names the control in wParam; else the focus moves to the
// next (wParam 0) or previous visible, enabled tab stop after the focus, wrapping round.
void MoveFocus(HWND dialog, WPARAM wParam, LPARAM lParam)
{
    if (lParam != 0) {
        HWND control = reinterpret_cast<HWND>(wParam);
        if (control != nullptr && GetParent(control) == dialog)
            SetFocus(control);
        return;
    }
    std::vector<HWND> stops;
    for (HWND child : qelwin::ChildWindows(dialog)) {
        LONG style = GetWindowLongA(child, GWL_STYLE);
        if ((style & (WS_TABSTOP | WS_VISIBLE)) == (WS_TABSTOP | WS_VISIBLE) && (style & WS_DISABLED) == 0)
            stops.push_back(child);
    }
    if (stops.empty())
        return;
    HWND focus = GetFocus();
    // The focus may sit inside a nested child, so it is climbed to the dialog's direct child
    // before it is matched against the stops.
    while (focus != nullptr && GetParent(focus) != dialog)
        focus = GetParent(focus);
    auto at = std::find(stops.begin(), stops.end(), focus);
    // With the focus outside the stops, "next" starts from the last index and wraps to the first
    // stop, while "previous" starts from index 0 and wraps to the last. Example: with three stops
    // and the focus on the first, "previous" gives (0 + 3 - 1) % 3 = 2.
    size_t count = stops.size(), index = at == stops.end() ? count - 1 : size_t(at - stops.begin());
    if (at == stops.end() && wParam != 0)
        index = 0;
    size_t next = wParam == 0 ? (index + 1) % count : (index + count - 1) % count;
    SetFocus(stops[next]);
}

} // namespace

LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto dialogProc = reinterpret_cast<DLGPROC>(GetWindowLongPtrA(dialog, DWLP_DLGPROC));
    if (dialogProc != nullptr) {
        // Cleared before every call so that a handled message never answers with a DWLP_MSGRESULT
        // left over from an earlier message.
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
        INT_PTR handled = dialogProc(dialog, message, wParam, lParam);
        if (handled != 0)
            return message == WM_INITDIALOG ? handled : GetWindowLongPtrA(dialog, DWLP_MSGRESULT);
    }
    switch (message) {
    case WM_CLOSE: {
        // With no IDCANCEL item the command is still posted, with lParam 0; only a disabled Cancel
        // item blocks it. Posting lets WM_CLOSE return before the command runs.
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        if (cancel == nullptr || IsWindowEnabled(cancel))
            PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_NEXTDLGCTL:
        MoveFocus(dialog, wParam, lParam);
        return 0;
    case WM_NCDESTROY:
        // The table entry is removed before the default handling finishes the window.
        Forget(dialog);
        return DefWindowProcA(dialog, message, wParam, lParam);
    default:
        return DefWindowProcA(dialog, message, wParam, lParam);
    }
}
