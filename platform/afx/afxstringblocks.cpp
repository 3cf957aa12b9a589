#include "afxstringblocks.h"

#include <sanitizers.h>
#include <srwlock.h>

#include <new>

namespace qelafx {

namespace {

constexpr size_t kGranule = 16;
constexpr size_t kLongestKept = 256;
constexpr size_t kSizes = kLongestKept / kGranule;
// Enough for the texts of the largest answers between two of them.
constexpr size_t kKeptBytes = size_t{4} << 20;

struct FreeBlock {
    FreeBlock *next;
};

// Never destroyed: strings of static objects are freed after every destructor may have
// run. The blocks that it keeps at the end are the process's until it ends.
struct KeptBlocks {
    SRWLOCK lock = SRWLOCK_INIT;
    FreeBlock *free[kSizes] = {};
    size_t bytes = 0;
};

KeptBlocks &Kept()
{
    static KeptBlocks *kept = new KeptBlocks;
    return *kept;
}

// The size that blocks of `bytes` are made with, and its list; kSizes for a block too
// long to keep.
size_t SizeOf(size_t bytes)
{
    return kQelAddressSanitizer || bytes > kLongestKept ? kSizes : (bytes - 1) / kGranule;
}

} // namespace

void *TakeStringBlock(size_t bytes)
{
    const size_t size = SizeOf(bytes);
    if (size == kSizes)
        return ::operator new(bytes, std::nothrow);
    KeptBlocks &kept = Kept();
    AcquireSRWLockExclusive(&kept.lock);
    FreeBlock *block = kept.free[size];
    if (block != nullptr) {
        kept.free[size] = block->next;
        kept.bytes -= (size + 1) * kGranule;
    }
    ReleaseSRWLockExclusive(&kept.lock);
    return block != nullptr ? static_cast<void *>(block) : ::operator new((size + 1) * kGranule, std::nothrow);
}

void GiveBackStringBlock(void *block, size_t bytes)
{
    const size_t size = SizeOf(bytes);
    if (size != kSizes) {
        KeptBlocks &kept = Kept();
        AcquireSRWLockExclusive(&kept.lock);
        const bool keep = kept.bytes < kKeptBytes;
        if (keep) {
            FreeBlock *freed = new (block) FreeBlock{kept.free[size]};
            kept.free[size] = freed;
            kept.bytes += (size + 1) * kGranule;
        }
        ReleaseSRWLockExclusive(&kept.lock);
        if (keep)
            return;
    }
    ::operator delete(block);
}

} // namespace qelafx
