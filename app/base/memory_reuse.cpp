#include "base/memory_reuse.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace zq {

void keepLargeBlocksForReuse()
{
#ifdef __GLIBC__
    // Either setting fixes both: glibc stops adjusting its thresholds once
    // one is set, so they go together.
    mallopt(M_MMAP_THRESHOLD, int(kOwnMappingFrom));
    mallopt(M_TRIM_THRESHOLD, int(kFreeTopKept));
#endif
}

} // namespace zq
