/*
 * Implements unnamed Win32 event objects on the layer's waitable kernel objects. CreateEventA
 * stores an Event in the handle table, SetEvent and ResetEvent look it up by type and change its
 * flag under lock_, and waits go through TryAcquire, which consumes the signal of an auto-reset
 * event.
 */
#include "events.h"

#include "kernelobject.h"
#include "lasterror.h"
#include "winerror.h"

namespace {

class Event : public qelwin::WaitableObject {
public:
    Event(bool manualReset, bool signalled) : manualReset_(manualReset), signalled_(signalled) {}

    void Set()
    {
        std::lock_guard<std::mutex> hold(lock_);
        signalled_ = true;
        // Every waiter looks; for an auto-reset event the first to look takes the signal
        // and the others wait on.
        changed_.notify_all();
    }

    void Reset()
    {
        std::lock_guard<std::mutex> hold(lock_);
        signalled_ = false;
    }

private:
    // Takes no lock itself, unlike Set and Reset; for an auto-reset event a successful acquire
    // clears the flag, so the next acquire fails until another Set.
    bool TryAcquire() override
    {
        if (!signalled_)
            return false;
        if (!manualReset_)
            signalled_ = false;
        return true;
    }

    const bool manualReset_;
    bool signalled_;
};

} // namespace

HANDLE CreateEventA(LPSECURITY_ATTRIBUTES, BOOL manualReset, BOOL initialState, LPCSTR name)
{
    // The name is checked first, so a refused call creates no object.
    if (name != nullptr) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    HANDLE handle = qelwin::InsertHandle(std::make_shared<Event>(manualReset != FALSE, initialState != FALSE));
    // The error is cleared on success, so GetLastError shows nothing left over from an earlier
    // call.
    SetLastError(ERROR_SUCCESS);
    return handle;
}

BOOL SetEvent(HANDLE event)
{
    std::shared_ptr<Event> object = qelwin::FindHandle<Event>(event);
    // FALSE when FindHandle finds no Event under the handle; this function sets no error itself.
    if (object == nullptr)
        return FALSE;
    object->Set();
    return TRUE;
}

BOOL ResetEvent(HANDLE event)
{
    std::shared_ptr<Event> object = qelwin::FindHandle<Event>(event);
    if (object == nullptr)
        return FALSE;
    object->Reset();
    return TRUE;
}
