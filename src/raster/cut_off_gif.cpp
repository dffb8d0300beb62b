// GIF: the blocks are walked (extensions and images by their sub-block lengths) to the
// trailer. Qt's decoder reads a stream that stops early and fills the rest black.
// Some writers leave the trailer out: data ending between blocks, after an image, is
// taken as whole.
#include "raster/cut_off_formats.h"

namespace velamo::cutoff {

namespace {

// Past the sub-blocks from at (each a length byte and that many bytes, a zero length
// ending them); false when the data ends first.
bool skipSubBlocks(ByteReader b, std::uint64_t& at) {
    for (;;) {
        if (!b.has(at, 1))
            return false;
        const unsigned length = b.data[at];
        at += 1;
        if (length == 0)
            return true;
        if (!b.has(at, length))
            return false;
        at += length;
    }
}

std::uint64_t colourTableBytes(std::uint8_t flags) {
    return (flags & 0x80) ? std::uint64_t(3) << ((flags & 7) + 1) : 0;
}

} // namespace

bool gifCutOff(ByteReader b) {
    // Signature and screen descriptor (13 bytes), then the global colour table.
    if (!b.has(0, 13))
        return true;
    std::uint64_t at = 13 + colourTableBytes(b.data[10]);
    bool image = false;
    for (;;) {
        if (!b.has(at, 1))
            return !image;
        switch (b.data[at]) {
        case 0x3B: // trailer
            return false;
        case 0x21: // extension: its label, then sub-blocks
            at += 2;
            if (!skipSubBlocks(b, at))
                return true;
            break;
        case 0x2C: // image: descriptor, local colour table, LZW code size, sub-blocks
            if (!b.has(at, 10))
                return true;
            at += 10 + colourTableBytes(b.data[at + 9]) + 1;
            if (!skipSubBlocks(b, at))
                return true;
            image = true;
            break;
        default:
            return false; // not a block: the decoder's verdict stands
        }
    }
}

} // namespace velamo::cutoff
