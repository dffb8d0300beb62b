#pragma once
// A digest of what a bitmap shows, to tell the same picture offered again (a clipboard
// manager keeping a program's copy) from a new one without keeping the old pixels.
#include "raster/bitmap.h"

#include <cstdint>

namespace velamo {

// Depends on the size, the format and every pixel's colour; the unused byte of the device
// format, which decoders fill as they like, does not count. Not for hostile input: two
// pictures that differ are told apart but for a chance of one in 2^64.
std::uint64_t pixelDigest(const Bitmap& bitmap);

} // namespace velamo
