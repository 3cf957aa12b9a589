#include "awakewait.h"

#include <atomic>
#include <cstdlib>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// How long one reading of the runnable threads stands: the kernel makes the file anew at
// each read (a few microseconds), too dear for every look of a wait.
constexpr Clock::duration kFresh = std::chrono::milliseconds(2);

std::atomic<Clock::rep> g_readAt{0};
std::atomic<bool> g_reading{false};
std::atomic<bool> g_idle{false};

int Processors()
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return CPU_COUNT(&set);
}

// The runnable threads of the machine, those running among them: the number before the
// slash in the fourth field of /proc/loadavg ("0.61 0.49 0.44 3/612 12345"); -1 when it
// cannot be read.
long RunnableThreads()
{
    // Opened for each reading, so that no descriptor stays open behind the caller's back.
    const int file = open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    if (file < 0)
        return -1;
    char text[128];
    const ssize_t length = read(file, text, sizeof text - 1);
    close(file);
    if (length <= 0)
        return -1;
    text[length] = 0;
    const char *field = text;
    for (int skip = 0; skip < 3; ++skip) {
        while (*field != 0 && *field != ' ')
            ++field;
        while (*field == ' ')
            ++field;
    }
    char *after = nullptr;
    const long runnable = std::strtol(field, &after, 10);
    return after != field && *after == '/' ? runnable : -1;
}

} // namespace

BOOL QelProcessorIdle()
{
    static const int processors = Processors();
    const Clock::rep now = Clock::now().time_since_epoch().count();
    // One thread reads at a time; the others take the last reading meanwhile.
    if (now - g_readAt.load(std::memory_order_relaxed) < kFresh.count() ||
        g_reading.exchange(true, std::memory_order_acquire))
        return g_idle.load(std::memory_order_relaxed);
    const long runnable = RunnableThreads();
    g_idle.store(runnable >= 0 && runnable < processors, std::memory_order_relaxed);
    g_readAt.store(now, std::memory_order_relaxed);
    g_reading.store(false, std::memory_order_release);
    return g_idle.load(std::memory_order_relaxed);
}
