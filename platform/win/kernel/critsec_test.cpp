/*
 * Tests the critical sections on real threads: re-entry by the owner, a leave by another thread,
 * mutual exclusion and the wake-up of a waiter.
 */
#include "critsec.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

class CriticalSectionTest : public ::testing::Test {
protected:
    void SetUp() override { InitializeCriticalSection(&section); }
    void TearDown() override { DeleteCriticalSection(&section); }

    // Probes from a new thread, because on the owning thread TryEnterCriticalSection would only
    // count one more entry; a successful probe leaves again, so the section is as it was.
    BOOL TryFromOtherThread()
    {
        BOOL entered = FALSE;
        std::thread([&] {
            entered = TryEnterCriticalSection(&section);
            if (entered)
                LeaveCriticalSection(&section);
        }).join();
        return entered;
    }

    CRITICAL_SECTION section;
};

} // namespace

TEST_F(CriticalSectionTest, OwnerMayEnterAgainAndMustLeaveAsOften)
{
    EnterCriticalSection(&section);
    EnterCriticalSection(&section);
    EXPECT_TRUE(TryEnterCriticalSection(&section));
    LeaveCriticalSection(&section);
    LeaveCriticalSection(&section);
    // Three entries (two Enter, one TryEnter) against two leaves keep the count at 1.
    EXPECT_FALSE(TryFromOtherThread()) << "one entry is still open";
    LeaveCriticalSection(&section);
    EXPECT_TRUE(TryFromOtherThread());
}

TEST_F(CriticalSectionTest, LeaveByAnotherThreadDoesNotRelease)
{
    EnterCriticalSection(&section);
    // This Leave finds another thread's id in OwningThread and returns without touching the mutex
    // or the count.
    std::thread([&] { LeaveCriticalSection(&section); }).join();
    EXPECT_FALSE(TryFromOtherThread());
    LeaveCriticalSection(&section);
    EXPECT_TRUE(TryFromOtherThread());
}

TEST_F(CriticalSectionTest, ExcludesOtherThreads)
{
    long counter = 0; // deliberately not atomic: the section alone guards it
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 20000; ++i) {
                EnterCriticalSection(&section);
                // The nested entry makes each owner pass through the recursion count while other
                // threads wait on the mutex.
                EnterCriticalSection(&section);
                ++counter;
                LeaveCriticalSection(&section);
                LeaveCriticalSection(&section);
            }
        });
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(counter, 80000);
}

TEST_F(CriticalSectionTest, WaitingThreadEntersWhenTheOwnerLeaves)
{
    EnterCriticalSection(&section);
    std::atomic<bool> entered{false};
    std::thread waiter([&] {
        EnterCriticalSection(&section);
        entered = true;
        LeaveCriticalSection(&section);
    });
    // The pause gives the waiter time to reach EnterCriticalSection and block on the mutex this
    // thread holds.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(entered);
    LeaveCriticalSection(&section);
    waiter.join();
    EXPECT_TRUE(entered);
}
