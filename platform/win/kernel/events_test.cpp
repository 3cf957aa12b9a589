/*
 * Tests events through the shared wait and handle functions: how each kind resets, how many
 * waiters one SetEvent releases, timeouts, the refusal of names, and how closed, bogus and
 * concurrently closed handles fail. The threaded tests sleep briefly so that the waiters block
 * before the event is set.
 */
#include "events.h"

#include "lasterror.h"
#include "tickcount.h"
#include "waits.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

TEST(Events, ManualResetStaysSignalledUntilReset)
{
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(SetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    // A second zero-time wait still succeeds, so waiting does not consume the signal of a
    // manual-reset event.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(ResetEvent(event));
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    EXPECT_TRUE(CloseHandle(event));
}

TEST(Events, AutoResetIsTakenByOneWait)
{
    HANDLE event = CreateEventA(nullptr, FALSE, TRUE, nullptr);
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0) << "created signalled";
    // The first wait consumed the initial signal, so the second finds the event clear.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT);
    CloseHandle(event);
}

TEST(Events, AutoResetSetWakesOneWaiter)
{
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    std::atomic<int> woken{0};
    auto wait = [&] {
        if (WaitForSingleObject(event, INFINITE) == WAIT_OBJECT_0)
            ++woken;
    };
    std::thread first(wait), second(wait);
    // The sleep gives both threads time to block; it makes that likely but does not prove they are
    // waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    SetEvent(event);
    // Polls for up to about 10 seconds (1000 rounds of 10 ms) for the first waiter to wake.
    for (int i = 0; i < 1000 && woken == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // time for a second, wrong, wake-up
    // One SetEvent on an auto-reset event must have woken exactly one of the two waiters.
    EXPECT_EQ(woken, 1);
    // A second SetEvent releases the other waiter, so both threads can be joined.
    SetEvent(event);
    first.join();
    second.join();
    EXPECT_EQ(woken, 2);
    // Each of the two signals was consumed by one waiter, so the event is clear again.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_TIMEOUT) << "each signal was taken once";
    CloseHandle(event);
}

TEST(Events, ManualResetSetWakesEveryWaiter)
{
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<int> woken{0};
    auto wait = [&] {
        // A finite timeout keeps a missed wake-up from hanging the test.
        if (WaitForSingleObject(event, 10000) == WAIT_OBJECT_0)
            ++woken;
    };
    std::thread first(wait), second(wait);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    SetEvent(event);
    first.join();
    second.join();
    EXPECT_EQ(woken, 2);
    CloseHandle(event);
}

TEST(Events, WaitTimesOutAfterTheInterval)
{
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    DWORD start = GetTickCount();
    EXPECT_EQ(WaitForSingleObject(event, 50), WAIT_TIMEOUT);
    EXPECT_GE(GetTickCount() - start, 49u); // a millisecond of slack for the two clocks
    CloseHandle(event);
}

TEST(Events, NamedEventsAreRefused)
{
    SetLastError(0);
    EXPECT_EQ(CreateEventA(nullptr, TRUE, FALSE, "QelEvent"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
}

TEST(Handles, ClosedHandleFailsCleanly)
{
    HANDLE event = CreateEventA(nullptr, TRUE, TRUE, nullptr);
    ASSERT_TRUE(CloseHandle(event));
    SetLastError(0);
    // After CloseHandle the handle no longer names a live object, so a wait fails instead of
    // returning the old signalled state.
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    SetLastError(0);
    // Closing the same handle a second time fails as well.
    EXPECT_FALSE(CloseHandle(event));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(SetEvent(event));
    EXPECT_FALSE(ResetEvent(event));
}

TEST(Handles, BogusHandlesFailCleanly)
{
    int notAnObject = 0;
    // Null, INVALID_HANDLE_VALUE and the address of a plain int must all be refused as handles.
    for (HANDLE bogus : {static_cast<HANDLE>(nullptr), INVALID_HANDLE_VALUE, static_cast<HANDLE>(&notAnObject)}) {
        SetLastError(0);
        // INFINITE would hang the test if a bogus handle were accepted as something to wait on.
        EXPECT_EQ(WaitForSingleObject(bogus, INFINITE), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
        EXPECT_FALSE(CloseHandle(bogus));
        EXPECT_FALSE(SetEvent(bogus));
    }
}

TEST(Handles, CloseDuringAWaitLeavesTheWaiterSafe)
{
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    std::atomic<bool> started{false};
    std::thread waiter([&] {
        started = true;
        // The handle is closed about 50 ms into this 500 ms wait; the test expects the waiter to
        // reach its timeout normally rather than fail.
        EXPECT_EQ(WaitForSingleObject(event, 500), WAIT_TIMEOUT);
    });
    // Spinning on started only shows that the thread is running; the following 50 ms sleep lets it
    // enter the wait.
    while (!started)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(CloseHandle(event));
    waiter.join();
}
