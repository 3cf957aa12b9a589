/*
 * Implements opening, reading, sizing and seeking of files on top of POSIX descriptors, with each
 * open file wrapped in a FileObject and stored with InsertHandle. CreateFileA turns the Windows
 * access rights and disposition into open flags, keeps only regular files and records the granted
 * rights with the object. The other calls look the handle up with FindHandle, check those rights
 * and work on the descriptor. Failed system calls become Windows error codes; when an open fails,
 * FileErrorFromErrno looks at the path to tell a missing file from a missing folder.
 */
#include "fileio.h"

#include "fileobject.h"
#include "lasterror.h"
#include "winerror.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace qelwin {

// Runs when the last shared owner lets go, so a file mapping that holds the same FileObject keeps
// the descriptor open after the file's handle is closed.
FileObject::~FileObject()
{
    close(m_descriptor);
}

namespace {

// True when the folder that would hold `path` exists: "/tmp/a/b.bin" checks "/tmp/a", "b.bin"
// checks "." and "/b.bin" checks "/".
bool ParentExists(const char *path)
{
    std::string parent = path;
    size_t slash = parent.find_last_of('/');
    parent = slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : parent.substr(0, slash);
    struct stat status;
    return stat(parent.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace

DWORD FileErrorFromErrno(int error, const char *path)
{
    switch (error) {
    case ENOENT:
        // ENOENT comes both for a missing file and for a missing folder on the way to it, and the
        // parent's existence tells them apart: "dir/none.bin" gives ERROR_FILE_NOT_FOUND, while
        // "dir/none/x.bin" gives ERROR_PATH_NOT_FOUND.
        return ParentExists(path) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return ERROR_PATH_NOT_FOUND;
    case EEXIST:
        return ERROR_FILE_EXISTS;
    case ENOSPC:
    case EDQUOT:
        return ERROR_DISK_FULL;
    case ENOMEM:
        return ERROR_NOT_ENOUGH_MEMORY;
    case EIO:
        return ERROR_READ_FAULT;
    default:
        return ERROR_ACCESS_DENIED; // EACCES, EPERM, EROFS, EISDIR, ETXTBSY, ...
    }
}

} // namespace qelwin

HANDLE CreateFileA(LPCSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES securityAttributes,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile)
{
    (void)shareMode;
    (void)securityAttributes;
    if (templateFile != nullptr) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return INVALID_HANDLE_VALUE;
    }
    // Only the two generic rights count; any other bits of desiredAccess are dropped, and a
    // request with neither right is refused below.
    DWORD rights = desiredAccess & (GENERIC_READ | GENERIC_WRITE);
    if (fileName == nullptr || fileName[0] == '\0' || rights == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    int flags = O_CLOEXEC | O_NONBLOCK;
    // Both rights give O_RDWR, GENERIC_WRITE alone gives O_WRONLY and GENERIC_READ alone gives
    // O_RDONLY.
    flags |= rights == (GENERIC_READ | GENERIC_WRITE) ? O_RDWR : rights == GENERIC_WRITE ? O_WRONLY : O_RDONLY;
    switch (creationDisposition) {
    case CREATE_NEW:
        flags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        flags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        flags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        // Truncating needs write access, so a read-only request with this disposition is refused
        // before anything is opened.
        if ((rights & GENERIC_WRITE) == 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        flags |= O_TRUNC;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    // Opened without blocking, so that a pipe or device is refused below instead of
    // making the caller wait; a regular file reads the same either way, but the flag is
    // cleared all the same.
    int descriptor = open(fileName, flags, 0666);
    if (descriptor < 0) {
        SetLastError(qelwin::FileErrorFromErrno(errno, fileName));
        return INVALID_HANDLE_VALUE;
    }
    struct stat status;
    // A directory, device or pipe fails S_ISREG and is closed again with ERROR_ACCESS_DENIED; the
    // descriptor goes back to blocking reads only once it is known to be a regular file.
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0) {
        close(descriptor);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    // The name is removed right after opening, and the open descriptor still reaches the data
    // until the handle is closed.
    if ((flagsAndAttributes & FILE_FLAG_DELETE_ON_CLOSE) != 0)
        unlink(fileName);
    // The granted rights travel with the object, so ReadFile and CreateFileMappingA can refuse a
    // handle opened only for writing.
    return qelwin::InsertHandle(std::make_shared<qelwin::FileObject>(descriptor, rights));
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD bytesRead, LPOVERLAPPED overlapped)
{
    // Zeroed first, so every early failure reports no bytes read.
    if (bytesRead != nullptr)
        *bytesRead = 0;
    if (overlapped != nullptr || (buffer == nullptr && count != 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    std::shared_ptr<qelwin::FileObject> object = qelwin::FindHandle<qelwin::FileObject>(file);
    if (object == nullptr)
        return FALSE;
    if ((object->Access() & GENERIC_READ) == 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    DWORD done = 0;
    // Keeps reading until `count` bytes are in or read returns 0 at the end of the file; a read
    // cut short by a signal is retried.
    while (done < count) {
        ssize_t got = read(object->Descriptor(), static_cast<char *>(buffer) + done, count - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            if (bytesRead != nullptr)
                *bytesRead = done;
            SetLastError(ERROR_READ_FAULT);
            return FALSE;
        }
        if (got == 0)
            break;
        done += static_cast<DWORD>(got);
    }
    if (bytesRead != nullptr)
        *bytesRead = done;
    return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh)
{
    std::shared_ptr<qelwin::FileObject> object = qelwin::FindHandle<qelwin::FileObject>(file);
    struct stat status;
    if (object == nullptr)
        return INVALID_FILE_SIZE;
    if (fstat(object->Descriptor(), &status) != 0) {
        SetLastError(ERROR_READ_FAULT);
        return INVALID_FILE_SIZE;
    }
    uint64_t size = static_cast<uint64_t>(status.st_size);
    // A size of 0x100000005 gives 5 as the result and 1 in *sizeHigh.
    if (sizeHigh != nullptr)
        *sizeHigh = static_cast<DWORD>(size >> 32);
    if (static_cast<DWORD>(size) == INVALID_FILE_SIZE)
        SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(size);
}

DWORD SetFilePointer(HANDLE file, LONG distance, LONG *distanceHigh, DWORD moveMethod)
{
    std::shared_ptr<qelwin::FileObject> object = qelwin::FindHandle<qelwin::FileObject>(file);
    if (object == nullptr)
        return INVALID_SET_FILE_POINTER;
    // Without a high word the distance is a signed 32-bit one, as on Windows.
    const int64_t move = distanceHigh != nullptr
                             ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                                    static_cast<DWORD>(distance))
                             : static_cast<int64_t>(distance);
    int whence;
    switch (moveMethod) {
    case FILE_BEGIN:
        whence = SEEK_SET;
        break;
    case FILE_CURRENT:
        whence = SEEK_CUR;
        break;
    case FILE_END:
        whence = SEEK_END;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    const off_t position = lseek(object->Descriptor(), static_cast<off_t>(move), whence);
    if (position < 0) {
        // With SEEK_SET, a move of -1 makes lseek fail with EINVAL, which is reported as
        // ERROR_NEGATIVE_SEEK; any other failure becomes ERROR_INVALID_PARAMETER.
        SetLastError(errno == EINVAL ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER);
        return INVALID_SET_FILE_POINTER;
    }
    if (distanceHigh != nullptr)
        *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(position) >> 32);
    if (static_cast<DWORD>(position) == INVALID_SET_FILE_POINTER)
        SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(position);
}
