#include "raster/picture_formats.h"

#include "raster/cut_off_formats.h"
#include "raster/png_chunks.h"

#include <array>
#include <cstring>

namespace velamo {

namespace {

bool startsWith(ByteReader b, const char* signature, std::size_t length) {
    return b.size >= length && std::memcmp(b.data, signature, length) == 0;
}

bool png(ByteReader b) {
    return startsWith(b, kPngSignature, kPngSignatureBytes);
}
bool jpeg(ByteReader b) {
    return startsWith(b, "\xFF\xD8", 2);
}
bool bmp(ByteReader b) {
    return startsWith(b, "BM", 2);
}
bool tiff(ByteReader b) {
    return startsWith(b, "II*\0", 4) || startsWith(b, "MM\0*", 4);
}
bool gif(ByteReader b) {
    return startsWith(b, "GIF8", 4);
}
// P1..P6, and P7 (PAM), whose header is of another kind: the cut-off check leaves it to
// the decoder.
bool netpbm(ByteReader b) {
    return b.size >= 2 && b.data[0] == 'P' && b.data[1] >= '1' && b.data[1] <= '7';
}
bool icon(ByteReader b) { // icon or cursor
    return startsWith(b, "\0\0\1\0", 4) || startsWith(b, "\0\0\2\0", 4);
}
bool xbm(ByteReader b) {
    return startsWith(b, "#define", 7);
}
bool xpm(ByteReader b) {
    return startsWith(b, "/* XPM */", 9);
}

using F = Fidelity;
using K = PictureKind;
// Signatures are looked for in this order. Toolkits fill every netpbm type they list from
// one picture: Qt's grey and one-bit types lose its colours.
const PictureFormat kFormats[] = {
    {K::Bmp,
     {"image/bmp", "image/x-bmp", "image/x-ms-bmp"},
     bmp,
     true,
     cutoff::bmpCutOff,
     F::Lossless,
     false},
    {K::Png, {"image/png"}, png, true, cutoff::pngCutOff, F::Lossless, true},
    {K::Jpeg, {"image/jpeg", "image/jpg"}, jpeg, true, cutoff::jpegCutOff, F::Lossy, false},
    {K::Gif, {"image/gif"}, gif, true, cutoff::gifCutOff, F::Unsure, true},
    {K::Netpbm,
     {"image/x-portable-pixmap", "image/x-portable-anymap"},
     netpbm,
     true,
     cutoff::pnmCutOff,
     F::Lossless,
     false},
    {K::Netpbm,
     {"image/x-portable-graymap", "image/x-portable-bitmap"},
     netpbm,
     true,
     cutoff::pnmCutOff,
     F::Unsure,
     false},
    {K::Icon,
     {"image/vnd.microsoft.icon", "image/x-icon", "image/x-win-bitmap"},
     icon,
     false,
     cutoff::iconCutOff,
     F::Unsure,
     true},
    {K::Xbm, {"image/x-xbitmap"}, xbm, false, cutoff::xbmCutOff, F::Unsure, false},
    {K::Xpm, {"image/x-xpixmap"}, xpm, false, cutoff::xpmCutOff, F::Unsure, true},
    {K::Tiff, {"image/tiff"}, tiff, true, nullptr, F::Lossless, true},
    {K::Svg, {"image/svg+xml"}, nullptr, false, nullptr, F::Lossless, true},
};

} // namespace

QString mimeBaseType(const QString& mimeType) {
    return mimeType.section(QLatin1Char(';'), 0, 0).trimmed().toLower();
}

const PictureFormat* pictureFormatOfType(const QString& mimeType) {
    const QString base = mimeBaseType(mimeType);
    for (const PictureFormat& f : kFormats) {
        for (const char* name : f.mimeTypes) {
            if (base == QLatin1String(name))
                return &f;
        }
    }
    return nullptr;
}

const PictureFormat* pictureFormatOfBytes(ByteReader b) {
    for (const PictureFormat& f : kFormats) {
        if (f.signedAs && f.signedAs(b))
            return &f;
    }
    return nullptr;
}

} // namespace velamo
