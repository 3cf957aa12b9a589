// Whether this build runs under AddressSanitizer. The layer's own small-block heaps step
// aside there: the sanitizer checks each malloc block's bounds and its use after free,
// and finds the blocks that leak, which it cannot do for blocks carved out of a heap's
// slabs.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define QEL_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QEL_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef QEL_ADDRESS_SANITIZER
constexpr bool kQelAddressSanitizer = true;
#else
constexpr bool kQelAddressSanitizer = false;
#endif
