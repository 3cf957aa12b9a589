/*
 * Tests CreateProcessA and WaitForInputIdle by starting a peer program whose behaviour is chosen
 * through QEL_DDEPEER_MODE. The child receives that variable because CreateProcessA copies this
 * process's environment. Each test's TearDown checks that no started child is left unreaped.
 */
#include "windows.h"

#include "testing/buildpaths.h"
#include "testing/ddetesting.h"
#include "testing/tempfolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <utility>

namespace {

class ProcessStart : public TempFolder {
protected:
    void TearDown() override
    {
        EXPECT_EQ(QelUnreapedChildren(), "");
        TempFolder::TearDown();
    }

    static BOOL Start(const char *program, const char *mode, PROCESS_INFORMATION *process)
    {
        // Set in this process before the start, because CreateProcessA refuses an environment
        // argument and passes its own environment down.
        setenv("QEL_DDEPEER_MODE", mode, 1);
        STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_FORCEONFEEDBACK;
        startup.wShowWindow = SW_SHOW;
        return CreateProcessA(program, nullptr, nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, nullptr,
                              &startup, process);
    }
    static void Close(PROCESS_INFORMATION &process)
    {
        // Waiting first makes GetExitCodeProcess read the child's status rather than STILL_ACTIVE.
        EXPECT_EQ(WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
        DWORD exitCode = STILL_ACTIVE;
        EXPECT_TRUE(GetExitCodeProcess(process.hProcess, &exitCode));
        EXPECT_EQ(exitCode, 0u);
        EXPECT_TRUE(CloseHandle(process.hThread));
        EXPECT_TRUE(CloseHandle(process.hProcess));
        // A second close of the same value must fail, which shows the first close removed the
        // handle.
        EXPECT_FALSE(CloseHandle(process.hProcess));
    }
};

} // namespace

TEST_F(ProcessStart, StartsAPathWithBlanksAsTheProgramItself)
{
    // A blank in the path would make a command line search for "a".
    std::filesystem::create_directory(PathOf("a b"));
    std::string program = PathOf("a b/peer x");
    std::filesystem::copy_file(kQelDdePeerPath, program);
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(Start(program.c_str(), "end", &process));
    EXPECT_NE(process.dwProcessId, 0u);
    // It ends without ever waiting for input.
    EXPECT_EQ(WaitForInputIdle(process.hProcess, 10000), WAIT_FAILED);
    Close(process);
}

// The busy child never waits for input while it lives, so its short wait times out
// however slowly either child starts, and once it is ended the wait fails.
TEST_F(ProcessStart, WaitsForInputIdleOnlyForAMessageLoop)
{
    PROCESS_INFORMATION serving = {}, busy = {};
    ASSERT_TRUE(Start(kQelDdePeerPath, "serve", &serving));
    ASSERT_TRUE(Start(kQelDdePeerPath, "busy", &busy));
    // The serving child reports idle once its loop waits. The zero-timeout wait after it returns 0
    // from the remembered state without polling again.
    EXPECT_EQ(WaitForInputIdle(serving.hProcess, 10000), 0u);
    EXPECT_EQ(WaitForInputIdle(serving.hProcess, 0), 0u);
    EXPECT_EQ(WaitForInputIdle(busy.hProcess, 100), static_cast<DWORD>(WAIT_TIMEOUT));
    // Killed before it ever reports, so the pipe closes without a byte and the wait fails instead
    // of timing out.
    kill(static_cast<pid_t>(busy.dwProcessId), SIGKILL);
    EXPECT_EQ(WaitForInputIdle(busy.hProcess, 10000), WAIT_FAILED);
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // An event is not a Process, so the lookup finds nothing and the wait fails.
    EXPECT_EQ(WaitForInputIdle(event, 0), WAIT_FAILED);
    CloseHandle(event);
    kill(static_cast<pid_t>(serving.dwProcessId), SIGTERM);
    for (auto [process, signal] : {std::pair(&serving, SIGTERM), std::pair(&busy, SIGKILL)}) {
        EXPECT_EQ(WaitForSingleObject(process->hProcess, 10000), WAIT_OBJECT_0);
        DWORD exitCode = 0;
        EXPECT_TRUE(GetExitCodeProcess(process->hProcess, &exitCode));
        // For example, SIGTERM (15) gives 143 and SIGKILL (9) gives 137.
        EXPECT_EQ(exitCode, 128u + signal);
        CloseHandle(process->hThread);
        CloseHandle(process->hProcess);
    }
}

TEST_F(ProcessStart, RefusesWhatItCannotStartAsAProgram)
{
    PROCESS_INFORMATION process = {};
    // The missing file makes posix_spawn fail with ENOENT, which is reported as
    // ERROR_FILE_NOT_FOUND.
    EXPECT_FALSE(Start(PathOf("missing").c_str(), "end", &process));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    char commandLine[] = "peer -x";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    // A command line alone is enough for a refusal, even though every other argument is
    // acceptable.
    EXPECT_FALSE(CreateProcessA(kQelDdePeerPath, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                                &process));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(CreateProcessA(nullptr, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(ProcessStart, ReapsAChildWhoseHandlesAreClosedFirst)
{
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(Start(kQelDdePeerPath, "busy", &process));
    EXPECT_TRUE(CloseHandle(process.hThread));
    EXPECT_TRUE(CloseHandle(process.hProcess));
    kill(static_cast<pid_t>(process.dwProcessId), SIGKILL);
    // Polls for up to about ten seconds for the reaper thread to collect the child; TearDown fails
    // if it is still listed.
    for (int i = 0; i < 1000 && !QelUnreapedChildren().empty(); ++i)
        Sleep(10);
}
