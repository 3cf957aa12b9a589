#include "awakewait.h"

#include <gtest/gtest.h>

#include <sched.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

int Processors()
{
    cpu_set_t set;
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
}

TEST(AwakeWait, EndsWithWhatItWaitsForOrByItsLimit)
{
    int looks = 0;
    EXPECT_TRUE(QelWaitAwake(std::chrono::seconds(10), [&looks] { return ++looks > 0; }));
    EXPECT_EQ(looks, 1) << "what holds already is not waited for";
    EXPECT_FALSE(QelWaitAwake(std::chrono::microseconds(500), [] { return false; }));

    std::atomic<bool> done{false};
    std::thread other([&done] { done = true; });
    other.join();
    EXPECT_TRUE(QelWaitAwake(std::chrono::microseconds(500), [&done] { return done.load(); }));
}

TEST(AwakeWait, WhileEveryProcessorIsBusyAWaiterStillSeesWhatItWaitsForAndEndsByItsLimit)
{
    // As many threads as processors that want to run all the time: no processor is idle,
    // however busy the machine is otherwise. One of them also does what is waited for.
    std::atomic<bool> stop{false}, done{false};
    std::vector<std::thread> busy;
    for (int k = 0; k < Processors(); ++k)
        busy.emplace_back([&stop, &done, k] {
            for (long turn = 0; !stop.load(std::memory_order_relaxed); ++turn) {
                if (k == 0 && turn == 1000000)
                    done = true;
            }
        });
    // The reading is a few milliseconds old at most.
    bool idle = true;
    for (int look = 0; look < 100 && idle; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        idle = QelProcessorIdle();
    }
    EXPECT_FALSE(idle);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(QelWaitAwake(std::chrono::milliseconds(2), [] { return false; }));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << "it ends by its limit";
    EXPECT_TRUE(QelWaitAwake(std::chrono::seconds(20), [&done] { return done.load(); }));
    stop = true;
    for (std::thread &thread : busy)
        thread.join();
}

} // namespace
