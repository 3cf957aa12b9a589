#include "syscolorchange.h"

#include "processthreads.h"
#include "windowcreate.h"
#include "windowmessages.h"
#include "windowstate.h"
#include "windowtable.h"

namespace {

void TellColorsChanged(HWND window)
{
    SendMessageA(window, WM_SYSCOLORCHANGE, 0, 0);
    for (HWND child : qelwin::ChildWindows(window))
        TellColorsChanged(child);
}

} // namespace

BOOL SetSysColors(int count, const INT *indexes, const COLORREF *values)
{
    if (!qelwin::StoreSysColors(count, indexes, values))
        return FALSE;
    // Oldest first, so that an owner hears before the windows it owns; a child is reached
    // through its parent.
    std::vector<HWND> windows = qelwin::WindowsOfThread(GetCurrentThreadId());
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        if ((GetWindowLongA(*window, GWL_STYLE) & WS_CHILD) == 0)
            TellColorsChanged(*window);
    }
    return TRUE;
}
