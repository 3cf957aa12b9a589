/*
 * Window state behind the Win32 calls for visibility, enabling, window text, parent and sibling
 * links, and the GetWindowLong values, all kept in the WindowRecord that LookUpWindow finds. The
 * Window helper answers null for a handle with no record or no queue and sets
 * ERROR_INVALID_WINDOW_HANDLE; most entry points start with it. Fields are read and written under
 * the record's lock, held only for that access. Calls that send messages, invalidate or change
 * focus make those calls while not holding the lock.
 */
#include "windowstate.h"

#include "lasterror.h"
#include "threadinput.h"
#include "userinput.h"
#include "windowfocus.h"
#include "windowcreate.h"
#include "windowmessages.h"
#include "windowpaint.h"
#include "windowtable.h"
#include "winerror.h"

#include <algorithm>
#include <cstring>

namespace {

// A record without a queue counts as no window, the same as an unknown handle.
std::shared_ptr<qelwin::WindowRecord> Window(HWND window)
{
    std::shared_ptr<qelwin::WindowRecord> record = qelwin::LookUpWindow(window);
    if (record == nullptr || record->queue == nullptr)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return record != nullptr && record->queue != nullptr ? record : nullptr;
}

// Copies the style under the lock, so callers can test its bits without holding the lock.
DWORD StyleOf(const qelwin::WindowRecord &record)
{
    std::lock_guard<std::mutex> hold(record.lock);
    return record.style;
}

// The slot of a window value, or null for an index the window does not have.
LONG_PTR *Slot(qelwin::WindowRecord &record, int index, bool wide)
{
    // A non-negative index is a byte offset into the extra values. It is allowed only in the wide
    // form and only as a multiple of sizeof(LONG_PTR) inside the array. With 8-byte LONG_PTR, 16
    // gives extra[2] and 12 gives null.
    if (index >= 0) {
        if (!wide || index % static_cast<int>(sizeof(LONG_PTR)) != 0 ||
            static_cast<size_t>(index) / sizeof(LONG_PTR) >= record.extra.size())
            return nullptr;
        return &record.extra[static_cast<size_t>(index) / sizeof(LONG_PTR)];
    }
    if (index == GWLP_ID)
        return &record.id;
    return nullptr;
}

// The 32-bit style values go through LONG, so a set high bit is sign-extended in the LONG_PTR
// result. The procedure is given out only through the wide form; the narrow form gets
// ERROR_INVALID_INDEX.
LONG_PTR GetValue(HWND window, int index, bool wide)
{
    std::shared_ptr<qelwin::WindowRecord> record = Window(window);
    if (record == nullptr)
        return 0;
    std::lock_guard<std::mutex> hold(record->lock);
    switch (index) {
    case GWL_STYLE:
        return static_cast<LONG>(record->style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(record->exStyle);
    case GWLP_WNDPROC:
        if (wide)
            return reinterpret_cast<LONG_PTR>(record->procedure);
        break;
    default:
        if (LONG_PTR *slot = Slot(*record, index, wide))
            return *slot;
        break;
    }
    SetLastError(ERROR_INVALID_INDEX);
    return 0;
}

LONG_PTR SetValue(HWND window, int index, LONG_PTR value, bool wide)
{
    std::shared_ptr<qelwin::WindowRecord> record = Window(window);
    if (record == nullptr)
        return 0;
    std::lock_guard<std::mutex> hold(record->lock);
    LONG_PTR previous;
    switch (index) {
    case GWL_STYLE:
        previous = static_cast<LONG>(record->style);
        // WS_CHILD always follows record->child and cannot be set or cleared here. For example,
        // writing WS_POPUP to a child window keeps WS_CHILD.
        record->style = (static_cast<DWORD>(value) & ~static_cast<DWORD>(WS_CHILD)) |
                        (record->child ? static_cast<DWORD>(WS_CHILD) : 0);
        break;
    case GWL_EXSTYLE:
        previous = static_cast<LONG>(record->exStyle);
        record->exStyle = static_cast<DWORD>(value);
        break;
    case GWLP_WNDPROC:
        // Only the wide form may replace the procedure, and a null procedure is refused.
        if (!wide || value == 0) {
            SetLastError(wide ? ERROR_INVALID_PARAMETER : ERROR_INVALID_INDEX);
            return 0;
        }
        previous = reinterpret_cast<LONG_PTR>(record->procedure);
        record->procedure = reinterpret_cast<WNDPROC>(value);
        break;
    default: {
        LONG_PTR *slot = Slot(*record, index, wide);
        if (slot == nullptr) {
            SetLastError(ERROR_INVALID_INDEX);
            return 0;
        }
        previous = *slot;
        *slot = value;
        break;
    }
    }
    // 0 is also the failure result, so the last error is cleared to let a caller tell a stored 0
    // from a failure.
    if (previous == 0)
        SetLastError(0);
    return previous;
}

void ChangeStyle(qelwin::WindowRecord &record, DWORD bit, bool set)
{
    std::lock_guard<std::mutex> hold(record.lock);
    record.style = set ? record.style | bit : record.style & ~bit;
}

} // namespace

LRESULT qelwin::DefaultTextMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<WindowRecord> record = Window(window);
    if (record == nullptr)
        return 0;
    std::lock_guard<std::mutex> hold(record->lock);
    switch (message) {
    case WM_SETTEXT: {
        LPCSTR text = reinterpret_cast<LPCSTR>(lParam);
        // A null text is stored as an empty string.
        record->text = text != nullptr ? text : "";
        return TRUE;
    }
    case WM_GETTEXT: {
        LPSTR buffer = reinterpret_cast<LPSTR>(lParam);
        if (buffer == nullptr || wParam == 0)
            return 0;
        // Copies at most wParam − 1 characters plus a terminator. For "abcdef" with wParam 4, it
        // copies "abc" and returns 3.
        size_t count = std::min(record->text.size(), static_cast<size_t>(wParam) - 1);
        memcpy(buffer, record->text.data(), count);
        buffer[count] = '\0';
        return static_cast<LRESULT>(count);
    }
    default:
        // Any other message answers the text length.
        return static_cast<LRESULT>(record->text.size());
    }
}

BOOL SetWindowTextA(HWND window, LPCSTR text)
{
    if (Window(window) == nullptr)
        return FALSE;
    // Goes through SendMessageA so the window procedure sees WM_SETTEXT; any nonzero answer counts
    // as success.
    return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

int GetWindowTextLengthA(HWND window)
{
    std::shared_ptr<qelwin::WindowRecord> record = Window(window);
    if (record == nullptr)
        return 0;
    std::lock_guard<std::mutex> hold(record->lock);
    return static_cast<int>(record->text.size());
}

BOOL ShowWindow(HWND window, int command)
{
    std::shared_ptr<qelwin::WindowRecord> record = Window(window);
    if (record == nullptr)
        return FALSE;
    // Every command other than SW_HIDE shows the window. Becoming visible invalidates the whole
    // client area with erase; becoming hidden calls WindowGone. The result is the visibility
    // before the call.
    const bool wasVisible = (StyleOf(*record) & WS_VISIBLE) != 0;
    ChangeStyle(*record, WS_VISIBLE, command != SW_HIDE);
    if (command == SW_HIDE) {
        if (wasVisible)
            qelwin::WindowGone(*record);
    } else if (!wasVisible) {
        InvalidateRect(window, nullptr, TRUE);
    }
    // Every command except SW_HIDE, SW_SHOWNA and SW_SHOWNOACTIVATE also activates the window.
    if (command != SW_HIDE && command != SW_SHOWNA && command != SW_SHOWNOACTIVATE) {
        qelwin::ActivateWindow(*record);
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND window)
{
    // Walks up through child windows. The result is TRUE only if every window up to the first
    // non-child has WS_VISIBLE. This uses LookUpWindow directly, so no last error is set.
    for (;;) {
        std::shared_ptr<qelwin::WindowRecord> record = qelwin::LookUpWindow(window);
        if (record == nullptr || record->queue == nullptr || (StyleOf(*record) & WS_VISIBLE) == 0)
            return FALSE;
        if (!record->child)
            return TRUE;
        window = record->parent;
    }
}

BOOL EnableWindow(HWND window, BOOL enable)
{
    std::shared_ptr<qelwin::WindowRecord> record = Window(window);
    if (record == nullptr)
        return FALSE;
    const bool wasDisabled = (StyleOf(*record) & WS_DISABLED) != 0;
    ChangeStyle(*record, WS_DISABLED, !enable);
    // When the state does not change, the call returns early and sends no WM_ENABLE. For example,
    // disabling a window that is already disabled returns TRUE.
    if (wasDisabled == (enable == FALSE))
        return wasDisabled ? TRUE : FALSE;
    // A disabled window takes no input: it gives up the focus, inside it too, and the
    // capture.
    if (!enable) {
        // Walks from the focus up through WS_CHILD ancestors and stops at the first top-level
        // window, so focus held in another top-level window is left alone.
        for (HWND focus = GetFocus(); focus != nullptr; focus = GetParent(focus)) {
            if (focus == window) {
                SetFocus(nullptr);
                break;
            }
            if ((GetWindowLongA(focus, GWL_STYLE) & WS_CHILD) == 0)
                break;
        }
        if (GetCapture() == window)
            ReleaseCapture();
    }
    SendMessageA(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND window)
{
    std::shared_ptr<qelwin::WindowRecord> record = Window(window);
    return record != nullptr && (StyleOf(*record) & WS_DISABLED) == 0 ? TRUE : FALSE;
}

HWND GetParent(HWND window)
{
    std::shared_ptr<qelwin::WindowRecord> record = Window(window);
    // A parent handle that no longer looks up answers null.
    return record != nullptr && qelwin::LookUpWindow(record->parent) != nullptr ? record->parent : nullptr;
}

int GetDlgCtrlID(HWND window)
{
    std::shared_ptr<qelwin::WindowRecord> record = Window(window);
    // Only child windows answer their ID; a top-level window answers 0.
    if (record == nullptr || !record->child)
        return 0;
    std::lock_guard<std::mutex> hold(record->lock);
    return static_cast<int>(record->id);
}

int GetClassNameA(HWND window, LPSTR name, int maxCount)
{
    std::shared_ptr<qelwin::WindowRecord> record = Window(window);
    if (record == nullptr || name == nullptr || maxCount <= 0)
        return 0;
    // Truncates like WM_GETTEXT and returns the number of characters copied.
    size_t count = std::min(record->className.size(), static_cast<size_t>(maxCount) - 1);
    memcpy(name, record->className.data(), count);
    name[count] = '\0';
    return static_cast<int>(count);
}

HWND GetWindow(HWND window, UINT command)
{
    std::shared_ptr<qelwin::WindowRecord> record = Window(window);
    if (record == nullptr)
        return nullptr;
    // Children and siblings follow the order of ChildWindows. Only child windows have siblings
    // here, and any other command answers null.
    if (command == GW_CHILD) {
        std::vector<HWND> children = qelwin::ChildWindows(window);
        return children.empty() ? nullptr : children.front();
    }
    if ((command != GW_HWNDNEXT && command != GW_HWNDPREV) || !record->child)
        return nullptr;
    std::vector<HWND> siblings = qelwin::ChildWindows(record->parent);
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i] != window)
            continue;
        if (command == GW_HWNDNEXT)
            return i + 1 < siblings.size() ? siblings[i + 1] : nullptr;
        return i > 0 ? siblings[i - 1] : nullptr;
    }
    return nullptr;
}

LONG GetWindowLongA(HWND window, int index)
{
    return static_cast<LONG>(GetValue(window, index, false));
}

// The narrow value is sign-extended into LONG_PTR, and the previous value is cut back to LONG.
LONG SetWindowLongA(HWND window, int index, LONG value)
{
    return static_cast<LONG>(SetValue(window, index, value, false));
}

LONG_PTR GetWindowLongPtrA(HWND window, int index)
{
    return GetValue(window, index, true);
}

LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value)
{
    return SetValue(window, index, value, true);
}

LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // A null procedure answers 0 without calling anything.
    return procedure != nullptr ? procedure(window, message, wParam, lParam) : 0;
}
