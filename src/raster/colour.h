#pragma once
// Colour values as the editor passes them around: 0x00BBGGRR, red in the low byte.
#include <cstdint>

namespace velamo {

using Colour = std::uint32_t;

// All bits set: what a pixel read outside the bitmap gives.
inline constexpr Colour kInvalidColour = 0xFFFFFFFFu;
// Flag of a palette-relative colour: a bitmap with a palette takes its nearest entry.
inline constexpr Colour kPaletteRelative = 0x02000000u;

inline constexpr Colour rgb(int r, int g, int b) {
    return Colour(r & 0xFF) | (Colour(g & 0xFF) << 8) | (Colour(b & 0xFF) << 16);
}
inline constexpr int redOf(Colour c) {
    return int(c & 0xFF);
}
inline constexpr int greenOf(Colour c) {
    return int((c >> 8) & 0xFF);
}
inline constexpr int blueOf(Colour c) {
    return int((c >> 16) & 0xFF);
}

} // namespace velamo
