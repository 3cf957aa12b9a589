/*
 * Starts a program with posix_spawn and tracks it as a waitable kernel object. CreateProcessA
 * passes the write end of a pipe to the child as descriptor 3 and names that descriptor in the
 * child's environment. It then hands the read end to a Process whose detached reaper thread waits
 * for the child and signals the object. WaitForInputIdle reads the one byte that ReportInputIdle
 * writes in the child when its message loop first waits.
 */
#include "processstart.h"

#include "kernelobject.h"
#include "lasterror.h"
#include "threadobjects.h"
#include "waits.h"
#include "winerror.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace {

constexpr char kIdleVariable[] = "QEL_INPUT_IDLE_FD";
// The number the idle descriptor gets in the child: the first after standard error.
constexpr int kChildIdleFd = 3;

class Process : public qelwin::WaitableObject {
public:
    Process(pid_t pid, int idleFd) : pid_(pid), idleFd_(idleFd) {}
    ~Process() override { close(idleFd_); }

    pid_t Pid() const { return pid_; }

    // On the reaper thread, which holds the object until the child is reaped.
    void Reap()
    {
        int status = 0;
        // Retried on EINTR. A waitpid that fails for another reason leaves status 0, which reads
        // as an exit code of 0.
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        std::lock_guard<std::mutex> hold(lock_);
        // For example, a child ended by SIGKILL (9) gives 137.
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        ended_ = true;
        changed_.notify_all();
    }

    DWORD ExitCode()
    {
        std::lock_guard<std::mutex> hold(lock_);
        return ended_ ? exitCode_ : STILL_ACTIVE;
    }

    DWORD WaitForIdle(DWORD milliseconds)
    {
        // The lock lets only one waiter read the single byte. Later waiters find idle_ set and
        // return 0 without polling.
        std::lock_guard<std::mutex> hold(idleLock_);
        if (idle_)
            return 0;
        pollfd polled = {idleFd_, POLLIN, 0};
        // INFINITE becomes poll's -1. Any other value is clamped to INT_MAX so the cast to int
        // cannot turn negative.
        int timeout = milliseconds == INFINITE ? -1 : static_cast<int>(std::min<DWORD>(milliseconds, 0x7FFFFFFF));
        int ready;
        while ((ready = poll(&polled, 1, timeout)) < 0 && errno == EINTR) {
        }
        if (ready == 0)
            return WAIT_TIMEOUT;
        char byte = 0;
        // The end of the pipe without a byte: the child is gone and never was idle.
        if (ready < 0 || read(idleFd_, &byte, 1) != 1)
            return WAIT_FAILED;
        idle_ = true;
        return 0;
    }

protected:
    // ended_ is never cleared, so once the child is reaped every later wait on the process handle
    // is satisfied.
    bool TryAcquire() override { return ended_; }

private:
    const pid_t pid_;
    const int idleFd_;
    bool ended_ = false;
    DWORD exitCode_ = 0;
    std::mutex idleLock_;
    bool idle_ = false;
};

// The child's only thread, as a handle of its own.
class ProcessThread : public qelwin::KernelObject {
public:
    explicit ProcessThread(std::shared_ptr<Process> process) : process_(std::move(process)) {}

private:
    std::shared_ptr<Process> process_;
};

// Drops any inherited QEL_INPUT_IDLE_FD entry and appends one naming descriptor 3. A grandchild
// therefore gets its own pipe's number, not its parent's. An entry whose name merely starts with
// the variable's name is kept, because '=' must follow the name for it to be dropped.
std::vector<std::string> ChildEnvironment()
{
    std::vector<std::string> variables;
    size_t nameLength = strlen(kIdleVariable);
    for (char **entry = environ; *entry != nullptr; ++entry) {
        if (strncmp(*entry, kIdleVariable, nameLength) != 0 || (*entry)[nameLength] != '=')
            variables.emplace_back(*entry);
    }
    variables.push_back(std::string(kIdleVariable) + "=" + std::to_string(kChildIdleFd));
    return variables;
}

DWORD SpawnError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return ERROR_FILE_NOT_FOUND;
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    default:
        return ERROR_BAD_FORMAT;
    }
}

} // namespace

BOOL CreateProcessA(LPCSTR applicationName, LPSTR commandLine, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES,
                    BOOL inheritHandles, DWORD creationFlags, LPVOID environment, LPCSTR currentDirectory,
                    LPSTARTUPINFOA startupInfo, LPPROCESS_INFORMATION processInformation)
{
    if (applicationName == nullptr || *applicationName == '\0' || commandLine != nullptr || inheritHandles ||
        (creationFlags & ~NORMAL_PRIORITY_CLASS) != 0 || environment != nullptr || currentDirectory != nullptr ||
        startupInfo == nullptr || processInformation == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    int idle[2];
    // O_CLOEXEC keeps both ends out of programs that other threads start meanwhile. The dup2 to
    // descriptor 3 gives the child a copy without that flag.
    if (pipe2(idle, O_CLOEXEC) != 0) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, idle[1], kChildIdleFd);
    // Closes every descriptor above 3 in the child, so it inherits only the standard streams and
    // the idle pipe.
    posix_spawn_file_actions_addclosefrom_np(&actions, kChildIdleFd + 1);
    std::vector<std::string> variables = ChildEnvironment();
    std::vector<char *> envp;
    for (std::string &variable : variables)
        envp.push_back(variable.data());
    envp.push_back(nullptr);
    std::string path = applicationName;
    // The path is both the file run and argv[0]. posix_spawn does not search PATH, so blanks in
    // the path need no quoting.
    char *argv[] = {path.data(), nullptr};
    pid_t pid = 0;
    int error = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end is closed at once. After the child's copy closes too, poll sees end
    // of file, which WaitForIdle turns into WAIT_FAILED.
    close(idle[1]);
    if (error != 0) {
        close(idle[0]);
        SetLastError(SpawnError(error));
        return FALSE;
    }
    auto process = std::make_shared<Process>(pid, idle[0]);
    // The detached thread's copy keeps the Process alive until waitpid returns, so the child is
    // reaped even after both handles are closed.
    std::thread([process] { process->Reap(); }).detach();
    processInformation->hProcess = qelwin::InsertHandle(process);
    processInformation->hThread = qelwin::InsertHandle(std::make_shared<ProcessThread>(process));
    processInformation->dwProcessId = static_cast<DWORD>(pid);
    processInformation->dwThreadId = static_cast<DWORD>(pid);
    return TRUE;
}

DWORD WaitForInputIdle(HANDLE handle, DWORD milliseconds)
{
    std::shared_ptr<Process> process = qelwin::FindHandle<Process>(handle);
    return process != nullptr ? process->WaitForIdle(milliseconds) : WAIT_FAILED;
}

BOOL GetExitCodeProcess(HANDLE handle, LPDWORD exitCode)
{
    std::shared_ptr<Process> process = qelwin::FindHandle<Process>(handle);
    if (process == nullptr)
        return FALSE;
    if (exitCode == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *exitCode = process->ExitCode();
    return TRUE;
}

void qelwin::ReportInputIdle()
{
    static std::once_flag reported;
    std::call_once(reported, [] {
        const char *named = getenv(kIdleVariable);
        if (named == nullptr)
            return;
        char *end = nullptr;
        long fd = strtol(named, &end, 10);
        struct stat info;
        // Only the pipe that the parent gave: a number left in the environment by anyone
        // else names no descriptor of ours to write into.
        if (end == named || *end != '\0' || fd < 0 || fd > 1024 || fstat(static_cast<int>(fd), &info) != 0 ||
            !S_ISFIFO(info.st_mode))
            return;
        // A failed write is ignored: the parent then sees the pipe close without a byte and
        // reports WAIT_FAILED.
        char byte = 1;
        [[maybe_unused]] ssize_t written = write(static_cast<int>(fd), &byte, 1);
        close(static_cast<int>(fd));
    });
}
