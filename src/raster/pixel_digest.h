#pragma once
// A digest of what a bitmap shows, to tell the same picture offered again (a clipboard
// manager keeping a program's copy) from a new one without keeping the old pixels.
#include "raster/bitmap.h"

#include <cstddef>
#include <cstdint>

namespace velamo {

// Depends on the size, the format and every pixel's colour; the unused byte of the device
// format, which decoders fill as they like, does not count. Not for hostile input: two
// pictures that differ are told apart but for a chance of one in 2^64.
std::uint64_t pixelDigest(const Bitmap& bitmap);

// The same digest taken row by row, top first, as a decoder finishes the rows: each is
// read while it is still in the cache instead of in a pass of its own.
class RowDigest {
  public:
    // For a bitmap of this size, format and palette (that of `shape`; its pixels are not read).
    explicit RowDigest(const Bitmap& shape);
    void addRow(const std::uint8_t* row);
    // The digest once every row has been added.
    std::uint64_t value() const { return h_; }

  private:
    std::uint64_t h_;
    std::size_t rowBytes_;
    std::uint64_t mask_;
};

} // namespace velamo
