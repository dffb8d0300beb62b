/*
 * Converts rows of pixels between the bitmap formats and 32-bit words, and reads or writes single
 * pixels. RowCodec settles the format once: its constructor loads the palette and the
 * nearest-entry search, decode widens a run of pixels to opaque words, and encode narrows words
 * again. The 15 and 16-bit formats go through level tables, while the palette formats go through
 * an index and, below 8 bits, a bit packer. readPixel and writePixel share these helpers, so a
 * pixel written alone gets the same channel levels or palette index as one written in a row.
 */
#include "platform/pixel_convert.h"

#include <bit>
#include <cstring>

// The 32-bit paths copy whole words to and from memory, so the low byte of a word must be the
// first byte of the pixel, which is blue.
static_assert(std::endian::native == std::endian::little, "BGRX words need little-endian");

namespace velamo {

namespace {

// Tries every level q for each 8-bit value and keeps the one whose expansion lies closest, so the
// table undoes expand5 or expand6 with the least error. Bits must be 5 or 6, as anything but 5 is
// expanded by expand6.
template <int Bits> constexpr std::array<std::uint8_t, 256> makeLevels() {
    std::array<std::uint8_t, 256> table{};
    constexpr int top = (1 << Bits) - 1;
    for (int v = 0; v < 256; ++v) {
        int best = 0;
        int bestDist = 1 << 30;
        for (int q = 0; q <= top; ++q) {
            const int e = Bits == 5 ? expand5(q) : expand6(q);
            const int d = e > v ? e - v : v - e;
            // The strict comparison leaves a tie with the lower level.
            if (d < bestDist) {
                bestDist = d;
                best = q;
            }
        }
        table[std::size_t(v)] = std::uint8_t(best);
    }
    return table;
}

// Built at compile time, so the 256-entry tables cost no start-up work and the search over levels
// never runs per pixel.
constexpr std::array<std::uint8_t, 256> kLevel5 = makeLevels<5>();
constexpr std::array<std::uint8_t, 256> kLevel6 = makeLevels<6>();

inline int red(Bgrx p) { return int((p >> 16) & 0xFF); }
inline int green(Bgrx p) { return int((p >> 8) & 0xFF); }
inline int blue(Bgrx p) { return int(p & 0xFF); }

inline Bgrx bgrx(int r, int g, int b) {
    return 0xFF000000u | (Bgrx(r) << 16) | (Bgrx(g) << 8) | Bgrx(b);
}

// Red lands in bits 10 to 14, green in 5 to 9 and blue in 0 to 4; bit 15 stays clear. White, level
// 31 in each channel, gives 0x7FFF.
inline std::uint16_t word555(Bgrx p) {
    return std::uint16_t((kLevel5[std::size_t(red(p))] << 10) |
                         (kLevel5[std::size_t(green(p))] << 5) | kLevel5[std::size_t(blue(p))]);
}
// Green has six bits here and so needs its own table; red moves up to bits 11 to 15.
inline std::uint16_t word565(Bgrx p) {
    return std::uint16_t((kLevel5[std::size_t(red(p))] << 11) |
                         (kLevel6[std::size_t(green(p))] << 5) | kLevel5[std::size_t(blue(p))]);
}
// Bit 15 is masked away, so a word with it set decodes to the same colour as one without.
inline Bgrx from555(unsigned w) {
    return bgrx(expand5(int(w >> 10) & 31), expand5(int(w >> 5) & 31), expand5(int(w) & 31));
}
inline Bgrx from565(unsigned w) {
    return bgrx(expand5(int(w >> 11) & 31), expand6(int(w >> 5) & 63), expand5(int(w) & 31));
}

// memcpy because a row pointer need not be aligned for a 32-bit store.
inline void store32(std::uint8_t* p, Bgrx v) { std::memcpy(p, &v, 4); }

// Put together byte by byte, low byte first, so the row needs no 16-bit alignment.
inline unsigned loadWord(const std::uint8_t* p) { return unsigned(p[0]) | (unsigned(p[1]) << 8); }
inline void storeWord(std::uint8_t* p, unsigned w) {
    p[0] = std::uint8_t(w);
    p[1] = std::uint8_t(w >> 8);
}

// Index of pixel x in a 1 or 4-bit row, most significant bits first.
inline int subByteIndex(const std::uint8_t* row, int x, int bits) {
    const int perByte = 8 / bits;
    // The leftmost pixel sits in the highest bits. At 1 bit, x = 10 is pixel 2 of byte 1, so the
    // shift is 8 - 1 - 2 = 5; at 4 bits, x = 3 is the low half of byte 1, with shift 0.
    const int shift = (perByte - 1 - x % perByte) * bits;
    return (row[x / perByte] >> shift) & ((1 << bits) - 1);
}
// Changes one pixel and keeps its neighbours in the byte. At 4 bits, writing index 9 at x = 2 over
// the byte 0x35 uses shift 4 and mask 0xF0 and leaves 0x95.
inline void setSubByteIndex(std::uint8_t* row, int x, int bits, int index) {
    const int perByte = 8 / bits;
    const int shift = (perByte - 1 - x % perByte) * bits;
    const int mask = ((1 << bits) - 1) << shift;
    std::uint8_t& byte = row[x / perByte];
    byte = std::uint8_t((byte & ~mask) | ((index << shift) & mask));
}

// Writes indices to a 1 or 4-bit row: whole bytes at once, the ragged ends pixel by pixel.
void packIndices(const std::uint8_t* idx, int count, std::uint8_t* row, int x0, int bits) {
    const int perByte = 8 / bits;
    int i = 0;
    // Runs until x0 + i is at a byte boundary, because the first byte may hold pixels left of x0
    // that must survive. With 1 bit, x0 = 3 and count = 14, this writes x = 3 to 7, the next loop
    // one whole byte for x = 8 to 15, and the last loop x = 16.
    for (; i < count && (x0 + i) % perByte != 0; ++i)
        setSubByteIndex(row, x0 + i, bits, idx[i]);
    std::uint8_t* out = row + (x0 + i) / perByte;
    // Whole bytes are overwritten without reading them. The indices are not masked here, so each
    // must already fit in bits, or it would spill into the pixel before it.
    for (; i + perByte <= count; i += perByte) {
        unsigned byte = 0;
        for (int k = 0; k < perByte; ++k)
            byte = (byte << bits) | idx[i + k];
        *out++ = std::uint8_t(byte);
    }
    for (; i < count; ++i)
        setSubByteIndex(row, x0 + i, bits, idx[i]);
}

} // namespace

// Only the low eight bits of v count: 256 reads entry 0 and -1 reads entry 255, so a caller with
// values out of range must clamp them first.
int nearestLevel5(int v) { return kLevel5[std::size_t(v & 0xFF)]; }
int nearestLevel6(int v) { return kLevel6[std::size_t(v & 0xFF)]; }

// Rows are padded to whole 32-bit units. Five 24-bit pixels take 120 bits, (120 + 31) / 32 = 4
// units, hence 16 bytes. The product is formed in size_t, so a wide row does not overflow int.
std::size_t rowStride(PixelFormat format, int width) {
    if (width <= 0)
        return 0;
    const std::size_t bits = std::size_t(width) * std::size_t(bitsPerPixel(format));
    return ((bits + 31) / 32) * 4;
}

// nearest_ is set only for formats with a palette, and indexOf relies on that. The palette is
// converted to words once, so decoding an indexed pixel is a plain table read.
RowCodec::RowCodec(PixelFormat format) : format_(format) {
    if (hasPalette(format)) {
        nearest_ = &standardNearest(format);
        const std::vector<Colour>& palette = standardPalette(format);
        for (std::size_t i = 0; i < palette.size(); ++i)
            paletteBgrx_[i] = toBgrx(palette[i]);
    }
}

// Writes count words to out, starting at pixel x0 of the row. Nothing is checked against the row's
// width, so x0 + count must stay inside it and out must have room for count words.
void RowCodec::decode(const std::uint8_t* row, int x0, int count, Bgrx* out) const {
    switch (format_) {
    case PixelFormat::Device:
    case PixelFormat::Bits32: {
        const std::uint8_t* p = row + std::size_t(x0) * 4;
        std::memcpy(out, p, std::size_t(count) * 4);
        // The fourth byte of a stored pixel may hold anything; forcing it to 0xFF makes the result
        // opaque, as bgrx does for the other formats.
        for (int i = 0; i < count; ++i)
            out[i] |= 0xFF000000u;
        break;
    }
    case PixelFormat::Bits24: {
        const std::uint8_t* p = row + std::size_t(x0) * 3;
        // Stored as blue, green, red, hence the reversed subscripts.
        for (int i = 0; i < count; ++i, p += 3)
            out[i] = bgrx(p[2], p[1], p[0]);
        break;
    }
    case PixelFormat::Bits16: {
        const std::uint8_t* p = row + std::size_t(x0) * 2;
        for (int i = 0; i < count; ++i, p += 2)
            out[i] = from565(loadWord(p));
        break;
    }
    case PixelFormat::Bits15: {
        const std::uint8_t* p = row + std::size_t(x0) * 2;
        for (int i = 0; i < count; ++i, p += 2)
            out[i] = from555(loadWord(p));
        break;
    }
    case PixelFormat::Bits8:
        for (int i = 0; i < count; ++i)
            out[i] = paletteBgrx_[row[x0 + i]];
        break;
    case PixelFormat::Bits4:
        for (int i = 0; i < count; ++i)
            out[i] = paletteBgrx_[std::size_t(subByteIndex(row, x0 + i, 4))];
        break;
    case PixelFormat::Bits1:
        for (int i = 0; i < count; ++i)
            out[i] = paletteBgrx_[std::size_t(subByteIndex(row, x0 + i, 1))];
        break;
    }
}

// Remembers the last colour searched, since neighbouring pixels are often equal and a run then
// costs one search. Needs nearest_, so it must not be called for a format without a palette.
int RowCodec::indexOf(Bgrx p) {
    // Drops the top byte, so that two words differing only there count as one colour.
    p &= 0x00FFFFFFu;
    // A negative lastIndex_ means nothing is remembered yet; without that test a first colour
    // equal to the starting lastColour_ would return no real index.
    if (p != lastColour_ || lastIndex_ < 0) {
        lastColour_ = p;
        lastIndex_ = nearest_->find(red(p), green(p), blue(p));
    }
    return lastIndex_;
}

// Bits8 stores its indices straight into the row; the narrower formats collect them in indices_
// first, so that packIndices can write whole bytes.
void RowCodec::encodeIndices(const Bgrx* in, int count, std::uint8_t* row, int x0) {
    if (format_ == PixelFormat::Bits8) {
        std::uint8_t* out = row + x0;
        for (int i = 0; i < count; ++i)
            out[i] = std::uint8_t(indexOf(in[i]));
        return;
    }
    // The buffer grows and is never shrunk here, so encoding many rows of one width allocates
    // once.
    if (indices_.size() < std::size_t(count))
        indices_.resize(std::size_t(count));
    if (format_ == PixelFormat::Bits1) {
        // Black (index 0) is nearer than white exactly when r + g + b <= 382.
        for (int i = 0; i < count; ++i)
            indices_[std::size_t(i)] = red(in[i]) + green(in[i]) + blue(in[i]) > 382 ? 1 : 0;
        packIndices(indices_.data(), count, row, x0, 1);
        return;
    }
    for (int i = 0; i < count; ++i)
        indices_[std::size_t(i)] = std::uint8_t(indexOf(in[i]));
    packIndices(indices_.data(), count, row, x0, 4);
}

// The mirror of decode, with the same demands on x0 and count. For palette formats it changes the
// remembered colour and the index buffer, so one codec must not encode on two threads at once.
void RowCodec::encode(const Bgrx* in, int count, std::uint8_t* row, int x0) {
    switch (format_) {
    case PixelFormat::Device:
    case PixelFormat::Bits32: {
        std::uint8_t* p = row + std::size_t(x0) * 4;
        for (int i = 0; i < count; ++i, p += 4)
            store32(p, in[i] | 0xFF000000u);
        break;
    }
    case PixelFormat::Bits24: {
        std::uint8_t* p = row + std::size_t(x0) * 3;
        for (int i = 0; i < count; ++i, p += 3) {
            const Bgrx v = in[i];
            p[0] = std::uint8_t(v);
            p[1] = std::uint8_t(v >> 8);
            p[2] = std::uint8_t(v >> 16);
        }
        break;
    }
    case PixelFormat::Bits16: {
        std::uint8_t* p = row + std::size_t(x0) * 2;
        for (int i = 0; i < count; ++i, p += 2)
            storeWord(p, word565(in[i]));
        break;
    }
    case PixelFormat::Bits15: {
        std::uint8_t* p = row + std::size_t(x0) * 2;
        for (int i = 0; i < count; ++i, p += 2)
            storeWord(p, word555(in[i]));
        break;
    }
    case PixelFormat::Bits8:
    case PixelFormat::Bits4:
    case PixelFormat::Bits1: encodeIndices(in, count, row, x0); break;
    }
}

// Indexed pixels are looked up in the caller's palette, not the standard one that decode uses. The
// lookup is unchecked, so the palette must cover every index the row holds, up to 256, 16 or 2
// entries.
Colour readPixel(PixelFormat format, const std::vector<Colour>& palette,
                 const std::uint8_t* row, int x) {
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
    case PixelFormat::Bits16: return fromBgrx(from565(loadWord(row + std::size_t(x) * 2)));
    case PixelFormat::Bits15: return fromBgrx(from555(loadWord(row + std::size_t(x) * 2)));
    case PixelFormat::Bits8: return palette[row[x]];
    case PixelFormat::Bits4: return palette[std::size_t(subByteIndex(row, x, 4))];
    case PixelFormat::Bits1: return palette[std::size_t(subByteIndex(row, x, 1))];
    }
    // Reached only when format is none of the values listed above.
    return kInvalidColour;
}

// The index for an indexed format is chosen from the standard palette. Each call does its own
// search, without the memory of the last colour that RowCodec keeps, so long runs are cheaper
// through encode.
void writePixel(PixelFormat format, std::uint8_t* row, int x, Colour c) {
    const Bgrx p = toBgrx(c);
    switch (format) {
    case PixelFormat::Device:
    case PixelFormat::Bits32: store32(row + std::size_t(x) * 4, p); break;
    case PixelFormat::Bits24: {
        std::uint8_t* q = row + std::size_t(x) * 3;
        q[0] = std::uint8_t(blue(p));
        q[1] = std::uint8_t(green(p));
        q[2] = std::uint8_t(red(p));
        break;
    }
    case PixelFormat::Bits16: storeWord(row + std::size_t(x) * 2, word565(p)); break;
    case PixelFormat::Bits15: storeWord(row + std::size_t(x) * 2, word555(p)); break;
    case PixelFormat::Bits8:
        row[x] = std::uint8_t(standardNearest(format).find(red(p), green(p), blue(p)));
        break;
    case PixelFormat::Bits4:
        setSubByteIndex(row, x, 4, standardNearest(format).find(red(p), green(p), blue(p)));
        break;
    case PixelFormat::Bits1:
        // The same black-and-white threshold as in encodeIndices; the two must change together.
        setSubByteIndex(row, x, 1, red(p) + green(p) + blue(p) > 382 ? 1 : 0);
        break;
    }
}

} // namespace velamo
