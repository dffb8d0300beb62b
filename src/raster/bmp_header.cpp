#include "raster/bmp_header.h"

namespace velamo {

std::optional<BmpHeader> readBmpSize(ByteReader b) {
    constexpr std::size_t dib = kBmpFileHeaderBytes;
    if (!b.has(0, kBmpSizeBytes) || b.data[0] != 'B' || b.data[1] != 'M')
        return std::nullopt;
    BmpHeader h;
    h.fileSize = b.le32(2);
    h.pixelOffset = b.le32(10);
    h.headerSize = b.le32(dib);
    if (h.headerSize == 12) { // OS/2 core header: 16-bit sizes
        h.width = std::int16_t(b.le16(dib + 4));
        h.height = std::int16_t(b.le16(dib + 6));
    } else if (h.headerSize >= 40) {
        h.width = std::int32_t(b.le32(dib + 4));
        h.height = std::int32_t(b.le32(dib + 8));
    } else {
        return std::nullopt;
    }
    return h;
}

std::optional<BmpHeader> readBmpHeader(ByteReader b) {
    constexpr std::size_t dib = kBmpFileHeaderBytes;
    std::optional<BmpHeader> h = readBmpSize(b);
    if (!h || !b.has(dib, h->headerSize))
        return std::nullopt;
    if (h->headerSize == 12) {
        h->bits = b.le16(dib + 10);
        h->paletteEntryBytes = 3;
    } else {
        h->bits = b.le16(dib + 14);
        h->compression = b.le32(dib + 16);
        h->coloursUsed = b.le32(dib + 32);
    }
    return h;
}

} // namespace velamo
