#pragma once

#include <cstddef>

namespace zq {

// Large blocks (a page's picture while it fades in is 4 MB in a 1280 x 800
// window) are taken from the process's heap and kept there once freed, for
// the next one. glibc's defaults map each one afresh and give it back on
// free: every picture then faults in each page of its memory again, and a
// page switch that frees the old page returns the heap's top to the system
// only to take it back a frame later.
void keepLargeBlocksForReuse();

// Blocks at least this large are still mapped on their own (and go back to
// the system when freed), and free memory beyond this much at the heap's top
// is returned.
constexpr std::size_t kOwnMappingFrom = std::size_t(32) << 20;
constexpr std::size_t kFreeTopKept = std::size_t(64) << 20;

// The free memory the heap holds, in bytes, whether or not the system still
// backs it (0 where it cannot be told).
std::size_t heapFreeBytes();
// The process's own memory the system backs now (not its files'), in bytes
// (0 where it cannot be told).
std::size_t residentPrivateBytes();

// Gives every free page of the heap back to the system, the kept blocks'
// too: for when large work is over and has left far more free than the
// next pictures need. The next large block faults its memory in afresh.
void returnFreeMemory();

} // namespace zq
