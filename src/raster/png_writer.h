#pragma once
// Lossless PNG files: 8-bit RGB for the direct formats (15 and 16 bits as the 24-bit colours
// they stand for), palette PNGs of 1, 4 or 8 bits for the palette formats. The rows are
// filtered and deflated in bands on a few threads; the bands join into one zlib stream (each
// but the last ends on a sync flush), so the file is done soon after its last row is.
#include "raster/bitmap.h"
#include "raster/output_sink.h"
#include "raster/row_progress.h"

#include <QString>

namespace velamo {

// Encodes the bitmap through the sink (the caller commits). A bitmap with no width or
// height writes nothing. Throws Error when the encoder fails, and whatever the sink throws.
void writePng(const Bitmap& bitmap, OutputSink& sink);

// The same file of a device-format picture still being decoded, each band of rows encoded
// as soon as the decoder has finished it. False when the rows never came whole: the sink
// then holds nothing of use. Throws as writePng.
bool writePngAsDecoded(RowProgress& progress, OutputSink& sink);

// Writes path atomically (see AtomicFileSink); an empty bitmap gives an empty file.
void savePngFile(const Bitmap& bitmap, const QString& path, FileSinkOptions options = {});

} // namespace velamo
