// A heap of small blocks for the BSTRs of this layer, which knows its live blocks by where
// they lie. Internal to the library.
//
// A Get method of a large answer makes a BSTR per text, tens of thousands at once, and
// its client frees them all again. As malloc blocks, each entered in a live set so that a
// free could be checked, every text cost a probe of a large hash table (a cache miss each
// way) and a trip through malloc's slower paths, since so many blocks outgrow its
// per-thread caches. Here blocks of one size class stand side by side in slabs of a region
// of address space that the heap reserves for itself, so that a free is checked by
// arithmetic: an address outside the region is not the heap's; inside, its slab's block
// size says whether it starts a block, and the slab's bitmap whether that block is live.
// A block freed twice, or an address that starts no block, is refused, and nothing is
// read that the heap did not write.
//
// One lock guards the heap, held only to take or give back a block, or a whole array's
// blocks at once (Hold). Slabs that fall empty go to a pool that every size class draws
// from, and a pool that grows past a few megabytes gives its further slabs' memory back
// to the system.
#pragma once

#include "basetypes.h"
#include "srwlock.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace qelcom {

enum class HeapFree {
    Freed,   // a live block of the heap, free now
    Refused, // an address inside the heap that is no live block: freed already, or never made
    NotHeap, // an address outside the heap, for the caller's other allocator to judge
};

class BlockHeap {
public:
    static constexpr size_t kLargestBlock = 512;
    static constexpr size_t kSlabBytes = size_t{64} << 10;

    // `regionBytes` of address space, reserved at the first allocation, a multiple of
    // kSlabBytes.
    explicit BlockHeap(size_t regionBytes);
    ~BlockHeap();
    BlockHeap(const BlockHeap &) = delete;
    BlockHeap &operator=(const BlockHeap &) = delete;

    // A block of `bytes` (1 to kLargestBlock), aligned to 16; NULL when the heap does not
    // serve that size or has no room left, and the caller must use another allocator.
    void *Allocate(size_t bytes);
    HeapFree Free(const void *block);
    // Blocks handed out and not freed.
    LONG Count();

    // The heap's lock, held to free many blocks one after another.
    class Hold {
    public:
        explicit Hold(BlockHeap &heap) : heap_(heap) { AcquireSRWLockExclusive(&heap_.lock_); }
        ~Hold() { ReleaseSRWLockExclusive(&heap_.lock_); }
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
        HeapFree Free(const void *block) { return heap_.FreeHeld(block); }

    private:
        BlockHeap &heap_;
    };

private:
    struct Slab;
    static constexpr size_t kGranule = 16;
    static constexpr size_t kClasses = kLargestBlock / kGranule;

    static void Link(Slab *&head, Slab *slab);
    static void Unlink(Slab *&head, Slab *slab);
    // The region, reserved on the first call; NULL when it cannot be had.
    char *Region();
    bool Reserve();
    // With the lock held: a slab for `sizeClass` from the pool, or a new one of the
    // region; NULL when neither.
    Slab *TakeSlab(uint32_t sizeClass);
    void GiveBackSlab(Slab *slab);
    Slab *SlabAt(size_t index) const;
    // Whether `block` lies in the region, as NotHeap tells; read without the lock.
    bool InRegion(const void *block) const;
    HeapFree FreeHeld(const void *block);

    // Taken for a few dozen instructions at a time, and nearly never wanted by two threads
    // at once.
    SRWLOCK lock_ = SRWLOCK_INIT;
    Slab *withRoom_[kClasses] = {}; // per size class, its slabs that have a free block
    size_t live_ = 0;
    std::atomic<char *> region_{nullptr};
    std::atomic<bool> reserveTried_{false};
    const size_t regionBytes_;
    void *mapping_ = nullptr;
    size_t mappingBytes_ = 0;
    // Slabs of the region in use so far: every address below region_ + slabsUsed_ *
    // kSlabBytes is readable and starts with a slab's header.
    size_t slabsUsed_ = 0;
    uint32_t *pool_ = nullptr; // indexes of the empty slabs, as a stack
    size_t pooled_ = 0;
};

// The heap of BSTRs, which lives as long as the process (allocstats.cpp).
__attribute__((visibility("hidden"))) BlockHeap &BstrHeap();

} // namespace qelcom
