#include "base/memory_reuse.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif
#ifdef __linux__
#include <unistd.h>

#include <cstdio>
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

std::size_t heapFreeBytes()
{
#ifdef __GLIBC__
    return mallinfo2().fordblks;
#else
    return 0;
#endif
}

std::size_t residentPrivateBytes()
{
#ifdef __linux__
    // Pages resident, and of those the ones a file backs.
    std::FILE *statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    unsigned long size = 0;
    unsigned long resident = 0;
    unsigned long shared = 0;
    const bool read = std::fscanf(statm, "%lu %lu %lu", &size, &resident, &shared) == 3;
    std::fclose(statm);
    if (!read || shared > resident)
        return 0;
    return std::size_t(resident - shared) * std::size_t(sysconf(_SC_PAGESIZE));
#else
    return 0;
#endif
}

void returnFreeMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace zq
