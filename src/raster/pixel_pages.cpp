#include "raster/pixel_pages.h"

#include <mutex>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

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

namespace {

// The pages [from, from + size) lie on, as madvise wants them.
void advisePages(std::uint8_t* from, std::size_t size, int advice) noexcept {
    if (size == 0)
        return;
    const std::uintptr_t page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = std::uintptr_t(from) & ~(page - 1);
    ::madvise(reinterpret_cast<void*>(start), std::uintptr_t(from) + size - start, advice);
}

} // namespace

void useSmallPixelPages(std::uint8_t* from, std::size_t size) noexcept {
    advisePages(from, size, MADV_NOHUGEPAGE);
}

void populatePixelPages(std::uint8_t* from, std::size_t size) noexcept {
    // Fails on kernels before 5.14: the first writes then take the faults, as without it.
    advisePages(from, size, MADV_POPULATE_WRITE);
}

void unmapPixelBlock(std::uint8_t* block, std::size_t size) noexcept {
    ::munmap(block, size);
}

namespace {

// Taken and freed by the capture's worker and by the window thread alike.
struct Spare {
    std::mutex mutex;
    bool keep = false;
    std::uint8_t* block = nullptr;
    std::size_t capacity = 0;
};

Spare& spare() {
    static Spare s;
    return s;
}

// The block kept, no longer kept; unmapped by the caller outside the lock.
std::pair<std::uint8_t*, std::size_t> dropSpare(Spare& s) {
    return {std::exchange(s.block, nullptr), std::exchange(s.capacity, 0)};
}

void unmap(const std::pair<std::uint8_t*, std::size_t>& block) noexcept {
    if (block.first)
        unmapPixelBlock(block.first, block.second);
}

} // namespace

std::uint8_t* takeSparePixelBlock(std::size_t size, std::size_t& capacity) noexcept {
    Spare& s = spare();
    std::lock_guard lock(s.mutex);
    // A block much larger than asked for would keep its surplus for the picture's life.
    if (!s.block || s.capacity < size || s.capacity - size > s.capacity / 4)
        return nullptr;
    const auto [block, held] = dropSpare(s);
    capacity = held;
    return block;
}

void freePixelBlock(std::uint8_t* block, std::size_t capacity) noexcept {
    Spare& s = spare();
    std::pair<std::uint8_t*, std::size_t> unused{block, capacity};
    {
        std::lock_guard lock(s.mutex);
        if (s.keep) {
            // The newest is kept: the next picture is likeliest to have its size.
            unused = dropSpare(s);
            s.block = block;
            s.capacity = capacity;
        }
    }
    unmap(unused);
}

void keepSparePixelBlocks(bool on) noexcept {
    {
        std::lock_guard lock(spare().mutex);
        spare().keep = on;
    }
    if (!on)
        releaseSparePixelBlocks();
}

void releaseSparePixelBlocks() noexcept {
    std::pair<std::uint8_t*, std::size_t> unused;
    {
        std::lock_guard lock(spare().mutex);
        unused = dropSpare(spare());
    }
    unmap(unused);
}

std::size_t sparePixelBytes() noexcept {
    std::lock_guard lock(spare().mutex);
    return spare().capacity;
}

} // namespace velamo
