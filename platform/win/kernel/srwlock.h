// Slim reader/writer locks, taken exclusively: the cheapest lock of the system, for holds
// of a few instructions.
//
// The lock is one word: free, taken, or taken with a thread waiting. Taking a free lock
// and giving back one that nobody waits for are one atomic operation each, without a
// call into the kernel; a thread that finds the lock taken sleeps on the word (a futex)
// until the holder gives it back, so that a waiter never spins. Like Windows' own, the
// lock is not recursive and has no owner: the thread that took it gives it back.
#pragma once

#include "basetypes.h"

typedef struct _RTL_SRWLOCK {
    LONG State; // 0 free, 1 taken, 2 taken and wanted
} SRWLOCK, *PSRWLOCK;

#define SRWLOCK_INIT {0}

void InitializeSRWLock(PSRWLOCK lock);
void AcquireSRWLockExclusive(PSRWLOCK lock);
void ReleaseSRWLockExclusive(PSRWLOCK lock);
