#include "internal/blockheap.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>

namespace qelcom {

namespace {

// The header of a slab stands in its first kHeaderBytes; its blocks follow.
constexpr size_t kHeaderBytes = 1024;
constexpr size_t kMostBlocks = (BlockHeap::kSlabBytes - kHeaderBytes) / 16;
constexpr size_t kBitmapWords = (kMostBlocks + 63) / 64;

// Empty slabs that the pool keeps as they are, ready for the next burst of texts: a large
// answer fills a few dozen. Memory of further ones goes back to the system.
constexpr size_t kKeptSlabs = 256;

} // namespace

struct BlockHeap::Slab {
    // The size class + 1 while the slab serves that class, 0 while it lies in the pool (as
    // after its memory went back to the system, which reads as zeros).
    uint32_t sizeClass;
    uint32_t blockBytes;
    uint32_t capacity;
    uint32_t live;
    uint32_t firstFreeWord; // no word before it has a free block
    Slab *next;             // in its class's list of slabs with room
    Slab *prev;
    // A bit per block, set while the block is live; the bits past the last block are set.
    uint64_t used[kBitmapWords];
};

static_assert(kHeaderBytes % 16 == 0, "blocks stay aligned to 16");

void BlockHeap::Link(Slab *&head, Slab *slab)
{
    slab->prev = nullptr;
    slab->next = head;
    if (head != nullptr)
        head->prev = slab;
    head = slab;
}

void BlockHeap::Unlink(Slab *&head, Slab *slab)
{
    if (slab->prev != nullptr)
        slab->prev->next = slab->next;
    else
        head = slab->next;
    if (slab->next != nullptr)
        slab->next->prev = slab->prev;
    slab->next = slab->prev = nullptr;
}

BlockHeap::BlockHeap(size_t regionBytes) : regionBytes_(regionBytes / kSlabBytes * kSlabBytes)
{
    static_assert(sizeof(Slab) <= kHeaderBytes, "the header fits before the blocks");
}

BlockHeap::~BlockHeap()
{
    if (mapping_ != nullptr)
        munmap(mapping_, mappingBytes_);
    delete[] pool_;
}

char *BlockHeap::Region()
{
    char *region = region_.load(std::memory_order_acquire);
    if (region != nullptr || reserveTried_.load(std::memory_order_acquire))
        return region;
    Hold hold(*this);
    if (!reserveTried_.load(std::memory_order_relaxed)) {
        Reserve();
        reserveTried_.store(true, std::memory_order_release);
    }
    return region_.load(std::memory_order_relaxed);
}

bool BlockHeap::Reserve()
{
    // Address space only: no memory is committed until a slab is first used, and a slab
    // is aligned to its size so that any address finds its slab's header.
    const size_t bytes = regionBytes_ + kSlabBytes;
    void *mapping = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapping == MAP_FAILED)
        return false;
    pool_ = new (std::nothrow) uint32_t[regionBytes_ / kSlabBytes];
    if (pool_ == nullptr) {
        munmap(mapping, bytes);
        return false;
    }
    mapping_ = mapping;
    mappingBytes_ = bytes;
    const uintptr_t start = (reinterpret_cast<uintptr_t>(mapping) + kSlabBytes - 1) & ~(kSlabBytes - 1);
    region_.store(reinterpret_cast<char *>(start), std::memory_order_release);
    return true;
}

BlockHeap::Slab *BlockHeap::SlabAt(size_t index) const
{
    return reinterpret_cast<Slab *>(region_.load(std::memory_order_relaxed) + index * kSlabBytes);
}

BlockHeap::Slab *BlockHeap::TakeSlab(uint32_t sizeClass)
{
    Slab *slab = nullptr;
    if (pooled_ > 0) {
        slab = SlabAt(pool_[--pooled_]);
    } else {
        if ((slabsUsed_ + 1) * kSlabBytes > regionBytes_)
            return nullptr;
        slab = SlabAt(slabsUsed_);
        if (mprotect(slab, kSlabBytes, PROT_READ | PROT_WRITE) != 0)
            return nullptr;
        ++slabsUsed_;
    }
    const uint32_t blockBytes = (sizeClass + 1) * kGranule;
    slab->sizeClass = sizeClass + 1;
    slab->blockBytes = blockBytes;
    slab->capacity = static_cast<uint32_t>((kSlabBytes - kHeaderBytes) / blockBytes);
    slab->live = 0;
    slab->firstFreeWord = 0;
    slab->next = slab->prev = nullptr;
    std::memset(slab->used, 0, sizeof slab->used);
    for (size_t block = slab->capacity; block < kBitmapWords * 64; ++block)
        slab->used[block / 64] |= uint64_t{1} << (block % 64);
    return slab;
}

void BlockHeap::GiveBackSlab(Slab *slab)
{
    slab->sizeClass = 0;
    const size_t index = (reinterpret_cast<char *>(slab) - region_.load(std::memory_order_relaxed)) / kSlabBytes;
    pool_[pooled_++] = static_cast<uint32_t>(index);
    if (pooled_ > kKeptSlabs)
        madvise(slab, kSlabBytes, MADV_DONTNEED);
}

void *BlockHeap::Allocate(size_t bytes)
{
    if (bytes == 0 || bytes > kLargestBlock || Region() == nullptr)
        return nullptr;
    const uint32_t sizeClass = static_cast<uint32_t>((bytes - 1) / kGranule);
    Hold hold(*this);
    Slab *&withRoom = withRoom_[sizeClass];
    Slab *slab = withRoom;
    if (slab == nullptr) {
        slab = TakeSlab(sizeClass);
        if (slab == nullptr)
            return nullptr;
        Link(withRoom, slab);
    }
    // The slab has room, so a word with a clear bit lies at or after the hint.
    uint32_t word = slab->firstFreeWord;
    while (slab->used[word] == ~uint64_t{0})
        ++word;
    const unsigned bit = static_cast<unsigned>(__builtin_ctzll(~slab->used[word]));
    slab->used[word] |= uint64_t{1} << bit;
    slab->firstFreeWord = word;
    if (++slab->live == slab->capacity)
        Unlink(withRoom, slab);
    ++live_;
    const size_t block = size_t{word} * 64 + bit;
    return reinterpret_cast<char *>(slab) + kHeaderBytes + block * slab->blockBytes;
}

bool BlockHeap::InRegion(const void *block) const
{
    const char *region = region_.load(std::memory_order_acquire);
    const uintptr_t address = reinterpret_cast<uintptr_t>(block);
    const uintptr_t start = reinterpret_cast<uintptr_t>(region);
    return region != nullptr && address >= start && address - start < regionBytes_;
}

HeapFree BlockHeap::Free(const void *block)
{
    if (!InRegion(block))
        return HeapFree::NotHeap;
    Hold hold(*this);
    return FreeHeld(block);
}

HeapFree BlockHeap::FreeHeld(const void *block)
{
    if (!InRegion(block))
        return HeapFree::NotHeap;
    const uintptr_t start = reinterpret_cast<uintptr_t>(region_.load(std::memory_order_relaxed));
    const size_t index = (reinterpret_cast<uintptr_t>(block) - start) / kSlabBytes;
    const size_t offset = (reinterpret_cast<uintptr_t>(block) - start) % kSlabBytes;
    if (index >= slabsUsed_ || offset < kHeaderBytes)
        return HeapFree::Refused;
    Slab *slab = SlabAt(index);
    if (slab->sizeClass == 0)
        return HeapFree::Refused;
    const size_t place = offset - kHeaderBytes;
    const size_t number = place / slab->blockBytes;
    if (place % slab->blockBytes != 0 || number >= slab->capacity)
        return HeapFree::Refused;
    uint64_t &word = slab->used[number / 64];
    const uint64_t mask = uint64_t{1} << (number % 64);
    if ((word & mask) == 0)
        return HeapFree::Refused;
    word &= ~mask;
    slab->firstFreeWord = std::min(slab->firstFreeWord, static_cast<uint32_t>(number / 64));
    --live_;
    Slab *&withRoom = withRoom_[slab->sizeClass - 1];
    if (slab->live-- == slab->capacity)
        Link(withRoom, slab);
    // A class keeps its last slab with room even when empty, so that a text made and
    // freed over and over does not move a slab to the pool and back each time.
    if (slab->live == 0 && (withRoom != slab || slab->next != nullptr)) {
        Unlink(withRoom, slab);
        GiveBackSlab(slab);
    }
    return HeapFree::Freed;
}

LONG BlockHeap::Count()
{
    Hold hold(*this);
    return static_cast<LONG>(live_);
}

} // namespace qelcom
