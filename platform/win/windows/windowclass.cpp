/*
 * Keeps the process-wide table of window classes and supplies the default handling of messages.
 * The table starts with the system's classes, which AddSystemClasses may add to, followed by the
 * classes RegisterClassA adds, in order. Its mutex guards every search and every change. Names are
 * compared without regard to ASCII case, so no two classes can share a name in any case.
 * DefWindowProcA reads the table to find a window's class cursor, and it passes WM_CONTEXTMENU and
 * WM_SETCURSOR to a child's parent first.
 */
#include "windowclass.h"

#include "crtstring.h"
#include "lasterror.h"
#include "systemclasses.h"
#include "userinput.h"
#include "windowcreate.h"
#include "windowgeometry.h"
#include "windowpaint.h"
#include "windowmessages.h"
#include "windowstate.h"
#include "windowtable.h"
#include "winerror.h"

#include <mutex>
#include <string>
#include <vector>

namespace {

using WindowClass = qelwin::WindowClassEntry;

struct ClassTable {
    std::mutex lock;
    std::vector<WindowClass> classes; // few: a search is cheaper than an index
    // The number of entries at the front that are system classes; a registered class's atom counts
    // only the entries after them.
    size_t systemCount;

    // The system's own classes are there from the start, as on Windows.
    ClassTable() : classes(qelwin::SystemClasses()), systemCount(classes.size()) {}
};

// Never destroyed, as the window table is not.
ClassTable &Classes()
{
    static ClassTable *table = new ClassTable;
    return *table;
}

// Class atoms count up from here, as Windows' string atoms do.
const ATOM kFirstClassAtom = 0xC000;

} // namespace

ATOM RegisterClassA(const WNDCLASSA *windowClass)
{
    if (windowClass == nullptr || windowClass->lpfnWndProc == nullptr || windowClass->lpszClassName == nullptr ||
        windowClass->lpszClassName[0] == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    ClassTable &table = Classes();
    std::lock_guard<std::mutex> hold(table.lock);
    // Every class is searched, system ones included, so registering "edit" fails against "Edit".
    for (const WindowClass &existing : table.classes) {
        if (_stricmp(existing.name.c_str(), windowClass->lpszClassName) == 0) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    // With n classes already registered, the new atom is 0xC000 + n. When n is 0x3FFF the new
    // class gets 0xFFFF, and n = 0x4000 is refused, so no atom goes past 0xFFFF.
    if (table.classes.size() - table.systemCount > size_t(0xFFFF - kFirstClassAtom) ||
        windowClass->cbWndExtra < 0 || windowClass->cbWndExtra > qelwin::kMaxWindowExtraBytes) {
        // A negative extra size is a bad parameter; a size that is too large, or no atom left, is
        // reported as lack of memory.
        SetLastError(windowClass->cbWndExtra < 0 ? ERROR_INVALID_PARAMETER : ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    // cbClsExtra, hInstance, hIcon and lpszMenuName are not passed into the entry.
    table.classes.push_back({windowClass->lpszClassName, windowClass->lpfnWndProc, windowClass->cbWndExtra,
                             windowClass->style, windowClass->hbrBackground, windowClass->hCursor});
    return static_cast<ATOM>(kFirstClassAtom + table.classes.size() - table.systemCount - 1);
}

void qelwin::AddSystemClasses(const std::vector<WindowClassEntry> &added)
{
    ClassTable &table = Classes();
    std::lock_guard<std::mutex> hold(table.lock);
    // The new entries go before the registered classes, so those stay last and systemCount still
    // counts only the leading system entries.
    table.classes.insert(table.classes.begin() + static_cast<std::ptrdiff_t>(table.systemCount), added.begin(),
                         added.end());
    table.systemCount += added.size();
}

bool qelwin::FindWindowClass(LPCSTR className, WindowClassEntry *found)
{
    if (className == nullptr)
        return false;
    ClassTable &table = Classes();
    std::lock_guard<std::mutex> hold(table.lock);
    for (const WindowClass &existing : table.classes) {
        // The match is assigned to *found while the lock is held; `found` must not be NULL.
        if (_stricmp(existing.name.c_str(), className) == 0) {
            *found = existing;
            return true;
        }
    }
    return false;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
        return qelwin::DefaultTextMessage(window, message, wParam, lParam);
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_PAINT:
    case WM_ERASEBKGND:
        return qelwin::DefaultPaintMessage(window, message, wParam);
    case WM_RBUTTONUP: {
        // As the platform does: the button's release asks for the context menu, at the
        // point on the screen.
        POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        ClientToScreen(window, &point);
        SendMessageA(window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window),
                     MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
        return 0;
    }
    case WM_CONTEXTMENU:
        // A child that shows no menu of its own lets its parent show one.
        if ((GetWindowLongA(window, GWL_STYLE) & WS_CHILD) != 0 && GetParent(window) != nullptr)
            return SendMessageA(GetParent(window), WM_CONTEXTMENU, wParam, lParam);
        return 0;
    case WM_CANCELMODE:
        // Only the window that holds the capture releases it here.
        if (GetCapture() == window)
            ReleaseCapture();
        return 0;
    case WM_SETCURSOR: {
        // The parent may choose for its children; else the class's cursor, when it has one.
        HWND parent = (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) != 0 ? GetParent(window) : nullptr;
        // A nonzero answer from the parent ends the search, as the "chooser" window's does for its
        // children in the input tests. A parent that answers FALSE lets the child go on to its own
        // class cursor, which then replaces any cursor the parent set.
        if (parent != nullptr && SendMessageA(parent, WM_SETCURSOR, wParam, lParam) != 0)
            return TRUE;
        std::shared_ptr<qelwin::WindowRecord> record = qelwin::LookUpWindow(window);
        qelwin::WindowClassEntry entry;
        // LOWORD(lParam) is the hit-test code. Only HTCLIENT takes the class cursor, and a class
        // without one leaves the cursor as it was.
        if (LOWORD(lParam) == HTCLIENT && record != nullptr && qelwin::FindWindowClass(record->className.c_str(), &entry) &&
            entry.cursor != nullptr)
            SetCursor(entry.cursor);
        return FALSE;
    }
    default:
        return 0;
    }
}
