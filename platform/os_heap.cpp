// OS_Heap: glibc's malloc limits and trimming (see os_heap.h).
#include "platform/os_heap.h"

#include <malloc.h>

namespace OS_Heap
{

void Tune()
{
    mallopt(M_ARENA_MAX, kHeaps);
    // Setting either of these by hand stops glibc from raising both after a large free.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kOwnMappingBytes));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kOwnMappingBytes));
}

void ReleaseFree()
{
    malloc_trim(0);
}

}  // namespace OS_Heap
