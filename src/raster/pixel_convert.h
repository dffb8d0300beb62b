#pragma once
// Row conversion between the pixel formats and a common BGRX row (the device layout), and
// single-pixel access in any format.
#include "raster/colour.h"
#include "raster/palettes.h"
#include "raster/pixel_format.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velamo {

// One pixel of a BGRX row: bytes B, G, R, X in memory, i.e. 0xXXRRGGBB as a word (the
// engine runs on little-endian machines only).
using Bgrx = std::uint32_t;

inline constexpr Bgrx toBgrx(Colour c) {
    return 0xFF000000u | (Bgrx(redOf(c)) << 16) | (Bgrx(greenOf(c)) << 8) | Bgrx(blueOf(c));
}
inline constexpr Colour fromBgrx(Bgrx p) {
    return rgb(int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF));
}

// Bytes of one row of width pixels, padded to 4 bytes.
std::size_t rowStride(PixelFormat format, int width);

// 5 and 6-bit channels: the stored level nearest to an 8-bit value (ties to the lower
// level), and a level widened back to 8 bits by repeating its high bits (31 -> 255).
int nearestLevel5(int v);
int nearestLevel6(int v);
inline constexpr int expand5(int q) {
    return (q << 3) | (q >> 2);
}
inline constexpr int expand6(int q) {
    return (q << 2) | (q >> 4);
}

// Decodes and encodes rows of one format. Encoding picks the nearest colour of the format
// (palette entries exactly by Euclidean distance); it remembers the last colour, since
// pictures of the screen have long runs of one colour. Not for sharing between threads.
class RowCodec {
  public:
    explicit RowCodec(PixelFormat format);

    PixelFormat format() const { return format_; }

    // count pixels from column x0 of row into out, X = 0xFF.
    void decode(const std::uint8_t* row, int x0, int count, Bgrx* out) const;
    // count pixels from in into row at column x0; other pixels of the row stay.
    void encode(const Bgrx* in, int count, std::uint8_t* row, int x0);

  private:
    int indexOf(Bgrx colour);
    void encodeIndices(const Bgrx* in, int count, std::uint8_t* out);

    PixelFormat format_;
    const NearestIndex* nearest_ = nullptr;
    std::array<Bgrx, 256> paletteBgrx_{};
    // Recently found colours (24 bits) and their palette indices, by a hash of the colour.
    static constexpr int kCacheBits = 12;
    std::array<Bgrx, 1 << kCacheBits> cachedColour_;
    std::array<std::uint8_t, 1 << kCacheBits> cachedIndex_{};
    std::vector<std::uint8_t> indices_;
};

// Colour of pixel x of a row (palette formats read their palette entry).
Colour readPixel(PixelFormat format, const std::vector<Colour>& palette, const std::uint8_t* row,
                 int x);
// Stores the format's nearest colour to c at pixel x of a row; the palette-relative flag is
// ignored (palette formats always take their nearest entry).
void writePixel(PixelFormat format, std::uint8_t* row, int x, Colour c);

} // namespace velamo
