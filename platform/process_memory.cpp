#include "platform/process_memory.h"

#include <cstdlib>  // names the C library (__GLIBC__)
#if defined(__GLIBC__)
#include <malloc.h>
#endif

void return_large_blocks_to_the_system() {
#if defined(__GLIBC__)
    // Fixed values also keep the library from moving them again; the free room kept at the
    // heap's top is twice the threshold, as the library's own rule sets it.
    mallopt(M_MMAP_THRESHOLD, LARGE_BLOCK_BYTES);
    mallopt(M_TRIM_THRESHOLD, 2 * LARGE_BLOCK_BYTES);
    mallopt(M_ARENA_MAX, HEAP_ARENAS);
#endif
}

void hand_back_freed_memory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
