/*
 * Creates windows of registered classes on the calling thread and tears them down. CreateWindowExA
 * checks the class and parent, fills a WindowRecord, inserts it into the window table, runs the
 * thread's creation hook, then sends WM_NCCREATE and WM_CREATE. DestroyWindow marks the record as
 * destroying and moves focus and activation away. It then sends WM_DESTROY, destroys the dependent
 * windows and sends WM_NCDESTROY. Last, a Removal drops the handle from the table and queue and
 * calls the gone hooks.
 */
#include "windowcreate.h"

#include "creationhook.h"

#include "lasterror.h"
#include "messagequeue.h"
#include "processthreads.h"
#include "systemclasses.h"
#include "threadinput.h"
#include "windowclass.h"
#include "windowgonehooks.h"
#include "windowmessages.h"
#include "windowpaint.h"
#include "windowstate.h"
#include "windowtable.h"
#include "winerror.h"

#include <utility>

namespace {

// Records the error for GetLastError and gives the NULL that every failed creation returns.
HWND Fail(DWORD error)
{
    SetLastError(error);
    return nullptr;
}

// Takes a window out of the table and out of its queue when its destruction ends, also
// when a procedure throws on the way.
struct Removal {
    HWND window;
    std::shared_ptr<qelwin::MessageQueue> queue;

    ~Removal()
    {
        qelwin::RemoveWindow(window);
        queue->ForgetWindow(window);
        qelwin::TellWindowGone(window);
    }
};

// Kept per thread, so a hook set on one thread sees only the windows that thread creates;
// QelSetCreationHook answers the hook it replaced.
thread_local QEL_CREATION_HOOK t_creationHook = nullptr;

} // namespace

QEL_CREATION_HOOK QelSetCreationHook(QEL_CREATION_HOOK hook)
{
    return std::exchange(t_creationHook, hook);
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR name, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter)
{
    qelwin::WindowClassEntry windowClass;
    if (!qelwin::FindWindowClass(className, &windowClass))
        return Fail(ERROR_CANNOT_FIND_WND_CLASS);
    if ((style & WS_CHILD) != 0 && parent == nullptr)
        return Fail(ERROR_TLW_WITH_WSCHILD);
    if (parent != nullptr) {
        std::shared_ptr<qelwin::WindowRecord> parentRecord = qelwin::LookUpWindow(parent);
        if (parentRecord == nullptr)
            return Fail(ERROR_INVALID_WINDOW_HANDLE);
        if (parentRecord->queue == nullptr || parentRecord->threadId != GetCurrentThreadId())
            return Fail(ERROR_ACCESS_DENIED);
    }

    // Only x is tested: with CW_USEDEFAULT there, the y passed in is ignored and the window goes
    // to 0, 0.
    if (x == CW_USEDEFAULT)
        x = y = 0;
    auto record = std::make_shared<qelwin::WindowRecord>();
    record->procedure = windowClass.procedure;
    record->classStyle = windowClass.style;
    record->background = windowClass.background;
    record->queue = qelwin::CurrentQueue();
    record->threadId = GetCurrentThreadId();
    record->text = name != nullptr ? name : "";
    record->style = style;
    record->exStyle = exStyle;
    record->parent = parent;
    record->child = (style & WS_CHILD) != 0;
    record->className = className;
    // A child's menu argument is its identifier.
    record->id = record->child ? reinterpret_cast<LONG_PTR>(menu) : 0;
    // A negative size is clamped to 0: x 10 with width -5 gives left 10 and right 10.
    record->rect = RECT{x, y, x + (width > 0 ? width : 0), y + (height > 0 ? height : 0)};
    // Extra bytes become whole LONG_PTR slots, rounded down: 20 bytes with an 8-byte LONG_PTR give
    // 2 slots.
    record->extra.assign(static_cast<size_t>(windowClass.extraBytes) / sizeof(LONG_PTR), 0);
    record->surface->Resize(record->rect.right - record->rect.left, record->rect.bottom - record->rect.top);
    HWND window = qelwin::InsertWindow(record);
    if (window == nullptr)
        return Fail(ERROR_NOT_ENOUGH_MEMORY);
    // Runs after insertion, so the hook gets a live handle before the procedure sees any message.
    if (t_creationHook != nullptr)
        t_creationHook(window);

    // cx and cy carry the width and height as passed, before the clamping applied to the
    // rectangle, while x and y are the values after CW_USEDEFAULT.
    CREATESTRUCTA create{parameter, instance, menu,  parent, height,   width,
                         y,         x,        static_cast<LONG>(style), name, className, exStyle};
    LPARAM createParam = reinterpret_cast<LPARAM>(&create);
    // A refusal sends only WM_NCDESTROY, never WM_DESTROY; the Removal is declared first so the
    // handle is still in the table while that message runs, and it is removed when the block ends.
    if (!qelwin::CallWindowProcedure(*record, WM_NCCREATE, 0, createParam)) {
        Removal removal{window, record->queue};
        qelwin::CallWindowProcedure(*record, WM_NCDESTROY, 0, 0);
        return nullptr;
    }
    // A refusal here takes the full DestroyWindow path, so the procedure also sees WM_DESTROY, and
    // any dependents made meanwhile are destroyed.
    if (qelwin::CallWindowProcedure(*record, WM_CREATE, 0, createParam) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    if ((style & WS_VISIBLE) != 0)
        InvalidateRect(window, nullptr, TRUE);
    return window;
}

BOOL DestroyWindow(HWND window)
{
    std::shared_ptr<qelwin::WindowRecord> record = qelwin::LookUpWindow(window);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (record->queue == nullptr || record->threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // The flag is set before any message, so a procedure or dependent that calls DestroyWindow
    // again on this window gets TRUE without a second round of messages.
    if (record->destroying)
        return TRUE;
    record->destroying = true;

    // Its destructor runs at return, after WM_NCDESTROY, so the handle stays valid for every
    // message of the destruction.
    Removal removal{window, record->queue};
    // Hidden first, as Windows does, so that its owner takes the activation.
    qelwin::WindowGone(*record);
    qelwin::CallWindowProcedure(*record, WM_DESTROY, 0, 0);
    // Each dependent goes through its own complete destruction, WM_NCDESTROY included, before this
    // window's WM_NCDESTROY.
    for (HWND dependent : qelwin::DependentWindows(window))
        DestroyWindow(dependent);
    qelwin::CallWindowProcedure(*record, WM_NCDESTROY, 0, 0);
    return TRUE;
}
