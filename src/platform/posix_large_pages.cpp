/*
 * Asks the kernel for huge pages where MADV_HUGEPAGE exists; elsewhere it does nothing.
 */
#include "platform/large_pages.h"

#include <sys/mman.h>

#include <cstdint>

namespace velamo {

void adviseLargePages(void* block, std::size_t size) noexcept {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kPage = 4096;
    // Start rounds up and end down, to stay inside the block: address 5000 with size 10000 advises
    // 8192 to 12288.
    const auto start = (reinterpret_cast<std::uintptr_t>(block) + kPage - 1) & ~(kPage - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + size) & ~(kPage - 1);
    if (end > start)
        madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
#else
    (void)block;
    (void)size;
#endif
}

} // namespace velamo
