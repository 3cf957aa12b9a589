// The blocks of CStrings: short ones are kept when freed and handed out again. Internal to
// the framework.
//
// An answer of ten thousand variables makes and frees three texts of each at once, on
// both sides of the transfer. malloc keeps only a few free blocks of a size per thread;
// the others go through its bins, and any large block made or freed between (the
// answer's arrays) first merges every block of those bins, so that the next ten thousand
// texts come out of its slowest paths. So the framework keeps freed blocks of the short
// sizes itself, a list per size under one slim lock, up to a few megabytes, and hands
// them out again before it asks malloc. Sanitized builds ask malloc for every block.
#pragma once

#include <cstddef>

namespace qelafx {

// A block of at least `bytes`; NULL when memory runs out.
void *TakeStringBlock(size_t bytes);
// Gives back a block that TakeStringBlock made for the same `bytes`.
void GiveBackStringBlock(void *block, size_t bytes);

} // namespace qelafx
