/*
 * Turns a name into a full path with _fullpath, which allocates the result, then copies it into
 * the caller's buffer with Win32's sizing rules and finds the last name within it.
 */
#include "fullpathname.h"

#include "crtpath.h"
#include "lasterror.h"
#include "winerror.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

DWORD GetFullPathNameA(LPCSTR fileName, DWORD bufferLength, LPSTR buffer, LPSTR *filePart)
{
    if (fileName == nullptr || fileName[0] == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    char *full = _fullpath(nullptr, fileName, 0);
    if (full == nullptr) {
        // ENOMEM becomes ERROR_NOT_ENOUGH_MEMORY; any other failure of _fullpath is reported as
        // ERROR_PATH_NOT_FOUND.
        SetLastError(errno == ENOMEM ? ERROR_NOT_ENOUGH_MEMORY : ERROR_PATH_NOT_FOUND);
        return 0;
    }
    size_t length = strlen(full);
    // The path needs length plus one bytes: "/abc/def.c" has length 10, so a buffer of 8 gets the
    // answer 11, and one of 11 takes it.
    if (buffer == nullptr || length >= bufferLength) {
        free(full);
        return static_cast<DWORD>(length + 1);
    }
    memcpy(buffer, full, length + 1);
    free(full);
    if (filePart != nullptr) {
        // The full path is absolute and written with '/', so this always finds a separator; for
        // "/" or "/a/b/" nothing follows it and filePart becomes NULL.
        char *last = strrchr(buffer, '/');
        *filePart = last[1] == '\0' ? nullptr : last + 1;
    }
    return static_cast<DWORD>(length);
}
