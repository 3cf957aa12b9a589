/*
 * Keeps a per-user folder of Unix-domain sockets through which services are found and reached: a
 * service listens on a socket named by its key, the process id and a counter, and a client lists
 * the sockets for a name and connects to one. DdeFolder runs on every call, so the folder is made
 * and its owner and mode are checked again each time. ServiceKey gives the prefix that
 * ListenForService writes and ServiceSockets matches. ConnectToSocket reads the process id back
 * out of a socket's name to decide whether a refused socket is left over and may be removed.
 */
#include "ddetransport.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace qelwin::dde {

namespace {

// Uses lstat, so a symbolic link is not followed and fails the S_ISDIR test even when it points at
// a folder.
bool UsableFolder(const std::string &path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return false;
    // Another user could read every execute string, or plant sockets that answer for us.
    return S_ISDIR(info.st_mode) && info.st_uid == geteuid() && (info.st_mode & 077) == 0;
}

bool FitsSocketName(const std::string &path)
{
    // The path and its closing NUL must fit in sun_path: a 108-byte sun_path takes paths of up to
    // 107 characters.
    return path.size() < sizeof(sockaddr_un{}.sun_path);
}

sockaddr_un SocketAddress(const std::string &path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    // Copies the closing NUL as well; callers check FitsSocketName first, or this writes past
    // sun_path.
    memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return address;
}

} // namespace

std::string DdeFolder()
{
    std::string folder;
    // A non-empty QEL_DDE_DIR wins. Otherwise the folder is TMPDIR (or /tmp) plus the effective
    // uid: uid 1000 with no TMPDIR gives /tmp/qel-dde-1000.
    if (const char *chosen = getenv("QEL_DDE_DIR"); chosen != nullptr && *chosen != '\0') {
        folder = chosen;
    } else {
        const char *temp = getenv("TMPDIR");
        folder = std::string(temp != nullptr && *temp != '\0' ? temp : "/tmp") + "/qel-dde-" +
                 std::to_string(geteuid());
    }
    // EEXIST is accepted, so an existing folder is checked by UsableFolder like a new one, since
    // someone else may have made it.
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string();
    return UsableFolder(folder) ? folder : std::string();
}

std::string ServiceKey(const std::string &service)
{
    std::string key;
    // Upper case is lowered, so "My App" and "my app" both give "my%20app", the space written as
    // %20.
    for (unsigned char c : service) {
        if (c >= 'A' && c <= 'Z')
            key += static_cast<char>(c - 'A' + 'a');
        else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
            key += static_cast<char>(c);
        else {
            char escaped[4];
            // Four bytes hold "%XX" and its NUL, because an unsigned char is at most 0xFF.
            snprintf(escaped, sizeof escaped, "%%%02X", c);
            key += escaped;
        }
    }
    return key;
}

Listener ListenForService(const std::string &service)
{
    // Shared by every thread; with the pid it keeps two listeners of one process on different
    // paths.
    static std::atomic<unsigned> sequence{0};
    Listener listener;
    std::string folder = DdeFolder();
    if (folder.empty())
        return listener;
    // For example folder/my%20app.4321.1. ConnectToSocket depends on the pid standing between the
    // last two dots.
    std::string path = folder + "/" + ServiceKey(service) + "." + std::to_string(getpid()) + "." +
                       std::to_string(++sequence);
    if (!FitsSocketName(path))
        return listener;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return listener;
    // A file left at this path by an earlier process with the same pid would make bind fail, so it
    // is removed first.
    unlink(path.c_str());
    sockaddr_un address = SocketAddress(path);
    // On any failure the descriptor is closed and the path removed, and the returned Listener
    // keeps fd -1.
    if (bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 || listen(fd, 16) != 0) {
        close(fd);
        unlink(path.c_str());
        return listener;
    }
    listener.fd = fd;
    listener.path = path;
    return listener;
}

std::vector<std::string> ServiceSockets(const std::string &service)
{
    std::vector<std::string> paths;
    std::string folder = DdeFolder();
    if (folder.empty())
        return paths;
    std::string prefix = ServiceKey(service) + ".";
    if (DIR *dir = opendir(folder.c_str())) {
        while (dirent *entry = readdir(dir)) {
            // The prefix ends in ".", so the key "app" matches "app.12.1" but not "apps.12.1".
            if (strncmp(entry->d_name, prefix.c_str(), prefix.size()) == 0)
                paths.push_back(folder + "/" + entry->d_name);
        }
        closedir(dir);
    }
    // The sort is by string, so the order is stable between calls but not numeric: pid 10 sorts
    // before pid 9.
    std::sort(paths.begin(), paths.end());
    return paths;
}

int ConnectToSocket(const std::string &path)
{
    if (!FitsSocketName(path))
        return -1;
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address = SocketAddress(path);
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
        return fd;
    int error = errno;
    close(fd);
    // ECONNREFUSED means the file exists but nothing listens. For "…/app.4321.1" the last two dots
    // enclose 4321; kill(4321, 0) failing with ESRCH means no such process, so the file is
    // removed. EPERM, meaning the process exists under another user, keeps it.
    if (error == ECONNREFUSED) {
        // NAME.PID.N: a socket whose process has ended is left from a killed one.
        size_t last = path.rfind('.');
        size_t before = last != std::string::npos && last > 0 ? path.rfind('.', last - 1) : std::string::npos;
        if (before != std::string::npos) {
            long pid = strtol(path.c_str() + before + 1, nullptr, 10);
            if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
                unlink(path.c_str());
        }
    }
    return -1;
}

} // namespace qelwin::dde
