/*
 * Looks up the handle as a waitable object and maps its Wait result onto WAIT_ codes.
 */
#include "waits.h"

#include "kernelobject.h"

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    std::shared_ptr<qelwin::WaitableObject> object = qelwin::FindHandle<qelwin::WaitableObject>(handle);
    if (object == nullptr)
        return WAIT_FAILED;
    return object->Wait(milliseconds) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
}
