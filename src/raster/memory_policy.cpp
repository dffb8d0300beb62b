#include "raster/memory_policy.h"

#include "raster/pixel_pages.h"

#include <malloc.h>

namespace velamo {

namespace {
// Below the smallest picture worth keeping apart, above the program's everyday allocations.
constexpr int kOwnPagesFrom = 256 * 1024;
} // namespace

void useFreshPagesForLargeBlocks() {
    // Setting it also stops glibc from raising the threshold after large frees, which is
    // what kept a few pictures' worth of freed memory in the heap.
    mallopt(M_MMAP_THRESHOLD, kOwnPagesFrom);
    mallopt(M_TRIM_THRESHOLD, kOwnPagesFrom);
}

void reusePictureMemory() {
    keepSparePixelBlocks(true);
}

void returnFreeHeapPages() {
    malloc_trim(0);
}

} // namespace velamo
