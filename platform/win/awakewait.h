// Staying awake a moment for what a thread waits for, where that costs nobody anything.
//
// A thread that sleeps is woken only once its processor has left its sleep state: tens of
// microseconds on a virtual machine (some 25 us on the test machine, whose guest does not
// poll before it halts), many times what a request answered from memory takes. A thread
// that expects its answer within microseconds therefore looks for it awake for a while
// before it sleeps. But where every processor is busy, a thread that stays awake keeps a
// processor from a thread that waits to run, perhaps the one that it waits for, whereas a
// sleeping thread is woken there at once, since no processor sleeps. So a thread stays
// awake only while a processor is idle: while the kernel counts fewer runnable threads
// than the process has processors, as read every few milliseconds.
#pragma once

#include "basetypes.h"

#include <chrono>

// TRUE when fewer threads are runnable than this process has processors to run on, as of
// the last few milliseconds; FALSE when that cannot be told.
BOOL QelProcessorIdle();

// Looks for `done()` without sleeping until it holds, `limit` has passed, or no
// processor is idle any longer; answers done().
template <class Done>
bool QelWaitAwake(std::chrono::microseconds limit, Done done)
{
    using Clock = std::chrono::steady_clock;
    if (done())
        return true;
    const Clock::time_point end = Clock::now() + limit;
    while (QelProcessorIdle() && Clock::now() < end) {
        // Tells the processor that this is a wait, which spares its sibling thread and
        // its power.
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        asm volatile("yield");
#endif
        if (done())
            return true;
    }
    return done();
}
