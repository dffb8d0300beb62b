#pragma once
// The picture formats Velamo knows, in one table: their MIME names (the usual one first,
// then the aliases owners use), their signature, the check that tells data ending early,
// and what a picture keeps in them. The capture ranks and checks offered formats by it,
// the cut-off checks recognise bytes by it, the picture loader picks its decoder by it.
#include "raster/byte_reader.h"

#include <QString>

#include <initializer_list>

namespace velamo {

enum class PictureKind { Png, Jpeg, Bmp, Tiff, Gif, Netpbm, Icon, Xbm, Xpm, Svg };

// What a picture offered in a format keeps of the one its owner copied.
enum class Fidelity {
    Lossless, // every pixel
    Unsure,   // palettes, greys, one bit, icons scaled down: may or may not
    Lossy,    // loses detail
};

struct PictureFormat {
    PictureKind kind;
    std::initializer_list<const char*> mimeTypes; // lower case, the usual one first
    // Whether bytes start as this format's do; null where it has no signature (SVG).
    bool (*signedAs)(ByteReader b);
    // Whether an answer under one of these types must carry the signature to be taken
    // for the picture: not where owners are known to answer otherwise, or the decoder
    // goes by other marks.
    bool signatureRequired;
    // Whether bytes with the signature end before their pixels do; null where the
    // decoder tells by itself.
    bool (*cutOff)(ByteReader b);
    Fidelity fidelity;
    // Whether it can carry transparency.
    bool alpha;
};

// The MIME type without parameters, lower-cased ("Text/Plain;charset=utf-8" -> "text/plain").
QString mimeBaseType(const QString& mimeType);

// The format a MIME type (with or without parameters) names; null for one not in the table.
const PictureFormat* pictureFormatOfType(const QString& mimeType);
// The format bytes carry the signature of; null for none.
const PictureFormat* pictureFormatOfBytes(ByteReader b);

} // namespace velamo
