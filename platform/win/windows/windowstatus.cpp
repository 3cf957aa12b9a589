/*
 * Fills WINDOWINFO from a window's record and keeps the foreground window as one atomic handle
 * shared by all threads. The handle is checked against the table on every read, so a destroyed
 * window reads as none.
 */
#include "windowstatus.h"

#include "lasterror.h"
#include "threadinput.h"
#include "windowcreate.h"
#include "windowgeometry.h"
#include "windowtable.h"
#include "winerror.h"

#include <atomic>
#include <cstring>

namespace {

std::atomic<HWND> foreground{nullptr};

} // namespace

BOOL GetWindowInfo(HWND window, PWINDOWINFO info)
{
    std::shared_ptr<qelwin::WindowRecord> record = qelwin::LookUpWindow(window);
    // The handle is checked first, so a stale handle with a NULL `info` reports
    // ERROR_INVALID_WINDOW_HANDLE.
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (info == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    memset(info, 0, sizeof *info);
    info->cbSize = sizeof *info;
    GetWindowRect(window, &info->rcWindow);
    // The frame comes off each side: window 0,0,100,50 with frame 1 gives client 1,1,99,49.
    LONG frame = qelwin::FrameOf(*record);
    info->rcClient = RECT{info->rcWindow.left + frame, info->rcWindow.top + frame, info->rcWindow.right - frame,
                          info->rcWindow.bottom - frame};
    info->cxWindowBorders = info->cyWindowBorders = static_cast<UINT>(frame);
    {
        std::lock_guard<std::mutex> hold(record->lock);
        info->dwStyle = record->style;
        info->dwExStyle = record->exStyle;
    }
    info->dwWindowStatus = window == GetForegroundWindow() ? WS_ACTIVECAPTION : 0;
    info->wCreatorVersion = 0x0400;
    return TRUE;
}

BOOL SetForegroundWindow(HWND window)
{
    std::shared_ptr<qelwin::WindowRecord> record = qelwin::LookUpWindow(window);
    // The desktop has no queue, so this refuses it.
    if (record == nullptr || record->queue == nullptr || record->child)
        return FALSE;
    foreground = window;
    qelwin::ActivateWindow(*record);
    return TRUE;
}

HWND GetForegroundWindow()
{
    HWND window = foreground;
    return qelwin::LookUpWindow(window) != nullptr ? window : nullptr;
}
