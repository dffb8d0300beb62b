#pragma once
// Telling a picture whose data ends before its pixels do, from its own headers and
// structure, before anything is decoded or allocated: Qt's decoders fill what is missing
// with a colour of their own and report success.
#include <QByteArray>
#include <QString>

namespace velamo {

// Whether the bytes, recognised by their content (not by the type they were offered
// under, since Qt's reader goes by content too), are a picture whose data ends early:
// - BMP: shorter than its header, palette and pixel rows need (RLE: its codes run out
//   before the last row and before the end-of-bitmap code);
// - icon: an image of its directory lying past the end;
// - JPEG: no end-of-image marker after the last scan;
// - PNG: a chunk cut off before or in the image data (libpng refuses the rest, but only
//   after the picture's memory is taken);
// - GIF: a block cut off, or no image before the data ends;
// - PBM, PGM, PPM: fewer samples than width x height;
// - XBM: fewer pixel bytes than width x height needs;
// - XPM: fewer strings than its colours and rows (Qt refuses these too, but only after
//   taking the picture's memory).
// SVG is refused by Qt's own decoder; other bytes give false, leaving the verdict to the
// decoder.
bool isCutOff(const QByteArray& bytes);

// Whether bytes offered under a picture type (a MIME type without parameters) may be that
// picture: not empty, not cut off, and carrying the type's signature where it has one. A
// clipboard owner may answer a type it lists with nothing (Mutter's icon types for large
// pictures) or with something else: such an answer is passed over for its next format.
bool looksDecodable(const QString& mimeType, const QByteArray& bytes);

} // namespace velamo
