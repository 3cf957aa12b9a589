/*
 * Keeps each thread's window pixels within kWindowPixelBudget through a thread-local list ordered
 * by last use. UseWindowSurface makes a surface's pixels and repaints a window whose pixels were
 * dropped. It then drops the pixels of the thread's least recently used windows while the total is
 * over budget.
 */
#include "windowsurfaces.h"

#include "processthreads.h"
#include "windowpaint.h"

#include <vector>

namespace qelwin {

namespace {

size_t PixelBytes(const Surface &surface)
{
    // Four bytes per pixel: a surface of 786432 pixels counts 3 MiB, so about 21 such fit in the
    // 64 MiB budget.
    return surface.pixels.size() * sizeof(uint32_t);
}

// The thread's own windows whose pixels are made, the most recently used last.
std::vector<std::weak_ptr<WindowRecord>> &UsedWindows()
{
    thread_local std::vector<std::weak_ptr<WindowRecord>> used;
    return used;
}

} // namespace

bool UseWindowSurface(WindowRecord &record)
{
    // Read before Make, after which IsMade is true.
    const bool lost = !record.surface->IsMade() && record.pixelsLost;
    record.surface->Make();
    // The list and pixelsLost belong to the owner thread; another thread only gets the pixels
    // made.
    if (record.threadId != GetCurrentThreadId())
        return false;
    if (lost) {
        record.pixelsLost = false;
        InvalidateRect(record.handle, nullptr, TRUE);
    }
    std::vector<std::weak_ptr<WindowRecord>> &used = UsedWindows();
    std::shared_ptr<WindowRecord> self;
    size_t bytes = 0;
    std::vector<std::weak_ptr<WindowRecord>> kept;
    kept.reserve(used.size() + 1);
    for (const std::weak_ptr<WindowRecord> &weak : used) {
        std::shared_ptr<WindowRecord> window = weak.lock();
        if (window == nullptr || !window->surface->IsMade())
            continue;
        if (window.get() == &record) {
            self = window;
            continue;
        }
        bytes += PixelBytes(*window->surface);
        kept.push_back(window);
    }
    // A window used for the first time is not in the list yet.
    if (self == nullptr)
        self = LookUpWindow(record.handle);
    bytes += PixelBytes(*record.surface);
    // The window being used is not in kept, so it keeps its pixels even when it alone exceeds the
    // budget.
    for (auto oldest = kept.begin(); oldest != kept.end() && bytes > kWindowPixelBudget;) {
        std::shared_ptr<WindowRecord> window = oldest->lock();
        // A surface that a device context draws on now stays.
        if (window == nullptr || window->surface.use_count() > 1) {
            ++oldest;
            continue;
        }
        bytes -= PixelBytes(*window->surface);
        window->surface->Drop();
        window->pixelsLost = true;
        oldest = kept.erase(oldest);
    }
    if (self != nullptr)
        kept.push_back(self);
    used.swap(kept);
    return lost;
}

} // namespace qelwin
