#include "raster/png_unfilter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <immintrin.h>

namespace velamo {

namespace {

// Left, above or upper left, whichever is nearest a + b - c (ties in that order), written
// so that the compiler selects without branching: on photo-like rows a branch here is
// mispredicted about as often as not.
int paeth(int a, int b, int c) {
    const int p = b - c, q = a - c;
    const int pa = std::abs(p), pb = std::abs(q), pc = std::abs(p + q);
    const int bOrC = pc < pb ? c : b;
    return pb < pa || pc < pa ? bOrC : a;
}

template <int Bpp>
bool unfilter(int filter, const std::uint8_t* in, const std::uint8_t* above, std::uint8_t* out,
              std::size_t n) {
    switch (filter) {
    case 0:
        std::memcpy(out, in, n);
        return true;
    case 1:
        for (std::size_t i = 0; i < n; ++i)
            out[i] = std::uint8_t(in[i] + (i >= Bpp ? out[i - Bpp] : 0));
        return true;
    case 2:
        for (std::size_t i = 0; i < n; ++i)
            out[i] = std::uint8_t(in[i] + above[i]);
        return true;
    case 3:
        for (std::size_t i = 0; i < Bpp; ++i)
            out[i] = std::uint8_t(in[i] + (above[i] >> 1));
        for (std::size_t i = Bpp; i < n; ++i)
            out[i] = std::uint8_t(in[i] + ((out[i - Bpp] + above[i]) >> 1));
        return true;
    case 4:
        for (std::size_t i = 0; i < Bpp; ++i)
            out[i] = std::uint8_t(in[i] + above[i]);
        // A pixel a step: its channels are independent chains the processor runs side by side.
        for (std::size_t i = Bpp; i < n; i += Bpp) {
#pragma GCC unroll 4
            for (std::size_t k = i; k < i + Bpp; ++k)
                out[k] = std::uint8_t(in[k] + paeth(out[k - Bpp], above[k], above[k - Bpp]));
        }
        return true;
    default:
        return false;
    }
}

// The vector versions work on four pixels of four bytes a register: an RGB row is spread
// to that layout as it is loaded (in the device's channel order, which the filters, working
// channel by channel, do not mind), so that it can be unfiltered against the device row
// above. Average and Paeth are chains from pixel to pixel: they take a pixel a step, with
// what depends only on the row above worked out beside the chain.
#define VELAMO_VECTOR __attribute__((target("sse4.1")))

using V = __m128i;

// Pixel I of a register in all four of its places.
template <int I> VELAMO_VECTOR V pixel(V v) {
    return _mm_shuffle_epi32(v, I * 0x55);
}

template <int Bpp> VELAMO_VECTOR V loadPixels(const std::uint8_t* in) {
    const V v = _mm_loadu_si128(reinterpret_cast<const V*>(in));
    if constexpr (Bpp == 3)
        return _mm_shuffle_epi8(
            v, _mm_setr_epi8(2, 1, 0, -1, 5, 4, 3, -1, 8, 7, 6, -1, 11, 10, 9, -1));
    return v;
}

template <int Bpp> VELAMO_VECTOR void storePixels(std::uint8_t* out, V v) {
    if constexpr (Bpp == 3)
        v = _mm_or_si128(v, _mm_set1_epi32(int(0xFF000000u)));
    _mm_storeu_si128(reinterpret_cast<V*>(out), v);
}

struct NoneFilter {
    VELAMO_VECTOR V step(V raw, V) { return raw; }
};

// A prefix sum within the register, plus the last pixel before it.
struct SubFilter {
    V last{};
    VELAMO_VECTOR V step(V raw, V) {
        raw = _mm_add_epi8(raw, _mm_slli_si128(raw, 4));
        raw = _mm_add_epi8(raw, _mm_slli_si128(raw, 8));
        last = _mm_add_epi8(raw, _mm_shuffle_epi32(last, 0xFF));
        return last;
    }
};

struct UpFilter {
    VELAMO_VECTOR V step(V raw, V above) { return _mm_add_epi8(raw, above); }
};

// The floor of the mean in bytes: the rounded-up mean less the bit the sum drops.
struct AverageFilter {
    V left{}; // the last pixel, in all four places
    VELAMO_VECTOR static V one(V a, V b, V raw) {
        const V mean =
            _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
        return _mm_add_epi8(raw, mean);
    }
    VELAMO_VECTOR V step(V raw, V above) {
        const V p0 = one(left, pixel<0>(above), pixel<0>(raw));
        const V p1 = one(p0, pixel<1>(above), pixel<1>(raw));
        const V p2 = one(p1, pixel<2>(above), pixel<2>(raw));
        left = one(p2, pixel<3>(above), pixel<3>(raw));
        return _mm_blend_epi16(_mm_blend_epi16(_mm_blend_epi16(p0, p1, 0x0C), p2, 0x30), left,
                               0xC0);
    }
};

// paeth() in 16-bit lanes, turned round so that the chain from the left pixel a is short.
// With b above c, Paeth takes a when a >= b or a <= 3c - 2b, else b when 2a >= 3c - b, else
// c; with b below c the same with every comparison reversed, which flipping all bits of a
// and of the bounds does (x ^ ~0 = -1 - x). The bounds, and raw + b and raw + c, depend
// only on the row above, so they are worked out beside the chain.
struct PaethFilter {
    V left{};      // the last pixel, 16 bits a channel, in both halves
    V lastAbove{}; // the pixel above it, in the last place
    // What two pixels need of the row above, side by side.
    struct Bounds {
        V flip, takeB, low, half, withB, withC, raw;
    };
    VELAMO_VECTOR static Bounds bounds(V b, V c, V raw) {
        const V flip = _mm_cmpgt_epi16(c, b);
        const V threeLessB = _mm_sub_epi16(_mm_add_epi16(_mm_add_epi16(c, c), c), b);
        // a >= ceil((3c - b) / 2) for b; flipped, 3c - b is one less, ~(3c - b) - 1
        const V half = _mm_srai_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_xor_si128(threeLessB, flip), flip), _mm_set1_epi16(1)),
            1);
        return {flip, _mm_xor_si128(b, flip), _mm_xor_si128(_mm_sub_epi16(threeLessB, b), flip),
                half, _mm_add_epi16(raw, b),  _mm_add_epi16(raw, c),
                raw};
    }
    VELAMO_VECTOR static V one(V a, const Bounds& k) {
        const V flipped = _mm_xor_si128(a, k.flip);
        const V notA =
            _mm_and_si128(_mm_cmpgt_epi16(k.takeB, flipped), _mm_cmpgt_epi16(flipped, k.low));
        const V bOrC = _mm_blendv_epi8(k.withB, k.withC, _mm_cmpgt_epi16(k.half, flipped));
        return _mm_and_si128(_mm_blendv_epi8(_mm_add_epi16(k.raw, a), bOrC, notA),
                             _mm_set1_epi16(0xFF));
    }
    // Pixels 0 and 1 in the low half's lanes, 2 and 3 in the high half's: each result is
    // copied to the other half of its register for the pixel after it.
    VELAMO_VECTOR V step(V raw, V above) {
        const V upperLeft = _mm_alignr_epi8(above, lastAbove, 12);
        lastAbove = above;
        const V zero = _mm_setzero_si128();
        const Bounds low =
            bounds(_mm_cvtepu8_epi16(above), _mm_cvtepu8_epi16(upperLeft), _mm_cvtepu8_epi16(raw));
        const Bounds high =
            bounds(_mm_unpackhi_epi8(above, zero), _mm_unpackhi_epi8(upperLeft, zero),
                   _mm_unpackhi_epi8(raw, zero));
        const V p0 = one(left, low);
        const V p1 = one(_mm_unpacklo_epi64(p0, p0), low);
        const V p2 = one(_mm_unpackhi_epi64(p1, p1), high);
        const V p3 = one(_mm_unpacklo_epi64(p2, p2), high);
        left = _mm_unpackhi_epi64(p3, p3);
        return _mm_packus_epi16(_mm_blend_epi16(p0, p1, 0xF0), _mm_blend_epi16(p2, p3, 0xF0));
    }
};

// The four pixels from x on, straight from memory while a 16-byte load fits in the row,
// else through a buffer (the pixels past the row's end then zeros).
template <int Bpp> VELAMO_VECTOR V loadRaw(const std::uint8_t* in, int x, int width) {
    if (x + (Bpp == 3 ? 6 : 4) <= width)
        return loadPixels<Bpp>(in + Bpp * x);
    alignas(16) std::uint8_t raw[16] = {};
    std::memcpy(raw, in + Bpp * x, std::size_t(Bpp * std::min(4, width - x)));
    return loadPixels<Bpp>(raw);
}

VELAMO_VECTOR V loadAbove(const std::uint8_t* above, int x, int width) {
    if (x + 4 <= width)
        return _mm_loadu_si128(reinterpret_cast<const V*>(above + 4 * x));
    alignas(16) std::uint8_t up[16] = {};
    std::memcpy(up, above + 4 * x, std::size_t(4 * (width - x)));
    return _mm_load_si128(reinterpret_cast<const V*>(up));
}

template <int Bpp> VELAMO_VECTOR void store(std::uint8_t* out, int x, int width, V pixels) {
    if (x + 4 <= width) {
        storePixels<Bpp>(out + 4 * x, pixels);
        return;
    }
    alignas(16) std::uint8_t done[16];
    storePixels<Bpp>(done, pixels);
    std::memcpy(out + 4 * x, done, std::size_t(4 * (width - x)));
}

// Four pixels a step, each step reading its pixels before it writes them.
template <int Bpp, class Filter>
VELAMO_VECTOR void unfilterPixels(const std::uint8_t* in, const std::uint8_t* above,
                                  std::uint8_t* out, int width) {
    Filter filter;
    for (int x = 0; x < width; x += 4)
        store<Bpp>(out, x, width,
                   filter.step(loadRaw<Bpp>(in, x, width), loadAbove(above, x, width)));
}

// Two RGB rows in one loop, the second a step behind the first and unfiltered against its
// pixels still in a register: the chains of the two rows run side by side.
template <class First, class Second>
VELAMO_VECTOR void unfilterRgbPair(const std::uint8_t* in, const std::uint8_t* in2,
                                   const std::uint8_t* above, std::uint8_t* out, std::uint8_t* out2,
                                   int width) {
    First first;
    Second second;
    V done{};
    for (int x = 0; x < width; x += 4) {
        const V next = first.step(loadRaw<3>(in, x, width), loadAbove(above, x, width));
        store<3>(out, x, width, next);
        if (x > 0)
            store<3>(out2, x - 4, width, second.step(loadRaw<3>(in2, x - 4, width), done));
        done = next;
    }
    const int last = (width - 1) / 4 * 4;
    store<3>(out2, last, width, second.step(loadRaw<3>(in2, last, width), done));
}

template <class First>
VELAMO_VECTOR bool unfilterRgbPairAfter(int filter, const std::uint8_t* in, const std::uint8_t* in2,
                                        const std::uint8_t* above, std::uint8_t* out,
                                        std::uint8_t* out2, int width) {
    if (filter == 3)
        unfilterRgbPair<First, AverageFilter>(in, in2, above, out, out2, width);
    else
        unfilterRgbPair<First, PaethFilter>(in, in2, above, out, out2, width);
    return true;
}

template <int Bpp>
VELAMO_VECTOR bool unfilterVector(int filter, const std::uint8_t* in, const std::uint8_t* above,
                                  std::uint8_t* out, int width) {
    switch (filter) {
    case 0:
        unfilterPixels<Bpp, NoneFilter>(in, above, out, width);
        return true;
    case 1:
        unfilterPixels<Bpp, SubFilter>(in, above, out, width);
        return true;
    case 2:
        unfilterPixels<Bpp, UpFilter>(in, above, out, width);
        return true;
    case 3:
        unfilterPixels<Bpp, AverageFilter>(in, above, out, width);
        return true;
    case 4:
        unfilterPixels<Bpp, PaethFilter>(in, above, out, width);
        return true;
    default:
        return false;
    }
}

} // namespace

bool unfilterRow(int filter, int bpp, const std::uint8_t* in, const std::uint8_t* above,
                 std::uint8_t* out, std::size_t n) {
    return bpp == 3 ? unfilter<3>(filter, in, above, out, n)
                    : unfilter<4>(filter, in, above, out, n);
}

bool hasVectorUnfilter() {
    return __builtin_cpu_supports("sse4.1");
}

bool unfilterRgbaRowVector(int filter, const std::uint8_t* in, const std::uint8_t* above,
                           std::uint8_t* out, int width) {
    return unfilterVector<4>(filter, in, above, out, width);
}

bool unfilterRgbToDeviceVector(int filter, const std::uint8_t* in, const std::uint8_t* above,
                               std::uint8_t* out, int width) {
    return unfilterVector<3>(filter, in, above, out, width);
}

bool isChainFilter(int filter) {
    return filter == 3 || filter == 4;
}

bool unfilterRgbPairToDeviceVector(int filter, const std::uint8_t* in, int filter2,
                                   const std::uint8_t* in2, const std::uint8_t* above,
                                   std::uint8_t* out, int width) {
    if (!isChainFilter(filter) || !isChainFilter(filter2))
        return false;
    std::uint8_t* out2 = out + 4 * std::size_t(width);
    return filter == 3
               ? unfilterRgbPairAfter<AverageFilter>(filter2, in, in2, above, out, out2, width)
               : unfilterRgbPairAfter<PaethFilter>(filter2, in, in2, above, out, out2, width);
}

} // namespace velamo
