/*
 * Keeps window rectangles in the window records and answers geometry queries against them, with no
 * display behind. Screen positions come from ScreenOrigin, which adds up each ancestor's offset
 * and frame while walking from a child to its top-level window. Client sizes come from the kept
 * rectangle less the frame from FrameOf. SetWindowPos changes the rectangle under the record's
 * lock, then shows or hides the window, resizes the surface, invalidates what grew and sends
 * WM_SIZE. FrameOf takes the record's lock, so callers compute frames outside their own hold of
 * it.
 */
#include "windowgeometry.h"

#include "lasterror.h"
#include "windowclass.h"
#include "windowpaint.h"
#include "windowmessages.h"
#include "windowstate.h"
#include "windowtable.h"
#include "winerror.h"

#include <algorithm>

namespace {

const LONG kScreenWidth = 1024;
const LONG kScreenHeight = 768;

// The window's top-left corner on the screen, or its client area's; false when it or a
// parent is gone.
bool ScreenOrigin(HWND window, POINT *origin, bool client = false)
{
    *origin = POINT{0, 0};
    // A child at 10, 20 in a top-level window at 100, 50 with a frame of 1 gives 10 + 100 + 1 and
    // 20 + 50 + 1, that is 111, 71; when client is set from the start, the child's own frame is
    // added too.
    for (;;) {
        std::shared_ptr<qelwin::WindowRecord> record = qelwin::LookUpWindow(window);
        if (record == nullptr)
            return false;
        if (record->queue == nullptr)
            return true; // the desktop
        // Computed before the lock below, since FrameOf locks the same std::mutex, which one
        // thread may not lock twice.
        LONG frame = client ? qelwin::FrameOf(*record) : 0;
        std::lock_guard<std::mutex> hold(record->lock);
        origin->x += record->rect.left + frame;
        origin->y += record->rect.top + frame;
        if (!record->child)
            return true;
        window = record->parent;
        client = true; // a child lies in its parent's client area
    }
}

// The rectangle as kept, or false with the error set.
bool KeptRect(HWND window, RECT *rect)
{
    std::shared_ptr<qelwin::WindowRecord> record = qelwin::LookUpWindow(window);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    // The desktop, which has no queue, is the whole fixed screen.
    if (record->queue == nullptr) {
        *rect = RECT{0, 0, kScreenWidth, kScreenHeight};
        return true;
    }
    std::lock_guard<std::mutex> hold(record->lock);
    *rect = record->rect;
    return true;
}

} // namespace

BOOL GetWindowRect(HWND window, LPRECT rect)
{
    if (rect == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RECT kept;
    POINT origin;
    // Only the size comes from the kept rectangle; the position is replaced by the screen origin,
    // so a child's rectangle is answered in screen coordinates.
    if (!KeptRect(window, &kept) || !ScreenOrigin(window, &origin))
        return FALSE;
    *rect = RECT{origin.x, origin.y, origin.x + kept.right - kept.left, origin.y + kept.bottom - kept.top};
    return TRUE;
}

BOOL GetClientRect(HWND window, LPRECT rect)
{
    if (rect == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    RECT kept;
    if (!KeptRect(window, &kept))
        return FALSE;
    std::shared_ptr<qelwin::WindowRecord> record = qelwin::LookUpWindow(window);
    // A frame of 1 takes a pixel from each side: a 100 by 50 window with WS_BORDER has a 98 by 48
    // client area, and the size never drops below 0.
    LONG frame = record != nullptr && record->queue != nullptr ? 2 * qelwin::FrameOf(*record) : 0;
    *rect = RECT{0, 0, std::max<LONG>(kept.right - kept.left - frame, 0), std::max<LONG>(kept.bottom - kept.top - frame, 0)};
    return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL)
{
    // `repaint` is not used, and the Z order and activation are always left alone.
    return SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags)
{
    std::shared_ptr<qelwin::WindowRecord> record = qelwin::LookUpWindow(window);
    if (record == nullptr || record->queue == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // The Z order is changed before anything else, so a bad `insertAfter` fails with the rectangle
    // untouched. Only child windows reorder, and a window placed after itself stays where it is.
    if ((flags & SWP_NOZORDER) == 0 && record->child && insertAfter != window &&
        !qelwin::PlaceChildAfter(window, insertAfter == HWND_TOP ? nullptr : insertAfter)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool resized = false;
    LONG newWidth, newHeight, oldWidth, oldHeight;
    {
        std::lock_guard<std::mutex> hold(record->lock);
        RECT &rect = record->rect;
        oldWidth = newWidth = rect.right - rect.left;
        oldHeight = newHeight = rect.bottom - rect.top;
        if ((flags & SWP_NOMOVE) == 0) {
            // A move keeps the old size; a size change below then measures from the new left and
            // top.
            rect = RECT{x, y, x + newWidth, y + newHeight};
        }
        if ((flags & SWP_NOSIZE) == 0) {
            LONG wanted = width > 0 ? width : 0, wantedHeight = height > 0 ? height : 0;
            // Only a real change of size counts, so a move alone sends no WM_SIZE and invalidates
            // nothing.
            resized = wanted != newWidth || wantedHeight != newHeight;
            newWidth = wanted;
            newHeight = wantedHeight;
            rect.right = rect.left + newWidth;
            rect.bottom = rect.top + newHeight;
        }
    }
    if ((flags & SWP_SHOWWINDOW) != 0)
        ShowWindow(window, (flags & SWP_NOACTIVATE) != 0 ? SW_SHOWNA : SW_SHOW);
    if ((flags & SWP_HIDEWINDOW) != 0)
        ShowWindow(window, SW_HIDE);
    if (resized) {
        record->surface->Resize(newWidth, newHeight);
        RECT client;
        GetClientRect(window, &client);
        // With CS_HREDRAW or CS_VREDRAW, any change along that axis, shrinking included,
        // invalidates the whole client area.
        bool all = ((record->classStyle & CS_HREDRAW) != 0 && newWidth != oldWidth) ||
                   ((record->classStyle & CS_VREDRAW) != 0 && newHeight != oldHeight);
        // With one update rectangle, what is new is the bounding box of the strips that
        // grew; the frame moves with the size, so its old place is new too.
        LONG frame = qelwin::FrameOf(*record);
        // With frame 0, going from 100 by 50 to 120 by 50 gives 100, 50, 120, 50, and the width
        // rule below sets top to 0, leaving the right strip 100, 0, 120, 50. Growing both ways to
        // 120 by 60 opens it to the whole client area, and a window that only shrinks invalidates
        // nothing.
        RECT fresh{std::min(oldWidth, newWidth) - 2 * frame, std::min(oldHeight, newHeight) - 2 * frame, client.right,
                   client.bottom};
        if (newWidth > oldWidth && newHeight <= oldHeight)
            fresh.top = 0;
        if (newHeight > oldHeight && newWidth <= oldWidth)
            fresh.left = 0;
        if (newWidth > oldWidth && newHeight > oldHeight)
            fresh.left = fresh.top = 0;
        if (all)
            InvalidateRect(window, nullptr, TRUE);
        else if (newWidth > oldWidth || newHeight > oldHeight)
            InvalidateRect(window, &fresh, TRUE);
        // lParam holds the new client width and height, with the frame already taken off.
        SendMessageA(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    }
    return TRUE;
}

BOOL ClientToScreen(HWND window, LPPOINT point)
{
    POINT origin;
    // client is set, so the window's own frame counts and 0, 0 maps to the top-left of the client
    // area, not of the frame.
    if (point == nullptr || !ScreenOrigin(window, &origin, true)) {
        SetLastError(point == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    point->x += origin.x;
    point->y += origin.y;
    return TRUE;
}

BOOL ScreenToClient(HWND window, LPPOINT point)
{
    POINT origin;
    // The inverse of ClientToScreen: the same origin is subtracted.
    if (point == nullptr || !ScreenOrigin(window, &origin, true)) {
        SetLastError(point == nullptr ? ERROR_INVALID_PARAMETER : ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    point->x -= origin.x;
    point->y -= origin.y;
    return TRUE;
}

BOOL MapDialogRect(HWND dialog, LPRECT rect)
{
    if (qelwin::LookUpWindow(dialog) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (rect == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Each unit is two pixels: 1, 2, 3, 4 becomes 2, 4, 6, 8.
    rect->left *= 2;
    rect->top *= 2;
    rect->right *= 2;
    rect->bottom *= 2;
    return TRUE;
}

LONG qelwin::FrameOf(const WindowRecord &window)
{
    std::lock_guard<std::mutex> hold(window.lock);
    // Only WS_BORDER without WS_DLGFRAME gives a frame; both bits together give none.
    return (window.style & WS_BORDER) != 0 && (window.style & WS_DLGFRAME) == 0 ? 1 : 0;
}
