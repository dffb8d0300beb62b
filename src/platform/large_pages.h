#pragma once
// Pixel memory of a whole picture is written at once right after it is allocated; asking
// for large pages lets the system map it in a few large steps instead of one fault per small
// page, which on some machines costs more than the work done on the pixels.
#include <cstddef>

namespace velamo {

// Alignment that lets a block be mapped with large pages, for blocks of at least
// kLargePageBlock bytes.
inline constexpr std::size_t kLargePageAlignment = std::size_t(2) << 20;
inline constexpr std::size_t kLargePageBlock = std::size_t(4) << 20;

// Advises the system that the block is best mapped with large pages. Does nothing where
// there are none, and never fails.
void adviseLargePages(void* block, std::size_t size) noexcept;

} // namespace velamo
