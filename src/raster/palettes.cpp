#include "raster/palettes.h"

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

Colour grey(int v) {
    return rgb(v, v, v);
}

// 256 distinct colours: the 6x6x6 cube (levels 0, 51, ..., 255) in the middle at 20..235,
// around it the VGA colours the cube lacks and greys that fill the cube's grey gaps. Every
// pair (i, 255 - i) holds opposite colours: the cube is symmetric, the rest is paired.
std::vector<Colour> makeHalftonePalette() {
    struct Pair {
        Colour low, high;
    };
    std::vector<Pair> pairs = {
        {rgb(128, 0, 0), rgb(0, 128, 128)}, // maroon, teal
        {rgb(0, 128, 0), rgb(128, 0, 128)}, // green, purple
        {rgb(0, 0, 128), rgb(128, 128, 0)}, // navy, olive
        {grey(128), grey(127)},             // grey
        {grey(63), grey(192)},              // silver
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

int sq(int v) {
    return v * v;
}

// Squared distance from v to the nearest and the farthest point of [lo, hi].
int minAxis(int v, int lo, int hi) {
    return v < lo ? sq(lo - v) : v > hi ? sq(v - hi) : 0;
}
int maxAxis(int v, int lo, int hi) {
    return std::max(sq(v - lo), sq(v - hi));
}

} // namespace

const std::vector<Colour>& standardPalette(PixelFormat format) {
    static const std::vector<Colour> none;
    static const std::vector<Colour> blackWhite = {rgb(0, 0, 0), rgb(255, 255, 255)};
    static const std::vector<Colour> halftone = makeHalftonePalette();
    switch (format) {
    case PixelFormat::Bits1:
        return blackWhite;
    case PixelFormat::Bits4:
        return vgaPalette();
    case PixelFormat::Bits8:
        return halftone;
    default:
        return none;
    }
}

NearestIndex::NearestIndex(const std::vector<Colour>& palette) {
    if (palette.empty() || palette.size() > 256)
        throw std::invalid_argument("palette needs 1 to 256 entries");
    const std::size_t n = palette.size();
    for (Colour c : palette)
        entries_.push_back({redOf(c), greenOf(c), blueOf(c)});

    // An entry can be nearest somewhere in a box only if its least distance to the box does
    // not exceed the smallest farthest distance of any entry. Ties are kept, so the lowest
    // index still wins in findAmong(). The distances along each axis are tabled per slice
    // of boxes, which leaves three additions per entry and box.
    std::vector<int> nearAxis[3], farAxis[3];
    for (int axis = 0; axis < 3; ++axis) {
        nearAxis[axis].resize(32 * n);
        farAxis[axis].resize(32 * n);
        for (int k = 0; k < 32; ++k)
            for (std::size_t i = 0; i < n; ++i) {
                const Entry& e = entries_[i];
                const int v = axis == 0 ? e.r : axis == 1 ? e.g : e.b;
                nearAxis[axis][std::size_t(k) * n + i] = minAxis(v, 8 * k, 8 * k + 7);
                farAxis[axis][std::size_t(k) * n + i] = maxAxis(v, 8 * k, 8 * k + 7);
            }
    }
    boxes_.resize(32 * 32 * 32);
    std::vector<int> nearRG(n), farRG(n), found;
    for (std::size_t r = 0; r < 32; ++r)
        for (std::size_t g = 0; g < 32; ++g) {
            for (std::size_t i = 0; i < n; ++i) {
                nearRG[i] = nearAxis[0][r * n + i] + nearAxis[1][g * n + i];
                farRG[i] = farAxis[0][r * n + i] + farAxis[1][g * n + i];
            }
            for (std::size_t b = 0; b < 32; ++b) {
                const int* nearB = nearAxis[2].data() + b * n;
                const int* farB = farAxis[2].data() + b * n;
                int bound = INT_MAX;
                for (std::size_t i = 0; i < n; ++i)
                    bound = std::min(bound, farRG[i] + farB[i]);
                found.clear();
                for (std::size_t i = 0; i < n; ++i)
                    if (nearRG[i] + nearB[i] <= bound)
                        found.push_back(int(i));
                std::uint32_t& box = boxes_[(r << 10) | (g << 5) | b];
                if (found.size() == 1) {
                    box = kSingle | std::uint32_t(found[0]);
                } else {
                    box = std::uint32_t(candidates_.size());
                    candidates_.insert(candidates_.end(), found.begin(), found.end());
                    candidates_.push_back(kEnd);
                }
            }
        }
}

int NearestIndex::findAmong(std::uint32_t list, int r, int g, int b) const {
    const std::uint16_t* c = candidates_.data() + list;
    int best = *c;
    const Entry& first = entries_[std::size_t(best)];
    int bestDist = sq(first.r - r) + sq(first.g - g) + sq(first.b - b);
    for (++c; *c != kEnd; ++c) {
        const Entry& e = entries_[*c];
        const int d = sq(e.r - r) + sq(e.g - g) + sq(e.b - b);
        if (d < bestDist) {
            bestDist = d;
            best = *c;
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
    default:
        throw std::invalid_argument("format has no palette");
    }
}

} // namespace velamo
