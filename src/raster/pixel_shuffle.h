#pragma once
// Rows of device pixels (B, G, R, X) to and from three-byte pixels, four pixels a step
// through one byte shuffle. Each is built for several instruction sets; the best is picked
// at load time.
#include <cstdint>

namespace velamo {

// Device to B, G, R (a BMP's 24-bit row); dst takes 3 * width bytes.
void deviceTo24(const std::uint8_t* src, int width, std::uint8_t* dst);
// Device to R, G, B (what libjpeg takes); rgb takes 3 * width bytes.
void bgrxToRgb(const std::uint8_t* src, int width, std::uint8_t* rgb);
// R, G, B to device pixels, X set to 0xFF. Reads 4 bytes past the 3 * width it uses.
void rgbToDevice(const std::uint8_t* rgb, int width, std::uint8_t* out);

} // namespace velamo
