/*
 * Hands out private anonymous mappings, turning the system's MAP_FAILED into null, and gives the
 * large-page advice both when a block is created and when it grows.
 */
#include "raster/pixel_pages.h"

#include <sys/mman.h>

namespace velamo {

namespace {

constexpr std::size_t kLargePage = std::size_t(2) << 20;

void adviseLargePages(void* block, std::size_t size) noexcept {
    // A 4K picture then takes about twenty page faults instead of eight thousand.
    if (size >= kLargePage)
        ::madvise(block, size, MADV_HUGEPAGE);
}

} // namespace

std::uint8_t* mapPixelBlock(std::size_t size) noexcept {
    void* block = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED)
        return nullptr;
    // The advice is a hint whose result is ignored, so a refusal still leaves a usable block.
    adviseLargePages(block, size);
    return static_cast<std::uint8_t*>(block);
}

std::uint8_t* remapPixelBlock(std::uint8_t* block, std::size_t oldSize,
                              std::size_t newSize) noexcept {
    void* grown = ::mremap(block, oldSize, newSize, MREMAP_MAYMOVE);
    if (grown == MAP_FAILED)
        return nullptr;
    // Asked again because growth can cross the threshold: a block going from 1 MiB to 3 MiB gets
    // its first advice here.
    adviseLargePages(grown, newSize);
    return static_cast<std::uint8_t*>(grown);
}

void unmapPixelBlock(std::uint8_t* block, std::size_t size) noexcept {
    ::munmap(block, size);
}

} // namespace velamo
