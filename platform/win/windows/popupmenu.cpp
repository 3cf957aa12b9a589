/*
 * Keeps popup menus in one process-wide table, keyed by handles it makes up, each holding its
 * items in the order they were appended. TrackPopupMenu copies a menu's items and the installed
 * handler out under the lock, checks that the owner belongs to the calling thread, and asks the
 * handler. It keeps the answer only if it names an item that can be chosen, then either returns it
 * or posts it to the owner as WM_COMMAND.
 */
#include "popupmenu.h"

#include "dialogs.h"
#include "lasterror.h"
#include "processthreads.h"
#include "windowinfo.h"
#include "windowmessages.h"
#include "winerror.h"

#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct MenuItem {
    UINT flags;
    UINT_PTR id;
    std::string text;
};

// Menus may be made on one thread and offered on another; the table is guarded, and a
// menu is copied out before its handler runs, so the handler may destroy it.
struct MenuTable {
    std::mutex lock;
    std::unordered_map<HMENU, std::vector<MenuItem>> menus;
    ULONG_PTR lastHandle = 0;
    QELMENUHANDLER handler = nullptr;
    LPVOID context = nullptr;
};

MenuTable &Menus()
{
    // The table is allocated once and never deleted, so it stays usable from any thread at any
    // time.
    static auto *table = new MenuTable();
    return *table;
}

const ULONG_PTR kHandleBase = 0x4D000000; // apart from the numbers of other handles

} // namespace

HMENU CreatePopupMenu()
{
    MenuTable &table = Menus();
    std::lock_guard<std::mutex> guard(table.lock);
    // Handles count up from kHandleBase + 1 and are never reused after DestroyMenu, so at most
    // 0xFFFFFF menus can be made in the life of the process; the last is kHandleBase + 0xFFFFFF.
    if (table.lastHandle == 0xFFFFFF) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    HMENU menu = reinterpret_cast<HMENU>(kHandleBase + ++table.lastHandle);
    table.menus.emplace(menu, std::vector<MenuItem>());
    return menu;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text)
{
    MenuTable &table = Menus();
    std::lock_guard<std::mutex> guard(table.lock);
    auto found = table.menus.find(menu);
    if (found == table.menus.end()) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    bool separator = (flags & MF_SEPARATOR) != 0;
    if ((flags & MF_POPUP) != 0 || (!separator && text == nullptr)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Whatever other marks come with MF_SEPARATOR are dropped, and the separator is stored with id
    // 0 and an empty text, so the handler sees it as "".
    found->second.push_back(separator ? MenuItem{MF_SEPARATOR, 0, std::string()} : MenuItem{flags, id, text});
    return TRUE;
}

BOOL DestroyMenu(HMENU menu)
{
    MenuTable &table = Menus();
    std::lock_guard<std::mutex> guard(table.lock);
    if (table.menus.erase(menu) == 0) {
        SetLastError(ERROR_INVALID_MENU_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT *)
{
    MenuTable &table = Menus();
    std::vector<MenuItem> items;
    QELMENUHANDLER handler = nullptr;
    LPVOID context = nullptr;
    {
        std::lock_guard<std::mutex> guard(table.lock);
        auto found = table.menus.find(menu);
        if (found == table.menus.end()) {
            SetLastError(ERROR_INVALID_MENU_HANDLE);
            return FALSE;
        }
        // Only the copy is used after the lock is released, so the handler may call these menu
        // functions itself without deadlocking on the table.
        items = found->second;
        handler = table.handler;
        context = table.context;
    }
    // The menu is checked first, so a bad menu reports ERROR_INVALID_MENU_HANDLE even when the
    // owner is bad too.
    if (!IsWindow(owner) || GetWindowThreadProcessId(owner, nullptr) != GetCurrentThreadId()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    UINT_PTR chosen = 0;
    if (handler != nullptr) {
        std::vector<QELMENUITEM> offered;
        for (const MenuItem &item : items)
            offered.push_back(QELMENUITEM{item.flags, item.id, item.text.c_str()});
        chosen = handler(offered.data(), static_cast<int>(offered.size()), x, y, context);
    }
    bool choosable = false;
    // With items {5 grayed, 7} an answer of 5 becomes 0 and an answer of 7 is kept; if an id
    // appears more than once, one choosable item with it is enough.
    for (const MenuItem &item : items)
        if (chosen != 0 && item.id == chosen && (item.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)) == 0)
            choosable = true;
    if (!choosable)
        chosen = 0;
    if ((flags & TPM_RETURNCMD) != 0)
        return static_cast<BOOL>(chosen);
    // Only the low 16 bits of the id go into wParam; for example, id 0x10005 posts 5. TRUE is
    // returned whatever the post gives.
    if (chosen != 0)
        PostMessageA(owner, WM_COMMAND, static_cast<WPARAM>(chosen & 0xFFFF), 0);
    return TRUE;
}

QELMENUHANDLER QelSetMenuHandler(QELMENUHANDLER handler, LPVOID context)
{
    MenuTable &table = Menus();
    std::lock_guard<std::mutex> guard(table.lock);
    // The previous handler is returned so that a caller can put it back later.
    QELMENUHANDLER old = table.handler;
    table.handler = handler;
    table.context = context;
    return old;
}
