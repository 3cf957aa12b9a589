/*
 * Entry points of the message calls. Each one finds the target's record in the window table and
 * hands the work to a per-thread message queue. Posting only enqueues. Sending calls the window
 * procedure directly on the owning thread. For any other thread, it enqueues a SentMessage that
 * carries the sender's own queue and then waits on that queue for the reply. GetMessageA and
 * PeekMessageA check their filter window, then take from the calling thread's queue.
 * DispatchMessageA runs what they took, and it checks a WM_TIMER procedure against the thread's
 * live timers before calling it.
 */
#include "windowmessages.h"

#include "lasterror.h"
#include "messagequeue.h"
#include "processthreads.h"
#include "tickcount.h"
#include "windowtable.h"
#include "winerror.h"

namespace {

// The (HWND)-1 filter value. It is compared by value and never looked up as a window.
const HWND kThreadMessagesOnly = reinterpret_cast<HWND>(static_cast<LONG_PTR>(-1));

// Whether the filter of GetMessageA or PeekMessageA is one the calling thread can use.
bool IsUsableFilter(HWND window)
{
    // Null and the thread-only value need no lookup. Any other handle must be a live window whose
    // queue belongs to the calling thread, so a record without a queue is refused as well.
    if (window == nullptr || window == kThreadMessagesOnly)
        return true;
    std::shared_ptr<qelwin::WindowRecord> record = qelwin::LookUpWindow(window);
    if (record == nullptr || record->queue == nullptr || record->threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return false;
    }
    return true;
}

} // namespace

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG posted{window, message, wParam, lParam, 0, {0, 0}};
    // A null window posts a thread message to the calling thread's own queue. A false answer from
    // Post becomes FALSE.
    if (window == nullptr)
        return qelwin::CurrentQueue()->Post(posted) ? TRUE : FALSE;
    std::shared_ptr<qelwin::WindowRecord> record = qelwin::LookUpWindow(window);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A record without a queue, such as the desktop's, takes no posted messages.
    if (record->queue == nullptr) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return record->queue->Post(posted) ? TRUE : FALSE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    std::shared_ptr<qelwin::WindowRecord> record = qelwin::LookUpWindow(window);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    if (record->queue == nullptr)
        return 0; // the desktop handles nothing
    // Same thread: no queue is involved, and the procedure's answer comes back at once.
    if (record->threadId == GetCurrentThreadId())
        return qelwin::CallWindowProcedure(*record, message, wParam, lParam);

    // The sender's queue travels with the message, so the receiving thread knows where to deliver
    // the answer. WaitForReply then waits on that same queue.
    std::shared_ptr<qelwin::MessageQueue> own = qelwin::CurrentQueue();
    auto sent = std::make_shared<qelwin::SentMessage>();
    sent->window = window;
    sent->message = message;
    sent->wParam = wParam;
    sent->lParam = lParam;
    sent->sender = own;
    // When the target queue refuses the message, the failure is reported as a handle that is not a
    // window.
    if (!record->queue->Send(sent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return own->WaitForReply(sent);
}

BOOL GetMessageA(LPMSG message, HWND window, UINT first, UINT last)
{
    if (message == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        // Answers -1 and not FALSE, because FALSE means WM_QUIT here. A loop on `GetMessageA(...)
        // > 0` ends on either answer.
        return -1;
    }
    if (!IsUsableFilter(window))
        return -1;
    // Both remove and wait are true. Only a Quit answer maps to FALSE; any other answer means a
    // message was taken.
    qelwin::MessageQueue::Found found = qelwin::CurrentQueue()->Retrieve(message, window, first, last, true, true);
    return found == qelwin::MessageQueue::Found::Quit ? FALSE : TRUE;
}

BOOL PeekMessageA(LPMSG message, HWND window, UINT first, UINT last, UINT removeFlags)
{
    // Any bit besides PM_REMOVE and PM_NOYIELD is refused before anything else is checked. For
    // example, 0x100 fails with ERROR_INVALID_FLAGS.
    if ((removeFlags & ~static_cast<UINT>(PM_REMOVE | PM_NOYIELD)) != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return FALSE;
    }
    if (message == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!IsUsableFilter(window))
        return FALSE;
    bool remove = (removeFlags & PM_REMOVE) != 0;
    // The last argument is false, so a peek never waits. Only Nothing means that no message was
    // there.
    qelwin::MessageQueue::Found found = qelwin::CurrentQueue()->Retrieve(message, window, first, last, remove, false);
    return found != qelwin::MessageQueue::Found::Nothing ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG *)
{
    return FALSE;
}

LRESULT DispatchMessageA(const MSG *message)
{
    if (message == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // A WM_TIMER with a nonzero lParam names a timer procedure. The procedure is called only when
    // this thread's queue holds a live timer with that window, id and procedure, so a forged
    // lParam calls nothing and answers 0.
    if (message->message == WM_TIMER && message->lParam != 0) {
        auto procedure = reinterpret_cast<TIMERPROC>(message->lParam);
        if (!qelwin::CurrentQueue()->HasTimer(message->hwnd, message->wParam, procedure))
            return 0;
        // The procedure gets the current tick count as its time, not the time field of the
        // message.
        procedure(message->hwnd, WM_TIMER, message->wParam, GetTickCount());
        return 0;
    }
    // A thread message has no window procedure to call.
    if (message->hwnd == nullptr)
        return 0;
    std::shared_ptr<qelwin::WindowRecord> record = qelwin::LookUpWindow(message->hwnd);
    if (record == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // A record without a queue, or a window of another thread, cannot be dispatched from this
    // thread.
    if (record->queue == nullptr || record->threadId != GetCurrentThreadId()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    return qelwin::CallWindowProcedure(*record, message->message, message->wParam, message->lParam);
}

void PostQuitMessage(int exitCode)
{
    qelwin::CurrentQueue()->PostQuit(exitCode);
}
