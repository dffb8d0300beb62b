#include "raster/cut_off.h"

#include "raster/picture_formats.h"

namespace velamo {

bool isCutOff(const QByteArray& bytes) {
    const ByteReader b = ByteReader::of(bytes);
    const PictureFormat* format = pictureFormatOfBytes(b);
    return format && format->cutOff && format->cutOff(b);
}

bool looksDecodable(const QString& mimeType, const QByteArray& bytes) {
    if (bytes.isEmpty() || isCutOff(bytes))
        return false;
    const PictureFormat* format = pictureFormatOfType(mimeType);
    if (!format || !format->signatureRequired)
        return true; // no signature to tell by: the decoder decides
    return format->signedAs(ByteReader::of(bytes));
}

} // namespace velamo
