#include "raster/cut_off.h"

#include "raster/cut_off_formats.h"

#include <cstring>

namespace velamo {

namespace {

bool startsWith(const ByteReader& b, const char* signature, std::size_t length) {
    return b.size >= length && std::memcmp(b.data, signature, length) == 0;
}

} // namespace

bool isCutOff(const QByteArray& bytes) {
    using namespace cutoff;
    const ByteReader b = ByteReader::of(bytes);
    if (startsWith(b, "BM", 2))
        return bmpCutOff(b);
    if (startsWith(b, "\x89PNG\r\n\x1A\n", 8))
        return pngCutOff(b);
    if (startsWith(b, "\xFF\xD8", 2))
        return jpegCutOff(b);
    if (startsWith(b, "GIF8", 4))
        return gifCutOff(b);
    if (b.size >= 2 && b.data[0] == 'P' && b.data[1] >= '1' && b.data[1] <= '6')
        return pnmCutOff(b);
    if (startsWith(b, "\0\0\1\0", 4) || startsWith(b, "\0\0\2\0", 4)) // icon, cursor
        return iconCutOff(b);
    if (startsWith(b, "#define", 7))
        return xbmCutOff(b);
    if (startsWith(b, "/* XPM */", 9))
        return xpmCutOff(b);
    return false;
}

} // namespace velamo
