// BMP and icon files: the headers alone tell how many bytes the pixels take (for RLE, the
// codes are walked without decoding them).
#include "raster/bmp_header.h"
#include "raster/cut_off_formats.h"

#include <algorithm>

namespace velamo::cutoff {

namespace {

constexpr std::uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3, kAlphaBitfields = 6;

// Whether the RLE codes from offset at end before the last of rows rows is reached and
// before the end-of-bitmap code. An end-of-bitmap code before the last row is the
// encoder's own choice (the rest is background), not data ending early.
bool rleCutOff(ByteReader b, std::uint64_t at, std::uint64_t width, std::uint64_t rows, bool four) {
    std::uint64_t x = 0, y = 0;
    while (y < rows) {
        if (!b.has(at, 2))
            return !(y + 1 == rows && x >= width); // the last row full, only its end code missing
        const unsigned count = b.data[at], code = b.data[at + 1];
        at += 2;
        if (count > 0) {
            x += count;
            continue;
        }
        switch (code) {
        case 0: // end of line
            ++y;
            x = 0;
            break;
        case 1: // end of bitmap
            return false;
        case 2: // move right and up
            if (!b.has(at, 2))
                return true;
            x += b.data[at];
            y += b.data[at + 1];
            at += 2;
            break;
        default: { // code pixels given one by one, padded to 16 bits
            std::uint64_t bytes = four ? (code + 1) / 2 : code;
            bytes += bytes & 1;
            if (!b.has(at, bytes))
                return true;
            at += bytes;
            x += code;
        }
        }
    }
    return false;
}

std::uint64_t rowBytes(std::uint64_t width, std::uint64_t bits) {
    return (width * bits + 31) / 32 * 4;
}

} // namespace

bool bmpCutOff(ByteReader b) {
    constexpr std::size_t dib = kBmpFileHeaderBytes;
    if (!b.has(0, dib + 4))
        return true;
    const std::uint32_t headerSize = b.le32(dib);
    if (!b.has(dib, headerSize))
        return true;
    const std::optional<BmpHeader> header = readBmpHeader(b);
    if (!header)
        return false; // no header Qt reads
    const std::int64_t width = header->width;
    const std::uint32_t bits = header->bits, compression = header->compression;
    const std::uint32_t coloursUsed = header->coloursUsed, entryBytes = header->paletteEntryBytes;
    if (width <= 0 || header->height == 0)
        return false;
    const std::uint64_t rows = header->rows();

    // Masks after a plain info header, then the palette of a picture of 8 bits or fewer.
    std::uint64_t paletteEnd = dib + headerSize;
    if (headerSize == 40 && compression == kBitfields)
        paletteEnd += 12;
    else if (headerSize == 40 && compression == kAlphaBitfields)
        paletteEnd += 16;
    if (bits <= 8)
        paletteEnd += std::uint64_t(coloursUsed ? coloursUsed : 1u << bits) * entryBytes;
    if (!b.has(0, paletteEnd))
        return true;
    // The pixels start at the file header's offset, or right after the palette when that
    // offset points into it (as Qt reads them).
    const std::uint64_t start = std::max<std::uint64_t>(paletteEnd, header->pixelOffset);

    switch (compression) {
    case kRgb:
    case kBitfields:
    case kAlphaBitfields: {
        const std::uint64_t perRow = rowBytes(std::uint64_t(width), bits);
        // Divided, not multiplied: a hostile header's product need not fit in 64 bits.
        return perRow > 0 && rows > (b.size - std::min<std::uint64_t>(start, b.size)) / perRow;
    }
    case kRle8:
        return bits == 8 && rleCutOff(b, start, std::uint64_t(width), rows, false);
    case kRle4:
        return bits == 4 && rleCutOff(b, start, std::uint64_t(width), rows, true);
    default:
        return false; // a compression Qt does not read
    }
}

bool iconCutOff(ByteReader b) {
    // Directory: reserved, type, count; then 16 bytes per image, its byte count and offset
    // at 8 and 12. Every image must be there: the file is cut off when one is not.
    if (!b.has(0, 6))
        return true;
    const std::uint32_t count = b.le16(4);
    if (!b.has(6, std::uint64_t(count) * 16))
        return true;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = 6 + 16 * std::size_t(i);
        if (!b.has(b.le32(entry + 12), b.le32(entry + 8)))
            return true;
    }
    return false;
}

} // namespace velamo::cutoff
