// A reference taken only while an object still has one: for an object that is found
// without a reference of its own (through a list, or a window), whose last reference may be
// going on another thread at the same time.
#pragma once

#include <atlbase.h>

namespace QelHost {

// `count` is the object's reference count (its m_dwRef); false once it has gone, or is
// going.
inline bool TryAddRefCount(LONG *count)
{
    LONG expected = 1; // a guess; each exchange that fails tells the count that stands
    for (;;) {
        if (expected <= 0)
            return false; // its last reference has gone
        LONG before = CComMultiThreadModel::CompareExchange(count, expected + 1, expected);
        if (before == expected)
            return true;
        expected = before;
    }
}

} // namespace QelHost
