// Staying awake a moment for what a thread waits for.
//
// A thread that sleeps is woken only once its processor has left its sleep state: tens of
// microseconds on a virtual machine (some 25 us on the test machine, whose guest does not
// poll before it halts), many times what a request answered from memory takes. Where
// every processor is busy, a sleeping thread is woken only when the scheduler gets round
// to it: some 5 us per wake-up on the test machine, two to a round trip between threads.
// A thread that expects its answer within microseconds therefore looks for it awake for
// a while before it sleeps. While a processor is idle it only pauses between looks; while
// every processor is busy it yields its processor at each look, so that the thread it
// waits for, or any other, runs meanwhile, and it stays on the run queue rather than
// waiting to be woken. Whether a processor is idle: whether the kernel counts fewer
// runnable threads than the process has processors, as read every few milliseconds.
#pragma once

#include "basetypes.h"

#include <chrono>

#include <sched.h>

// TRUE when fewer threads are runnable than this process has processors to run on, as of
// the last few milliseconds; FALSE when that cannot be told.
BOOL QelProcessorIdle();

// Looks for `done()` without sleeping until it holds or `limit` has passed; answers
// done().
template <class Done>
bool QelWaitAwake(std::chrono::microseconds limit, Done done)
{
    using Clock = std::chrono::steady_clock;
    if (done())
        return true;
    const Clock::time_point end = Clock::now() + limit;
    while (Clock::now() < end) {
        if (QelProcessorIdle()) {
            // Tells the processor that this is a wait, which spares its sibling thread
            // and its power.
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#elif defined(__aarch64__)
            asm volatile("yield");
#endif
        } else {
            sched_yield();
        }
        if (done())
            return true;
    }
    return done();
}
