#pragma once
// Pixel memory of whole pictures, mapped block by block: freeing a picture gives its memory
// back to the system at once, and the block asks for large pages, so that filling it takes
// a few faults instead of one per small page (on some machines these cost more than the
// work done on the pixels).
#include <cstddef>
#include <cstdint>

namespace velamo {

// A fresh zeroed block of size bytes; null when the system has none to give.
std::uint8_t* mapPixelBlock(std::size_t size) noexcept;
// The block grown to newSize, moved if need be, its bytes kept; null (the old block kept)
// when it cannot grow.
std::uint8_t* remapPixelBlock(std::uint8_t* block, std::size_t oldSize,
                              std::size_t newSize) noexcept;
// Small pages for [from, from + size) of a block not yet written, for pages populated
// beside their writer: there the number of faults costs nothing, while a fresh large page
// can cost more than all its small ones (on a virtual machine whose free memory goes back to
// the host, about 3 ms).
void useSmallPixelPages(std::uint8_t* from, std::size_t size) noexcept;
// Has the system give the pages of [from, from + size) now, as first writes would, without
// changing a byte. Run beside the thread that is to fill them, it takes their faults off
// that thread: on some machines a fresh page costs more than the work done on it.
void populatePixelPages(std::uint8_t* from, std::size_t size) noexcept;
void unmapPixelBlock(std::uint8_t* block, std::size_t size) noexcept;

// Freed picture memory kept for the next picture: a block whose pages are already there
// takes neither faults to fill nor a free to give back, in the capture's path. At most one
// block is kept, and only while keeping is allowed (off by default).

// A kept block of at least size bytes and not much more, taken over with its capacity
// (written to capacity); null when none fits.
std::uint8_t* takeSparePixelBlock(std::size_t size, std::size_t& capacity) noexcept;
// A block being freed: kept for the next picture when allowed (the one kept before is then
// unmapped), unmapped otherwise.
void freePixelBlock(std::uint8_t* block, std::size_t capacity) noexcept;
// Whether freed blocks may be kept; turning it off gives back the one kept.
void keepSparePixelBlocks(bool on) noexcept;
// Gives back the block kept, if any: for when the program is to hold as little as it can.
void releaseSparePixelBlocks() noexcept;
// Bytes held in the block kept (for memory accounting).
std::size_t sparePixelBytes() noexcept;

} // namespace velamo
