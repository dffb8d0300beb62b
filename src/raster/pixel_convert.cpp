/*
 * Converts rows and single pixels between 32-bit BGRX words and the packed layouts of each pixel
 * format. RowCodec handles spans: decode() widens stored pixels to BGRX with the top byte set, and
 * encode() reduces them again, through palette indices for the 4 and 8-bit formats. readPixel()
 * and writePixel() do the same for one pixel and share the level, word and bit helpers, so both
 * routes agree on the layout. Encoding changes the codec's colour cache and index buffer, so
 * threads encoding at the same time need a codec each. Widths, offsets and counts are not checked
 * against the row here.
 */
#include "raster/pixel_convert.h"

#include <algorithm>
#include <bit>
#include <cstring>

// The 24-bit packing, the 1-bit gather and the byte-wise access to BGRX pixels all rely on the
// lowest byte coming first in memory; on a big-endian machine the channels and pixels would come
// out in the wrong order.
static_assert(std::endian::native == std::endian::little, "BGRX words need little-endian");

namespace velamo {

namespace {

// Nearest 5 and 6-bit levels under widening by repeated high bits, ties to the lower
// level (checked against a search over all levels in the tests).
inline unsigned level5(unsigned v) {
    // Level 1 widens to 8, so 4 is a tie: 4 * 31 + 131 = 255 gives level 0, while 5 gives 286 >> 8
    // = 1. The top value 255 gives 8036 >> 8 = 31, so no clamp is needed.
    return (v * 31 + 131) >> 8;
}
inline unsigned level6(unsigned v) {
    // Here level 1 widens to 4: the tie at 2 gives 255 >> 8 = 0, and 3 gives 318 >> 8 = 1.
    return (v * 63 + 129) >> 8;
}

// memcpy allows any address; 24-bit pixels and odd x offsets do not keep the alignment that a cast
// pointer would need.
inline Bgrx load32(const std::uint8_t* p) {
    Bgrx v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void store32(std::uint8_t* p, Bgrx v) {
    std::memcpy(p, &v, 4);
}
inline unsigned loadWord(const std::uint8_t* p) {
    std::uint16_t w;
    std::memcpy(&w, p, 2);
    return w;
}
inline void storeWord(std::uint8_t* p, unsigned w) {
    const std::uint16_t v = std::uint16_t(w);
    std::memcpy(p, &v, 2);
}

inline std::uint16_t word555(Bgrx p) {
    return std::uint16_t((level5((p >> 16) & 0xFF) << 10) | (level5((p >> 8) & 0xFF) << 5) |
                         level5(p & 0xFF));
}
// Green has six bits at 5 to 10, which moves red up to bit 11: pure red becomes 31 << 11 = 0xF800,
// where word555() gives 0x7C00.
inline std::uint16_t word565(Bgrx p) {
    return std::uint16_t((level5((p >> 16) & 0xFF) << 11) | (level6((p >> 8) & 0xFF) << 5) |
                         level5(p & 0xFF));
}
// Each channel must lie in 0..255, as a larger value would spill into the channel above it.
inline Bgrx bgrx(unsigned r, unsigned g, unsigned b) {
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}
inline Bgrx from555(unsigned w) {
    return bgrx(unsigned(expand5(int(w >> 10) & 31)), unsigned(expand5(int(w >> 5) & 31)),
                unsigned(expand5(int(w) & 31)));
}
inline Bgrx from565(unsigned w) {
    return bgrx(unsigned(expand5(int(w >> 11) & 31)), unsigned(expand6(int(w >> 5) & 63)),
                unsigned(expand5(int(w) & 31)));
}
// Black (index 0) is nearer than white exactly when r + g + b <= 382.
inline std::uint8_t whiteBit(Bgrx p) {
    // Comparing the squared distances to black and white cancels the squares and leaves r + g + b
    // against 382.5. The sum is whole, so there is no tie: 382 gives 0 and 383 gives 1.
    return ((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)) > 382 ? 1 : 0;
}

// Index of pixel x in a 1 or 4-bit row, most significant bits first.
inline int subByteIndex(const std::uint8_t* row, int x, int bits) {
    const int perByte = 8 / bits;
    // For x = 5 in a 1-bit row the shift is 7 - 5 = 2; in a 4-bit row it is 0, the low half of
    // byte 2.
    const int shift = (perByte - 1 - x % perByte) * bits;
    return (row[x / perByte] >> shift) & ((1 << bits) - 1);
}
inline void setSubByteIndex(std::uint8_t* row, int x, int bits, int index) {
    const int perByte = 8 / bits;
    const int shift = (perByte - 1 - x % perByte) * bits;
    const int mask = ((1 << bits) - 1) << shift;
    std::uint8_t& byte = row[x / perByte];
    // Only the bits of pixel x change, so a span may begin or end inside a byte without harming
    // its neighbours.
    byte = std::uint8_t((byte & ~mask) | ((index << shift) & mask));
}

// Writes indices to a 1 or 4-bit row: whole bytes at once, the ragged ends pixel by pixel.
template <int Bits>
void packIndices(const std::uint8_t* __restrict idx, int count, std::uint8_t* __restrict row,
                 int x0) {
    constexpr int perByte = 8 / Bits;
    int i = 0;
    for (; i < count && (x0 + i) % perByte != 0; ++i)
        setSubByteIndex(row, x0 + i, Bits, idx[i]);
    // When the span ends before a byte boundary, i equals count here, whole is 0 and nothing is
    // written through out.
    std::uint8_t* out = row + (x0 + i) / perByte;
    const int whole = (count - i) / perByte;
    if constexpr (Bits == 1) {
        // Eight 0/1 bytes gather into one byte, the first in the top bit.
        for (int k = 0; k < whole; ++k) {
            std::uint64_t eight;
            std::memcpy(&eight, idx + i + 8 * k, 8);
            // The multiplier has bits 63, 54, 45 down to 0, which bring byte k of the word to bit
            // 63 - k. No two partial products share a bit, so no carry disturbs the result,
            // provided that each index is 0 or 1. A first byte of 1 with seven zeros gives 0x80.
            out[k] = std::uint8_t((eight * 0x8040201008040201ull) >> 56);
        }
    } else {
        for (int k = 0; k < whole; ++k)
            out[k] = std::uint8_t((idx[i + 2 * k] << 4) | idx[i + 2 * k + 1]);
    }
    for (i += whole * perByte; i < count; ++i)
        setSubByteIndex(row, x0 + i, Bits, idx[i]);
}

void encode24(const Bgrx* __restrict in, int count, std::uint8_t* __restrict p) {
    int i = 0;
    // Four pixels fill three words.
    for (; i + 4 <= count; i += 4, p += 12) {
        const Bgrx a = in[i], b = in[i + 1], c = in[i + 2], d = in[i + 3];
        // The blue byte of b fills the top of the first word; its green and red open the second.
        // The shifts also push out the unused top bytes of b, c and d.
        store32(p, (a & 0xFFFFFFu) | (b << 24));
        store32(p + 4, ((b >> 8) & 0xFFFFu) | (c << 16));
        store32(p + 8, ((c >> 16) & 0xFFu) | (d << 8));
    }
    // The last one to three pixels go byte by byte, since a 32-bit store would write past the end
    // of the span.
    for (; i < count; ++i, p += 3) {
        p[0] = std::uint8_t(in[i]);
        p[1] = std::uint8_t(in[i] >> 8);
        p[2] = std::uint8_t(in[i] >> 16);
    }
}

void decode24(const std::uint8_t* __restrict p, int count, Bgrx* __restrict out) {
    int i = 0;
    for (; i + 4 <= count; i += 4, p += 12) {
        const Bgrx w0 = load32(p), w1 = load32(p + 4), w2 = load32(p + 8);
        // The top byte of w0 is the blue of the next pixel; setting the top byte to 0xFF covers
        // it, so it needs no mask. The same holds for the third pixel's blue in w1 << 8.
        out[i] = 0xFF000000u | w0;
        out[i + 1] = 0xFF000000u | (w0 >> 24) | (w1 << 8);
        out[i + 2] = 0xFF000000u | (w1 >> 16) | (w2 << 16);
        out[i + 3] = 0xFF000000u | (w2 >> 8);
    }
    for (; i < count; ++i, p += 3)
        out[i] = bgrx(p[2], p[1], p[0]);
}

} // namespace

// The mask wraps values outside 0..255 and does not clamp them: 256 counts as 0 and -1 as 255.
int nearestLevel5(int v) {
    return int(level5(unsigned(v & 0xFF)));
}
int nearestLevel6(int v) {
    return int(level6(unsigned(v & 0xFF)));
}

std::size_t rowStride(PixelFormat format, int width) {
    if (width <= 0)
        return 0;
    // Widening before the product keeps a large width from overflowing int. Rows are padded to
    // whole 32-bit words: 33 bits give (33 + 31) / 32 = 2 words, 8 bytes.
    const std::size_t bits = std::size_t(width) * std::size_t(bitsPerPixel(format));
    return ((bits + 31) / 32) * 4;
}

RowCodec::RowCodec(PixelFormat format) : format_(format) {
    if (hasPalette(format)) {
        nearest_ = &standardNearest(format);
        const std::vector<Colour>& palette = standardPalette(format);
        for (std::size_t i = 0; i < palette.size(); ++i)
            paletteBgrx_[i] = toBgrx(palette[i]);
    }
    // No 24-bit colour has a set top byte: every slot starts empty.
    cachedColour_.fill(0xFFFFFFFFu);
}

// Pixel x0 of the row lands in out[0]. count must not be negative, because the 32-bit case turns
// it into a byte count for memcpy.
void RowCodec::decode(const std::uint8_t* row, int x0, int count, Bgrx* out) const {
    switch (format_) {
    case PixelFormat::Device:
    case PixelFormat::Bits32:
        std::memcpy(out, row + std::size_t(x0) * 4, std::size_t(count) * 4);
        for (int i = 0; i < count; ++i)
            out[i] |= 0xFF000000u;
        break;
    case PixelFormat::Bits24:
        decode24(row + std::size_t(x0) * 3, count, out);
        break;
    case PixelFormat::Bits16: {
        const std::uint8_t* p = row + std::size_t(x0) * 2;
        for (int i = 0; i < count; ++i)
            out[i] = from565(loadWord(p + 2 * i));
        break;
    }
    case PixelFormat::Bits15: {
        const std::uint8_t* p = row + std::size_t(x0) * 2;
        for (int i = 0; i < count; ++i)
            out[i] = from555(loadWord(p + 2 * i));
        break;
    }
    case PixelFormat::Bits8:
        for (int i = 0; i < count; ++i)
            out[i] = paletteBgrx_[row[x0 + i]];
        break;
    case PixelFormat::Bits4:
    case PixelFormat::Bits1: {
        const int bits = bitsPerPixel(format_);
        int i = 0;
        // Single pixels up to the next byte boundary, so that the loop after this one can take
        // bytes whole.
        for (; i < count && (x0 + i) % (8 / bits) != 0; ++i)
            out[i] = paletteBgrx_[std::size_t(subByteIndex(row, x0 + i, bits))];
        const std::uint8_t* in = row + (x0 + i) / (8 / bits);
        // The inner loop advances i by a whole byte of pixels, from the top bits down; the outer
        // step only moves to the next byte.
        for (; i + 8 / bits <= count; ++in)
            for (int shift = 8 - bits; shift >= 0; shift -= bits)
                out[i++] = paletteBgrx_[std::size_t((*in >> shift) & ((1 << bits) - 1))];
        for (; i < count; ++i)
            out[i] = paletteBgrx_[std::size_t(subByteIndex(row, x0 + i, bits))];
        break;
    }
    }
}

// The top byte of colour must be clear: a set one could match the empty marker and would give
// find() a red above 255. The cache keeps one colour per slot, chosen by the top bits of the
// product, and a colliding colour simply replaces the older one, which costs another search but
// never a wrong index.
inline int RowCodec::indexOf(Bgrx colour) {
    const std::size_t slot = (colour * 0x9E3779B1u) >> (32 - kCacheBits);
    if (cachedColour_[slot] != colour) {
        cachedColour_[slot] = colour;
        cachedIndex_[slot] = std::uint8_t(
            nearest_->find(int(colour >> 16), int((colour >> 8) & 0xFF), int(colour & 0xFF)));
    }
    return cachedIndex_[slot];
}

// Palette indices of count pixels. Runs of one colour (most of a screen) are recognised
// four pixels at a time and take the index of the colour before them; elsewhere each pixel
// goes through the cache, whose hits are the rule (a screen has few colours).
void RowCodec::encodeIndices(const Bgrx* in, int count, std::uint8_t* out) {
    constexpr std::uint64_t kTwoColours = 0x00FFFFFF00FFFFFFull;
    // Masked pairs have clear top bytes, so this start value matches none and the first pixels are
    // always looked up.
    std::uint64_t lastTwo = ~0ull;
    std::uint32_t lastFour = 0;
    int i = 0;
    while (i < count) {
        for (; i + 4 <= count; i += 4) {
            std::uint64_t a, b;
            std::memcpy(&a, in + i, 8);
            std::memcpy(&b, in + i + 2, 8);
            // The two loads cover pixels i to i + 3, and all four must equal the last colour
            // before its index is stored four times.
            if (((a & kTwoColours) != lastTwo) | ((b & kTwoColours) != lastTwo))
                break;
            std::memcpy(out + i, &lastFour, 4);
        }
        // At most four pixels are looked up before the run test is tried again. This also finishes
        // a tail shorter than four.
        const int end = std::min(count, i + 4);
        for (; i < end; ++i)
            out[i] = std::uint8_t(indexOf(in[i] & 0x00FFFFFFu));
        if (i > 0) {
            // Doubles the last colour and repeats its index: 0x123456 becomes 0x0012345600123456,
            // and index 7 becomes 0x07070707.
            lastTwo = (in[i - 1] & 0x00FFFFFFu) * 0x0000000100000001ull;
            lastFour = out[i - 1] * 0x01010101u;
        }
    }
}

void RowCodec::encode(const Bgrx* in, int count, std::uint8_t* row, int x0) {
    switch (format_) {
    case PixelFormat::Device:
    case PixelFormat::Bits32: {
        std::uint8_t* p = row + std::size_t(x0) * 4;
        for (int i = 0; i < count; ++i)
            store32(p + 4 * i, in[i] | 0xFF000000u);
        break;
    }
    case PixelFormat::Bits24:
        encode24(in, count, row + std::size_t(x0) * 3);
        break;
    case PixelFormat::Bits16: {
        std::uint8_t* p = row + std::size_t(x0) * 2;
        for (int i = 0; i < count; ++i)
            storeWord(p + 2 * i, word565(in[i]));
        break;
    }
    case PixelFormat::Bits15: {
        std::uint8_t* p = row + std::size_t(x0) * 2;
        for (int i = 0; i < count; ++i)
            storeWord(p + 2 * i, word555(in[i]));
        break;
    }
    case PixelFormat::Bits8:
        encodeIndices(in, count, row + x0);
        break;
    case PixelFormat::Bits4:
    case PixelFormat::Bits1: {
        // The buffer only grows, so later rows of the same or a smaller width allocate nothing.
        if (indices_.size() < std::size_t(count))
            indices_.resize(std::size_t(count));
        std::uint8_t* idx = indices_.data();
        // With two entries the sum test replaces the search and the cache; its result is already
        // the index, 0 for black and 1 for white.
        if (format_ == PixelFormat::Bits1)
            for (int i = 0; i < count; ++i)
                idx[i] = whiteBit(in[i]);
        else
            encodeIndices(in, count, idx);
        if (format_ == PixelFormat::Bits1)
            packIndices<1>(idx, count, row, x0);
        else
            packIndices<4>(idx, count, row, x0);
        break;
    }
    }
}

// The index read from the row is not checked against the palette, so the palette must cover every
// index the format can store: 256, 16 or 2 entries.
Colour readPixel(PixelFormat format, const std::vector<Colour>& palette, const std::uint8_t* row,
                 int x) {
    switch (format) {
    case PixelFormat::Device:
    case PixelFormat::Bits32: {
        const std::uint8_t* p = row + std::size_t(x) * 4;
        return rgb(p[2], p[1], p[0]);
    }
    case PixelFormat::Bits24: {
        const std::uint8_t* p = row + std::size_t(x) * 3;
        return rgb(p[2], p[1], p[0]);
    }
    case PixelFormat::Bits16:
        return fromBgrx(from565(loadWord(row + std::size_t(x) * 2)));
    case PixelFormat::Bits15:
        return fromBgrx(from555(loadWord(row + std::size_t(x) * 2)));
    case PixelFormat::Bits8:
        return palette[row[x]];
    case PixelFormat::Bits4:
        return palette[std::size_t(subByteIndex(row, x, 4))];
    case PixelFormat::Bits1:
        return palette[std::size_t(subByteIndex(row, x, 1))];
    }
    // Reached only when format holds a value that no case names.
    return kInvalidColour;
}

void writePixel(PixelFormat format, std::uint8_t* row, int x, Colour c) {
    const Bgrx p = toBgrx(c);
    switch (format) {
    case PixelFormat::Device:
    case PixelFormat::Bits32:
        store32(row + std::size_t(x) * 4, p);
        break;
    case PixelFormat::Bits24: {
        std::uint8_t* q = row + std::size_t(x) * 3;
        q[0] = std::uint8_t(p);
        q[1] = std::uint8_t(p >> 8);
        q[2] = std::uint8_t(p >> 16);
        break;
    }
    case PixelFormat::Bits16:
        storeWord(row + std::size_t(x) * 2, word565(p));
        break;
    case PixelFormat::Bits15:
        storeWord(row + std::size_t(x) * 2, word555(p));
        break;
    case PixelFormat::Bits8:
    case PixelFormat::Bits4:
        // The index refers to the standard palette of the format; reading it back through another
        // palette can give another colour. There is no colour cache here, so each call searches
        // anew, and long spans are better served by RowCodec::encode().
        if (format == PixelFormat::Bits8)
            row[x] = std::uint8_t(standardNearest(format).find(c & 0xFFFFFFu));
        else
            setSubByteIndex(row, x, 4, standardNearest(format).find(c & 0xFFFFFFu));
        break;
    case PixelFormat::Bits1:
        setSubByteIndex(row, x, 1, whiteBit(p));
        break;
    }
}

} // namespace velamo
