// The BSTRs of an array, freed together (bstr.cpp). Internal to the library.
#pragma once

#include "bstr.h"

#include <cstddef>

namespace qelcom {

// Frees each of `count` BSTRs as SysFreeString does and clears its slot, holding the
// heap's lock once for them all: the arrays of a large answer hold tens of thousands.
__attribute__((visibility("hidden"))) void FreeBstrs(BSTR *texts, size_t count);

} // namespace qelcom
