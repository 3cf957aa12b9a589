/*
 * Implements the file copy, delete, directory creation and attribute queries with POSIX calls,
 * turning errno into Win32 codes through FileErrorFromErrno and leaving them for GetLastError.
 * Every entry point first checks its name with IsUsableName, which sets the error itself, so
 * callers only return their failure value. CopyFileA opens and checks the source, refuses a target
 * that is the same file, then streams the bytes through CopyContents and WriteAll. It copies the
 * source's times only after a full copy, and unlinks the target on any failure.
 */
#include "fileops.h"

#include "filefind.h"
#include "fileobject.h"
#include "lasterror.h"
#include "winerror.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// NULL gives ERROR_INVALID_PARAMETER and an empty name gives ERROR_PATH_NOT_FOUND; either way the
// error is already set when this returns false.
bool IsUsableName(LPCSTR name)
{
    if (name != nullptr && name[0] != '\0')
        return true;
    SetLastError(name == nullptr ? ERROR_INVALID_PARAMETER : ERROR_PATH_NOT_FOUND);
    return false;
}

// Writes all of `count` bytes; false with errno set when the system will not take them.
bool WriteAll(int descriptor, const char *data, size_t count)
{
    while (count > 0) {
        ssize_t put = write(descriptor, data, count);
        // A write interrupted by a signal is retried with the same data and count.
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            // A write that takes no bytes is reported as a full disk, so CopyContents maps it to
            // ERROR_DISK_FULL.
            if (put == 0)
                errno = ENOSPC;
            return false;
        }
        // A short write advances past what was taken and loops for the rest.
        data += put;
        count -= static_cast<size_t>(put);
    }
    return true;
}

// Copies from `source` to `target`; 0, or the Win32 error.
DWORD CopyContents(int source, int target)
{
    // A 64K stack buffer, so a 200000-byte file takes four reads of data and a fifth that returns
    // 0.
    char buffer[65536];
    for (;;) {
        ssize_t got = read(source, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return ERROR_READ_FAULT;
        if (got == 0)
            return 0;
        if (!WriteAll(target, buffer, static_cast<size_t>(got)))
            return errno == ENOSPC || errno == EDQUOT ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
    }
}

} // namespace

BOOL CopyFileA(LPCSTR existingFileName, LPCSTR newFileName, BOOL failIfExists)
{
    if (!IsUsableName(existingFileName) || !IsUsableName(newFileName))
        return FALSE;
    // O_NONBLOCK keeps the open from waiting on a FIFO before fstat can refuse it; it has no
    // effect on a regular file.
    int source = open(existingFileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (source < 0) {
        SetLastError(qelwin::FileErrorFromErrno(errno, existingFileName));
        return FALSE;
    }
    struct stat from;
    // Directories, devices and FIFOs are refused with ERROR_ACCESS_DENIED.
    if (fstat(source, &from) != 0 || !S_ISREG(from.st_mode)) {
        close(source);
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    struct stat to;
    // Same device and inode means the same file under any name, hard links included; opening it
    // with O_TRUNC below would empty the source. A failing stat, as for a target that does not yet
    // exist, falls through.
    if (stat(newFileName, &to) == 0 && to.st_dev == from.st_dev && to.st_ino == from.st_ino) {
        close(source);
        SetLastError(ERROR_SHARING_VIOLATION);
        return FALSE;
    }
    // With failIfExists, O_EXCL fails on an existing target, so nothing of it is touched;
    // otherwise O_TRUNC empties it. New files get 0666 less the umask.
    int target = open(newFileName, O_WRONLY | O_CREAT | O_CLOEXEC | (failIfExists ? O_EXCL : O_TRUNC), 0666);
    if (target < 0) {
        SetLastError(qelwin::FileErrorFromErrno(errno, newFileName));
        close(source);
        return FALSE;
    }
    DWORD error = CopyContents(source, target);
    if (error == 0) {
        // Access and modification times go to the target only after the whole copy succeeded.
        struct timespec times[2] = {from.st_atim, from.st_mtim};
        futimens(target, times);
    }
    close(source);
    // A failing close of the target counts as a write fault only when the copy had not already
    // failed, so the first error is kept.
    if (close(target) != 0 && error == 0)
        error = ERROR_WRITE_FAULT;
    if (error != 0) {
        // The partial target is removed; a replaced file was already truncated, so its old
        // contents are gone either way.
        unlink(newFileName);
        SetLastError(error);
        return FALSE;
    }
    return TRUE;
}

BOOL DeleteFileA(LPCSTR fileName)
{
    if (!IsUsableName(fileName))
        return FALSE;
    if (unlink(fileName) != 0) {
        SetLastError(qelwin::FileErrorFromErrno(errno, fileName));
        return FALSE;
    }
    return TRUE;
}

BOOL CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES securityAttributes)
{
    (void)securityAttributes;
    if (!IsUsableName(pathName))
        return FALSE;
    if (mkdir(pathName, 0777) != 0) {
        // EEXIST is reported as ERROR_ALREADY_EXISTS directly, whether a directory or a file holds
        // the name.
        SetLastError(errno == EEXIST ? ERROR_ALREADY_EXISTS : qelwin::FileErrorFromErrno(errno, pathName));
        return FALSE;
    }
    return TRUE;
}

BOOL GetFileAttributesExA(LPCSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID information)
{
    // The level and buffer are checked before the name, so a bad level fails with
    // ERROR_INVALID_PARAMETER even for a NULL name.
    if (level != GetFileExInfoStandard || information == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!IsUsableName(fileName))
        return FALSE;
    struct stat status;
    if (stat(fileName, &status) != 0) {
        SetLastError(qelwin::FileErrorFromErrno(errno, fileName));
        return FALSE;
    }
    auto *data = static_cast<WIN32_FILE_ATTRIBUTE_DATA *>(information);
    *data = WIN32_FILE_ATTRIBUTE_DATA{};
    if (S_ISDIR(status.st_mode))
        data->dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
    else
        data->dwFileAttributes = (status.st_mode & S_IWUSR) != 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
    data->ftCreationTime = qelwin::ToFileTime(status.st_ctim);
    data->ftLastAccessTime = qelwin::ToFileTime(status.st_atim);
    data->ftLastWriteTime = qelwin::ToFileTime(status.st_mtim);
    // A directory's size is 0; a file's 64-bit size is split, e.g. 0x100000005 gives high 1 and
    // low 5.
    uint64_t size = S_ISDIR(status.st_mode) ? 0 : static_cast<uint64_t>(status.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size);
    return TRUE;
}

DWORD GetFileAttributesA(LPCSTR fileName)
{
    if (!IsUsableName(fileName))
        return INVALID_FILE_ATTRIBUTES;
    struct stat status;
    if (stat(fileName, &status) != 0) {
        SetLastError(qelwin::FileErrorFromErrno(errno, fileName));
        return INVALID_FILE_ATTRIBUTES;
    }
    // The same classification as GetFileAttributesExA, so the two agree for any entry.
    if (S_ISDIR(status.st_mode))
        return FILE_ATTRIBUTE_DIRECTORY;
    return (status.st_mode & S_IWUSR) != 0 ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
}
