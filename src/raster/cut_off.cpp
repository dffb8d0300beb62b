#include "raster/cut_off.h"

#include "raster/cut_off_formats.h"

#include <cstring>

namespace velamo {

namespace {

bool startsWith(const cutoff::Bytes& b, const char* signature, std::size_t length) {
    return b.size >= length && std::memcmp(b.data, signature, length) == 0;
}

} // namespace

bool isCutOff(const QByteArray& bytes) {
    using namespace cutoff;
    const Bytes b{reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                  std::size_t(bytes.size())};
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

bool looksDecodable(const QString& mimeType, const QByteArray& bytes) {
    if (bytes.isEmpty() || isCutOff(bytes))
        return false;
    const cutoff::Bytes b{reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                          std::size_t(bytes.size())};
    const QString type = mimeType.toLower();
    if (type == QLatin1String("image/png"))
        return startsWith(b, "\x89PNG\r\n\x1A\n", 8);
    if (type == QLatin1String("image/jpeg") || type == QLatin1String("image/jpg"))
        return startsWith(b, "\xFF\xD8", 2);
    if (type == QLatin1String("image/bmp") || type == QLatin1String("image/x-bmp") ||
        type == QLatin1String("image/x-ms-bmp"))
        return startsWith(b, "BM", 2);
    if (type == QLatin1String("image/tiff"))
        return startsWith(b, "II*\0", 4) || startsWith(b, "MM\0*", 4);
    if (type == QLatin1String("image/gif"))
        return startsWith(b, "GIF8", 4);
    if (type.startsWith(QLatin1String("image/x-portable-")))
        return b.size >= 2 && b.data[0] == 'P' && b.data[1] >= '1' && b.data[1] <= '7';
    return true; // no signature to tell by: the decoder decides
}

} // namespace velamo
