// JPEG: the markers are walked (segments by their lengths, entropy-coded data up to the
// next marker) to the end-of-image marker. libjpeg reads a stream without it by inventing
// one, after filling the rest of the picture grey.
#include "raster/cut_off_formats.h"

#include <cstring>

namespace velamo::cutoff {

bool jpegCutOff(ByteReader b) {
    std::size_t at = 2; // after the start-of-image marker
    for (;;) {
        // The next marker: 0xFF, any number of 0xFF fill bytes, then its code. In
        // entropy-coded data 0xFF 0x00 is a data byte and 0xFF 0xD0..0xD7 a restart.
        const void* found = at < b.size ? std::memchr(b.data + at, 0xFF, b.size - at) : nullptr;
        if (!found)
            return true;
        std::size_t pos = std::size_t(static_cast<const std::uint8_t*>(found) - b.data) + 1;
        while (pos < b.size && b.data[pos] == 0xFF)
            ++pos;
        if (pos >= b.size)
            return true;
        const std::uint8_t code = b.data[pos];
        at = pos + 1;
        if (code == 0xD9)
            return false; // end of image
        if (code == 0x00 || code == 0x01 || (code >= 0xD0 && code <= 0xD8))
            continue; // no length follows
        if (!b.has(at, 2))
            return true;
        const std::uint32_t length = b.be16(at);
        if (length < 2)
            return false; // not a stream libjpeg reads: its verdict stands
        if (!b.has(at, length))
            return true;
        at += length;
    }
}

} // namespace velamo::cutoff
