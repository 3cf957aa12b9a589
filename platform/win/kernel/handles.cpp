/*
 * CloseHandle turns RemoveHandle's result into a BOOL; RemoveHandle sets the error.
 */
#include "handles.h"

#include "kernelobject.h"

BOOL CloseHandle(HANDLE object)
{
    return qelwin::RemoveHandle(object) ? TRUE : FALSE;
}
