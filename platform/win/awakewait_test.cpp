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

TEST(AwakeWait, NoThreadStaysAwakeWhileEveryProcessorIsBusy)
{
    // As many threads as processors that want to run all the time: no processor is idle,
    // however busy the machine is otherwise.
    std::atomic<bool> stop{false};
    std::vector<std::thread> busy;
    for (int k = 0; k < Processors(); ++k)
        busy.emplace_back([&stop] {
            while (!stop.load(std::memory_order_relaxed)) {
            }
        });
    // The reading is a few milliseconds old at most.
    bool idle = true;
    for (int look = 0; look < 100 && idle; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        idle = QelProcessorIdle();
    }
    EXPECT_FALSE(idle);
    EXPECT_FALSE(QelWaitAwake(std::chrono::seconds(20), [] { return false; })) << "it returns at once";
    stop = true;
    for (std::thread &thread : busy)
        thread.join();
}

} // namespace
