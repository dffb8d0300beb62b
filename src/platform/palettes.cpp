#include "platform/palettes.h"

#include <algorithm>
#include <climits>
#include <stdexcept>

namespace velamo {

namespace {

// The 16 VGA colours in the system order: the dark eight, then the bright eight, so that
// index 15 - i is the colour opposite to index i.
const std::vector<Colour>& vgaPalette() {
    static const std::vector<Colour> colours = {
        rgb(0, 0, 0),       rgb(128, 0, 0),   rgb(0, 128, 0),   rgb(128, 128, 0),
        rgb(0, 0, 128),     rgb(128, 0, 128), rgb(0, 128, 128), rgb(192, 192, 192),
        rgb(128, 128, 128), rgb(255, 0, 0),   rgb(0, 255, 0),   rgb(255, 255, 0),
        rgb(0, 0, 255),     rgb(255, 0, 255), rgb(0, 255, 255), rgb(255, 255, 255),
    };
    return colours;
}

Colour grey(int v) { return rgb(v, v, v); }

// 256 distinct colours: the 6x6x6 cube (levels 0, 51, ..., 255) in the middle at 20..235,
// around it the VGA colours the cube lacks and greys that fill the cube's grey gaps. Every
// pair (i, 255 - i) holds opposite colours: the cube is symmetric, the rest is paired.
std::vector<Colour> makeHalftonePalette() {
    struct Pair {
        Colour low, high;
    };
    std::vector<Pair> pairs = {
        {rgb(128, 0, 0), rgb(0, 128, 128)},   // maroon, teal
        {rgb(0, 128, 0), rgb(128, 0, 128)},   // green, purple
        {rgb(0, 0, 128), rgb(128, 128, 0)},   // navy, olive
        {grey(128), grey(127)},               // grey
        {grey(63), grey(192)},                // silver
    };
    // Greys between the cube's levels 0, 51, 102 and the 63 and 127 above; their
    // opposites fill the upper half.
    for (int v : {7, 15, 22, 29, 36, 44, 57, 70, 76, 83, 89, 96, 108, 115, 121})
        pairs.push_back({grey(v), grey(255 - v)});

    std::vector<Colour> palette(256);
    const int n = int(pairs.size()); // 20
    for (int i = 0; i < n; ++i) {
        palette[std::size_t(i)] = pairs[std::size_t(i)].low;
        palette[std::size_t(255 - i)] = pairs[std::size_t(i)].high;
    }
    int index = n;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                palette[std::size_t(index++)] = rgb(r * 51, g * 51, b * 51);
    return palette;
}

int sq(int v) { return v * v; }

// Squared distance from v to the nearest and the farthest point of [lo, hi].
int minAxis(int v, int lo, int hi) { return v < lo ? sq(lo - v) : v > hi ? sq(v - hi) : 0; }
int maxAxis(int v, int lo, int hi) { return std::max(sq(v - lo), sq(v - hi)); }

} // namespace

const std::vector<Colour>& standardPalette(PixelFormat format) {
    static const std::vector<Colour> none;
    static const std::vector<Colour> blackWhite = {rgb(0, 0, 0), rgb(255, 255, 255)};
    static const std::vector<Colour> halftone = makeHalftonePalette();
    switch (format) {
    case PixelFormat::Bits1: return blackWhite;
    case PixelFormat::Bits4: return vgaPalette();
    case PixelFormat::Bits8: return halftone;
    default: return none;
    }
}

NearestIndex::NearestIndex(const std::vector<Colour>& palette) {
    if (palette.empty() || palette.size() > 256)
        throw std::invalid_argument("palette needs 1 to 256 entries");
    entries_.reserve(palette.size());
    for (Colour c : palette)
        entries_.push_back({redOf(c), greenOf(c), blueOf(c)});

    // An entry can be nearest somewhere in a cell only if its least distance to the cell
    // does not exceed the smallest farthest distance of any entry; ties are kept, so the
    // lowest index still wins in find().
    constexpr int kCells = 32 * 32 * 32;
    cells_.resize(kCells);
    std::vector<int> minDist(entries_.size());
    std::vector<std::uint8_t> found;
    for (int cell = 0; cell < kCells; ++cell) {
        const int r0 = ((cell >> 10) & 31) << 3;
        const int g0 = ((cell >> 5) & 31) << 3;
        const int b0 = (cell & 31) << 3;
        int bound = INT_MAX;
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            const Entry& e = entries_[i];
            minDist[i] = minAxis(e.r, r0, r0 + 7) + minAxis(e.g, g0, g0 + 7) +
                         minAxis(e.b, b0, b0 + 7);
            bound = std::min(bound, maxAxis(e.r, r0, r0 + 7) + maxAxis(e.g, g0, g0 + 7) +
                                        maxAxis(e.b, b0, b0 + 7));
        }
        found.clear();
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (minDist[i] <= bound)
                found.push_back(std::uint8_t(i));
        if (found.size() > 255)
            throw std::invalid_argument("palette has too many equally near entries");
        if (found.size() == 1) {
            cells_[std::size_t(cell)] = kSingle | found[0];
        } else {
            cells_[std::size_t(cell)] =
                (std::uint32_t(candidates_.size()) << 8) | std::uint32_t(found.size());
            candidates_.insert(candidates_.end(), found.begin(), found.end());
        }
    }
}

int NearestIndex::findAmong(std::uint32_t start, int count, int r, int g, int b) const {
    const std::uint8_t* c = candidates_.data() + start;
    int best = c[0];
    const Entry& e0 = entries_[std::size_t(best)];
    int bestDist = sq(e0.r - r) + sq(e0.g - g) + sq(e0.b - b);
    for (int k = 1; k < count; ++k) {
        const Entry& e = entries_[c[k]];
        const int d = sq(e.r - r) + sq(e.g - g) + sq(e.b - b);
        if (d < bestDist) {
            bestDist = d;
            best = c[k];
        }
    }
    return best;
}

const NearestIndex& standardNearest(PixelFormat format) {
    // Each table is built on first use only.
    switch (format) {
    case PixelFormat::Bits1: {
        static const NearestIndex bits1(standardPalette(PixelFormat::Bits1));
        return bits1;
    }
    case PixelFormat::Bits4: {
        static const NearestIndex bits4(standardPalette(PixelFormat::Bits4));
        return bits4;
    }
    case PixelFormat::Bits8: {
        static const NearestIndex bits8(standardPalette(PixelFormat::Bits8));
        return bits8;
    }
    default: throw std::invalid_argument("format has no palette");
    }
}

} // namespace velamo
