/*
 * Builds full paths with GetFullPathNameA and tells whether a file search finds exactly one entry.
 */
#include "filepaths.h"

BOOL GetFullPath(LPCSTR path, CString &out, BOOL mustExist)
{
    const DWORD size = 1024;
    // The buffer holds 1023 characters and the terminator. A result that does not fit comes back
    // as the size it needs, which is at least 1024.
    DWORD length = GetFullPathNameA(path, size, out.GetBuffer(size - 1), nullptr);
    if (length == 0 || length >= size) {
        out.ReleaseBuffer(0);
        return FALSE;
    }
    out.ReleaseBuffer(static_cast<int>(length));
    return mustExist ? IsSingleFileMatch(out) : TRUE;
}

BOOL IsSingleFileMatch(LPCSTR pattern)
{
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(pattern, &data);
    if (search == INVALID_HANDLE_VALUE)
        return FALSE;
    // FindNextFileA fails when there is no second entry, so failing here means the match was
    // single.
    BOOL single = !FindNextFileA(search, &data);
    FindClose(search);
    return single;
}
