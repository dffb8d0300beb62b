#pragma once
// The fixed palettes of the 1, 4 and 8-bit formats and an exact nearest-entry search.
#include "raster/colour.h"
#include "raster/pixel_format.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velamo {

// The palette a bitmap of this format carries: black and white (1-bit), the 16 VGA colours
// (4-bit), our halftone palette (8-bit); empty for the formats without one. Entry i and
// entry (size - 1 - i) are colour inverses (or close to it), so that inverting the index
// bits inverts the colour.
const std::vector<Colour>& standardPalette(PixelFormat format);

// Nearest palette entry by Euclidean distance in RGB, ties to the lowest index. A table of
// 8x8x8 colour boxes gives the one entry that can win in most boxes; elsewhere the few
// entries that can still win there are compared exactly.
class NearestIndex {
  public:
    explicit NearestIndex(const std::vector<Colour>& palette);

    int size() const { return int(entries_.size()); }
    int find(int r, int g, int b) const {
        const std::uint32_t box =
            boxes_[std::size_t(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3))];
        if (box & kSingle)
            return int(box & 0xFF);
        return findAmong(box, r, g, b);
    }
    int find(Colour c) const { return find(redOf(c), greenOf(c), blueOf(c)); }

  private:
    // A box holds its one entry (kSingle, index in the low byte) or the offset of its
    // candidates in candidates_, a list in index order ending with kEnd.
    static constexpr std::uint32_t kSingle = 0x80000000u;
    static constexpr std::uint16_t kEnd = 0xFFFF;
    int findAmong(std::uint32_t list, int r, int g, int b) const;

    struct Entry {
        int r, g, b;
    };
    std::vector<Entry> entries_;
    std::vector<std::uint32_t> boxes_; // by (r >> 3, g >> 3, b >> 3)
    std::vector<std::uint16_t> candidates_;
};

// The shared search over standardPalette(format); format must have a palette.
const NearestIndex& standardNearest(PixelFormat format);

} // namespace velamo
