// The pixels of window surfaces, made when first used and kept within a budget per
// thread (inside this layer only; not part of windows.h).
//
// Each window draws on a surface of its own size, so a thread with many windows shown
// (a workspace of hundreds of views, each a host window with a control and its tree)
// would hold all their pixels at once. A thread keeps at most kWindowPixelBudget bytes
// of the pixels of its own windows: past it, the pixels of those it used least recently
// are let go of, as the platform lets go of what a window showed once it is covered. Such
// a window is painted anew, whole, when it is next drawn on or read, through WM_PAINT.
#pragma once

#include "windowtable.h"

#include <cstddef>

namespace qelwin {

constexpr size_t kWindowPixelBudget = size_t(64) << 20;

// Before the window's surface is drawn on or read: makes its pixels, and when they had
// been let go of, invalidates the window whole, so that it is painted again; then, on
// the window's own thread, lets go of the pixels of the thread's other windows past the
// budget, those used least recently first (none that a device context holds). True when
// the window's pixels had been let go of.
bool UseWindowSurface(WindowRecord &record);

} // namespace qelwin
