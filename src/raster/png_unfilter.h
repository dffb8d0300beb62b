#pragma once
// Undoing the PNG row filters (None, Sub, Up, Average, Paeth) of 8-bit RGB and RGBA rows:
// the plain version every processor runs, and vector versions for processors with SSE4.1.
#include <cstddef>
#include <cstdint>

namespace velamo {

// One row's filter undone: from the raw bytes in (n of them, bpp 3 or 4 a pixel), with the
// row above (unfiltered; zeros for the first row), into out. False for an unknown filter.
bool unfilterRow(int filter, int bpp, const std::uint8_t* in, const std::uint8_t* above,
                 std::uint8_t* out, std::size_t n);

// Whether this processor runs the vector versions below.
bool hasVectorUnfilter();

// As unfilterRow for an RGBA row of width pixels.
bool unfilterRgbaRowVector(int filter, const std::uint8_t* in, const std::uint8_t* above,
                           std::uint8_t* out, int width);

// An RGB row of width pixels unfiltered straight into device pixels (B, G, R, X with X
// 0xFF): above is the device row above (zeros for the first row). Every pixel is read
// before it or any pixel after it is written, and nothing past in + 3 * width is read, so
// out may lie in the same memory as in, at least width bytes before it.
bool unfilterRgbToDeviceVector(int filter, const std::uint8_t* in, const std::uint8_t* above,
                               std::uint8_t* out, int width);

// Whether the filter is one whose pixels depend on the pixel before (Average, Paeth).
bool isChainFilter(int filter);

// Two RGB rows of chain filters as two calls of the above, the second (raw bytes in2) into
// the device row after out, in one loop that runs the two chains side by side. out may lie
// in the same memory as in, at least 5 * width bytes before it. False when either filter is
// not a chain filter.
bool unfilterRgbPairToDeviceVector(int filter, const std::uint8_t* in, int filter2,
                                   const std::uint8_t* in2, const std::uint8_t* above,
                                   std::uint8_t* out, int width);

} // namespace velamo
