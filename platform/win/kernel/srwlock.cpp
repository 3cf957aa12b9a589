#include "srwlock.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

enum : LONG { kFree = 0, kTaken = 1, kWanted = 2 };

} // namespace

void InitializeSRWLock(PSRWLOCK lock)
{
    __atomic_store_n(&lock->State, kFree, __ATOMIC_RELAXED);
}

void AcquireSRWLockExclusive(PSRWLOCK lock)
{
    LONG free = kFree;
    if (__atomic_compare_exchange_n(&lock->State, &free, kTaken, false, __ATOMIC_ACQUIRE, __ATOMIC_RELAXED))
        return;
    // Marked wanted, so that the holder wakes a sleeper when it gives the lock back; the
    // lock taken so is marked wanted too, since another thread may sleep on it still.
    while (__atomic_exchange_n(&lock->State, kWanted, __ATOMIC_ACQUIRE) != kFree)
        syscall(SYS_futex, &lock->State, FUTEX_WAIT_PRIVATE, kWanted, nullptr, nullptr, 0);
}

void ReleaseSRWLockExclusive(PSRWLOCK lock)
{
    if (__atomic_exchange_n(&lock->State, kFree, __ATOMIC_RELEASE) == kWanted)
        syscall(SYS_futex, &lock->State, FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}
