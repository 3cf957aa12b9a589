#include "srwlock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

TEST(SRWLock, OneThreadAtATimeHoldsItAndAWaiterGetsItWhenItIsGivenBack)
{
    SRWLOCK lock = SRWLOCK_INIT;
    long counter = 0; // guarded by the lock alone
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int k = 0; k < 100000; ++k) {
                AcquireSRWLockExclusive(&lock);
                ++counter;
                ReleaseSRWLockExclusive(&lock);
            }
        });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(counter, 800000);

    // A thread that finds the lock taken goes on once the holder gives it back, however
    // long it was held.
    InitializeSRWLock(&lock);
    AcquireSRWLockExclusive(&lock);
    bool entered = false;
    std::thread waiter([&] {
        AcquireSRWLockExclusive(&lock);
        entered = true;
        ReleaseSRWLockExclusive(&lock);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ReleaseSRWLockExclusive(&lock);
    waiter.join();
    EXPECT_TRUE(entered);
}
