#include "internal/blockheap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <thread>
#include <vector>

namespace {

using qelcom::BlockHeap;
using qelcom::HeapFree;

constexpr size_t kSlab = BlockHeap::kSlabBytes;

struct Block {
    unsigned char *at;
    size_t bytes;
    unsigned char fill;
};

TEST(BlockHeap, BlocksKeepTheirBytesAndTheHeapCountsThem)
{
    BlockHeap heap(1024 * kSlab);
    std::mt19937 random(7);
    std::vector<Block> blocks;
    for (int k = 0; k < 20000; ++k) {
        const size_t bytes = 1 + random() % BlockHeap::kLargestBlock;
        auto *at = static_cast<unsigned char *>(heap.Allocate(bytes));
        ASSERT_NE(at, nullptr);
        ASSERT_EQ(reinterpret_cast<uintptr_t>(at) % 16, 0u);
        const auto fill = static_cast<unsigned char>(k);
        std::memset(at, fill, bytes);
        blocks.push_back({at, bytes, fill});
        // Now and then a block goes, so that later ones take its place.
        if (random() % 4 == 0) {
            std::swap(blocks[random() % blocks.size()], blocks.back());
            ASSERT_EQ(heap.Free(blocks.back().at), HeapFree::Freed);
            blocks.pop_back();
        }
    }
    EXPECT_EQ(heap.Count(), static_cast<LONG>(blocks.size()));
    for (const Block &block : blocks) {
        for (size_t i = 0; i < block.bytes; ++i)
            ASSERT_EQ(block.at[i], block.fill) << "a block was written over by another";
        ASSERT_EQ(heap.Free(block.at), HeapFree::Freed);
    }
    EXPECT_EQ(heap.Count(), 0);
    // Sizes that it does not serve are left to the caller's other allocator.
    EXPECT_EQ(heap.Allocate(0), nullptr);
    EXPECT_EQ(heap.Allocate(BlockHeap::kLargestBlock + 1), nullptr);
}

TEST(BlockHeap, AFreeIsJudgedByWhereTheAddressLiesAndReadsNothingElse)
{
    BlockHeap heap(4 * kSlab);
    // Before the first block the heap owns no address at all.
    int local = 0;
    EXPECT_EQ(heap.Free(&local), HeapFree::NotHeap);

    auto *block = static_cast<char *>(heap.Allocate(40));
    auto *neighbour = static_cast<char *>(heap.Allocate(40));
    ASSERT_NE(block, nullptr);
    ASSERT_NE(neighbour, nullptr);
    EXPECT_EQ(heap.Free(&local), HeapFree::NotHeap);
    std::vector<char> foreign(64);
    EXPECT_EQ(heap.Free(foreign.data()), HeapFree::NotHeap);
    // Inside a block, inside the slab's header, inside the region where no slab is in use.
    EXPECT_EQ(heap.Free(block + 4), HeapFree::Refused);
    EXPECT_EQ(heap.Free(block + 16), HeapFree::Refused);
    const uintptr_t slab = reinterpret_cast<uintptr_t>(block) & ~(kSlab - 1);
    EXPECT_EQ(heap.Free(reinterpret_cast<void *>(slab)), HeapFree::Refused);
    EXPECT_EQ(heap.Free(reinterpret_cast<void *>(slab + 3 * kSlab + 1024)), HeapFree::Refused);
    EXPECT_EQ(heap.Count(), 2);

    EXPECT_EQ(heap.Free(block), HeapFree::Freed);
    EXPECT_EQ(heap.Free(block), HeapFree::Refused);
    EXPECT_EQ(heap.Count(), 1);
    EXPECT_EQ(heap.Free(neighbour), HeapFree::Freed);
    EXPECT_EQ(heap.Count(), 0);
}

TEST(BlockHeap, SlabsThatFallEmptyServeOtherSizesAndAFullRegionRefusesMore)
{
    const size_t slabs = 4;
    BlockHeap heap(slabs * kSlab);
    for (size_t round = 0; round < 3; ++round) {
        // Each round another size fills the region; it finds room only in the slabs that
        // the sizes before gave back, all but the one that each keeps for itself.
        const size_t bytes = 16 + round * 200;
        std::vector<void *> blocks;
        for (void *block; (block = heap.Allocate(bytes)) != nullptr;)
            blocks.push_back(block);
        EXPECT_EQ(blocks.size(), (slabs - round) * ((kSlab - 1024) / ((bytes + 15) / 16 * 16)));
        EXPECT_EQ(heap.Count(), static_cast<LONG>(blocks.size()));
        for (void *block : blocks)
            ASSERT_EQ(heap.Free(block), HeapFree::Freed);
        // Each address once more: the blocks are free whether their slab stayed or went.
        for (void *block : blocks)
            ASSERT_EQ(heap.Free(block), HeapFree::Refused);
        EXPECT_EQ(heap.Count(), 0);
    }
}

TEST(BlockHeap, SlabsWhoseMemoryWentBackToTheSystemServeAgain)
{
    // More empty slabs than the pool keeps as they are.
    const size_t slabs = 320;
    BlockHeap heap(slabs * kSlab);
    const size_t bytes = BlockHeap::kLargestBlock;
    for (int round = 0; round < 2; ++round) {
        std::vector<unsigned char *> blocks;
        for (void *block; (block = heap.Allocate(bytes)) != nullptr;) {
            std::memset(block, round + 1, bytes);
            blocks.push_back(static_cast<unsigned char *>(block));
        }
        EXPECT_EQ(blocks.size(), slabs * ((kSlab - 1024) / bytes));
        for (unsigned char *block : blocks) {
            ASSERT_EQ(block[bytes - 1], round + 1);
            ASSERT_EQ(heap.Free(block), HeapFree::Freed);
        }
        EXPECT_EQ(heap.Count(), 0);
    }
}

TEST(BlockHeap, ThreadsTakeAndFreeBlocksOfEachOtherAndASecondFreeIsRefusedOnce)
{
    // A small region, so that slabs fall empty and change class while other threads free.
    BlockHeap heap(16 * kSlab);
    const int kThreads = 8;
    std::vector<std::vector<void *>> kept(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&heap, &kept, t] {
            for (int round = 0; round < 200; ++round) {
                const size_t bytes = 16 * (1 + (round + t) % 8);
                std::vector<void *> made;
                for (int k = 0; k < 100; ++k) {
                    if (void *block = heap.Allocate(bytes))
                        made.push_back(block);
                }
                for (size_t k = 0; k < made.size(); ++k) {
                    if (k % 16 == 0)
                        kept[t].push_back(made[k]);
                    else
                        EXPECT_EQ(heap.Free(made[k]), HeapFree::Freed);
                }
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    threads.clear();
    std::vector<void *> all;
    for (const std::vector<void *> &blocks : kept)
        all.insert(all.end(), blocks.begin(), blocks.end());
    EXPECT_EQ(heap.Count(), static_cast<LONG>(all.size()));

    // Two threads free the same blocks: each is freed once and refused once, whichever
    // thread comes first.
    std::vector<int> freed(2, 0), refused(2, 0);
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            for (void *block : all)
                ++(heap.Free(block) == HeapFree::Freed ? freed[t] : refused[t]);
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(freed[0] + freed[1], static_cast<int>(all.size()));
    EXPECT_EQ(refused[0] + refused[1], static_cast<int>(all.size()));
    EXPECT_EQ(heap.Count(), 0);
}

} // namespace
