#pragma once
// The fixed palettes of the 1, 4 and 8-bit formats and an exact nearest-entry search.
#include "platform/colour.h"
#include "platform/pixel_format.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velamo {

// The palette a bitmap of this format carries: black and white (1-bit), the 16 VGA colours
// (4-bit), our halftone palette (8-bit); empty for the formats without one. Entry i and
// entry (size - 1 - i) are colour inverses (or close to it), so that inverting the index
// bits inverts the colour.
const std::vector<Colour>& standardPalette(PixelFormat format);

// Nearest palette entry by Euclidean distance in RGB, ties to the lowest index. A 15-bit
// cell table narrows each search to the few entries that can win inside the cell; the
// result is still exact.
class NearestIndex {
public:
    explicit NearestIndex(const std::vector<Colour>& palette);

    int size() const { return int(entries_.size()); }
    int find(int r, int g, int b) const;
    int find(Colour c) const { return find(redOf(c), greenOf(c), blueOf(c)); }

private:
    struct Entry {
        int r, g, b;
    };
    std::vector<Entry> entries_;
    // Per cell (r>>3, g>>3, b>>3): offset into candidates_ and the number of candidates.
    std::vector<std::uint32_t> cellStart_;
    std::vector<std::uint16_t> cellCount_;
    std::vector<std::uint8_t> candidates_;
};

// The shared search over standardPalette(format); format must have a palette.
const NearestIndex& standardNearest(PixelFormat format);

} // namespace velamo
