// PNG: the chunks are walked by their lengths. libpng refuses a stream that ends early, but
// only after the picture's memory is taken; the walk refuses one cut in or before its
// image data from the chunk headers alone. Where the image data may be complete (the data
// ends after an image data chunk, or in a chunk after them), libpng's verdict stands.
#include "raster/cut_off_formats.h"

#include <cstring>

namespace velamo::cutoff {

bool pngCutOff(ByteReader b) {
    std::uint64_t at = 8; // after the signature
    bool imageData = false, afterImageData = false;
    for (;;) {
        if (!b.has(at, 8))
            return !imageData; // between chunks, or in a chunk's length and type
        const std::uint32_t length = b.be32(at);
        if (length > 0x7FFFFFFFu)
            return false; // not a stream libpng reads
        const bool isImageData = std::memcmp(b.data + at + 4, "IDAT", 4) == 0;
        if (std::memcmp(b.data + at + 4, "IEND", 4) == 0)
            return false;
        imageData = imageData || isImageData;
        afterImageData = afterImageData || (imageData && !isImageData);
        if (!b.has(at + 8, length)) // the chunk's data ends early (its CRC may be missing)
            return !afterImageData;
        at += 12 + std::uint64_t(length);
    }
}

} // namespace velamo::cutoff
