/*
 * Tunes glibc's allocator: a mapping threshold fixed once per process, and a trim of free memory
 * on request.
 */
#include "ProcessMemory.h"

#include <malloc.h>
#include <mutex>

namespace Pallesk::ProcessMemory {

void keepLargeBlocksMapped()
{
    static std::once_flag once;
    std::call_once(once, [] { (void)::mallopt(M_MMAP_THRESHOLD, 4 * 1024 * 1024); });
}

void releaseFreedMemory()
{
    (void)::malloc_trim(0);
}

} // namespace Pallesk::ProcessMemory
