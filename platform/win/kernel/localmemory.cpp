/*
 * Tracks the blocks allocated for callers in a mutex-guarded set. AllocateLocal adds each one and
 * LocalFree removes it before freeing, so only addresses still in the set reach free.
 */
#include "localmemory.h"

#include "lasterror.h"
#include "winerror.h"

#include <cstdlib>
#include <mutex>
#include <unordered_set>

namespace {

struct LiveBlocks {
    std::mutex lock;
    std::unordered_set<HLOCAL> blocks;
};

// Never destroyed: a module's static destructors may still free a block at process exit.
LiveBlocks &Live()
{
    static LiveBlocks *live = new LiveBlocks;
    return *live;
}

} // namespace

HLOCAL qelwin::AllocateLocal(SIZE_T bytes)
{
    // 0 bytes becomes 1 so each block is a distinct non-null address.
    HLOCAL block = std::malloc(bytes != 0 ? bytes : 1);
    if (block == nullptr)
        return nullptr;
    LiveBlocks &live = Live();
    // If the set insert throws, the block is freed and the caller sees NULL; no last error is set
    // here.
    try {
        std::lock_guard<std::mutex> hold(live.lock);
        live.blocks.insert(block);
    } catch (const std::bad_alloc &) {
        std::free(block);
        return nullptr;
    }
    return block;
}

HLOCAL LocalFree(HLOCAL memory)
{
    if (memory == nullptr)
        return nullptr;
    LiveBlocks &live = Live();
    {
        std::lock_guard<std::mutex> hold(live.lock);
        // Removing under the lock and freeing after it means two concurrent frees of one block
        // reach free at most once.
        if (live.blocks.erase(memory) == 0) {
            SetLastError(ERROR_INVALID_HANDLE);
            return memory;
        }
    }
    std::free(memory);
    return nullptr;
}
