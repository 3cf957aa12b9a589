/*
 * Keeps each thread's focus and active window in one table, guarded by a mutex and keyed by thread
 * identifier. SetFocus and SetActiveWindow write the calling thread's entry. ActivateWindow and
 * WindowGone let the code that shows, hides and destroys windows update the entry of the window's
 * own thread. The getters read through Live, so a handle of a destroyed window reads as NULL, and
 * SetFocus sends WM_KILLFOCUS and WM_SETFOCUS only after releasing the lock.
 */
#include "windowfocus.h"

#include "lasterror.h"
#include "processthreads.h"
#include "threadinput.h"
#include "windowmessages.h"
#include "winerror.h"

#include <mutex>
#include <unordered_map>

namespace {

struct ThreadInput {
    HWND focus = nullptr;
    HWND active = nullptr;
};

// Kept per thread identifier rather than in thread-local storage, since showing or
// hiding a window of another thread changes that thread's activation. A handle left by
// a window that is gone is refused when read, so an entry needs no cleaning up.
struct InputTable {
    std::mutex lock;
    std::unordered_map<DWORD, ThreadInput> threads;
};

InputTable &Inputs()
{
    // Allocated and never deleted, so the table stays usable by code that runs during static
    // destruction.
    static InputTable *table = new InputTable;
    return *table;
}

// Handles kept in the table are filtered here, when read, rather than removed when their window
// goes.
HWND Live(HWND window)
{
    return window != nullptr && qelwin::LookUpWindow(window) != nullptr ? window : nullptr;
}

// Whether `inner` is `outer` or lies inside it.
bool IsWithin(HWND inner, HWND outer)
{
    // Walks up through parents only while the window is a child, since a top-level window's parent
    // is its owner, which does not contain it. With the focus on a child C of top-level T,
    // destroying T clears the focus, but destroying T's owner does not.
    while (inner != nullptr) {
        if (inner == outer)
            return true;
        std::shared_ptr<qelwin::WindowRecord> record = qelwin::LookUpWindow(inner);
        if (record == nullptr || !record->child)
            return false;
        inner = record->parent;
    }
    return false;
}

// The live window of the calling thread, or null with the error set.
std::shared_ptr<qelwin::WindowRecord> OwnWindow(HWND window)
{
    std::shared_ptr<qelwin::WindowRecord> record = qelwin::LookUpWindow(window);
    // A record without a queue, the desktop, is refused as if it were no window.
    if (record == nullptr || record->queue == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    if (record->threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return record;
}

} // namespace

HWND qelwin::TopLevelAncestor(HWND window)
{
    // Climbs from child to parent until it reaches a window that is not a child; it answers NULL
    // when a link in the chain is gone.
    for (;;) {
        std::shared_ptr<WindowRecord> record = LookUpWindow(window);
        if (record == nullptr)
            return nullptr;
        if (!record->child)
            return window;
        window = record->parent;
    }
}

void qelwin::ActivateWindow(const WindowRecord &window)
{
    // Child windows and the desktop are never made active.
    if (window.child || window.queue == nullptr)
        return;
    InputTable &table = Inputs();
    std::lock_guard<std::mutex> hold(table.lock);
    table.threads[window.threadId].active = window.handle;
}

void qelwin::WindowGone(const WindowRecord &window)
{
    HWND owner = nullptr;
    // The owner is chosen before taking the table lock: it must be live, top-level, not the
    // desktop and not itself being destroyed. When a parent is destroyed, its owned windows go
    // while it is marked destroying, so their activation falls to none instead of to it.
    if (!window.child && window.parent != nullptr) {
        std::shared_ptr<WindowRecord> record = LookUpWindow(window.parent);
        if (record != nullptr && !record->destroying && !record->child && record->queue != nullptr)
            owner = window.parent;
    }
    InputTable &table = Inputs();
    std::lock_guard<std::mutex> hold(table.lock);
    auto found = table.threads.find(window.threadId);
    // A thread with no entry never had focus or activation set, so there is nothing to clear.
    if (found == table.threads.end())
        return;
    ThreadInput &input = found->second;
    if (IsWithin(input.focus, window.handle))
        input.focus = nullptr;
    if (input.active == window.handle)
        input.active = owner;
}

HWND SetFocus(HWND window)
{
    if (window != nullptr && OwnWindow(window) == nullptr)
        return nullptr;
    const DWORD thread = GetCurrentThreadId();
    HWND previous;
    {
        InputTable &table = Inputs();
        std::lock_guard<std::mutex> hold(table.lock);
        ThreadInput &input = table.threads[thread];
        // Compared after Live, so a focus left on a destroyed window counts as none and is not
        // sent WM_KILLFOCUS.
        previous = Live(input.focus);
        if (previous == window)
            return previous;
        input.focus = window;
        // Focusing a window activates its top-level ancestor in the same locked step.
        if (window != nullptr)
            input.active = qelwin::TopLevelAncestor(window);
    }
    // The messages go out after the lock is released, because a procedure that calls SetFocus or
    // GetFocus while handling them would otherwise lock the non-recursive mutex again.
    if (previous != nullptr)
        SendMessageA(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    if (window != nullptr)
        SendMessageA(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

HWND GetFocus()
{
    InputTable &table = Inputs();
    std::lock_guard<std::mutex> hold(table.lock);
    auto found = table.threads.find(GetCurrentThreadId());
    return found != table.threads.end() ? Live(found->second.focus) : nullptr;
}

HWND SetActiveWindow(HWND window)
{
    if (window != nullptr) {
        std::shared_ptr<qelwin::WindowRecord> record = OwnWindow(window);
        if (record == nullptr)
            return nullptr;
        // A child window breaks the top-level rule and is refused with the same error as a dead
        // handle.
        if (record->child) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
    }
    InputTable &table = Inputs();
    std::lock_guard<std::mutex> hold(table.lock);
    ThreadInput &input = table.threads[GetCurrentThreadId()];
    HWND previous = Live(input.active);
    // Only the table changes: unlike SetFocus, no message is sent and the focus is left as it is.
    input.active = window;
    return previous;
}

HWND GetActiveWindow()
{
    InputTable &table = Inputs();
    std::lock_guard<std::mutex> hold(table.lock);
    auto found = table.threads.find(GetCurrentThreadId());
    return found != table.threads.end() ? Live(found->second.active) : nullptr;
}
