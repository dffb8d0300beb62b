#pragma once
// Windows BMP files in every pixel format of the bitmap: BITMAPFILEHEADER, a 40-byte
// BITMAPINFOHEADER, the bit-field masks of 16 and 32 bits, the colour table of 1, 4 and
// 8 bits, then the rows bottom-up, each padded to 4 bytes.
#include "raster/bitmap.h"
#include "raster/output_sink.h"
#include "raster/pixel_format.h"
#include "raster/row_progress.h"

#include <QString>

namespace velamo {

// The layout a bitmap of this format is stored in: its own, or for device format the
// display's depth (24-bit from 24 bits up, 5-5-5 at 15, 5-6-5 below).
PixelFormat bmpFileFormat(PixelFormat format, int displayDepth);

// Writes the whole file through the sink (the caller commits). A bitmap with no width or
// height writes nothing. Throws Error when the picture is too large for the format's
// 32-bit sizes, and whatever the sink throws.
void writeBmp(const Bitmap& bitmap, OutputSink& sink, int displayDepth);

// The same file of a device-format picture still being decoded, each row placed as soon as
// it is finished (through OutputSink::writeAt). False when the rows never came whole: the
// sink then holds nothing of use.
bool writeBmpAsDecoded(RowProgress& progress, OutputSink& sink, int displayDepth);

// Writes path atomically, a device-format bitmap at displayDepth (see AtomicFileSink).
void saveBmpFile(const Bitmap& bitmap, const QString& path, int displayDepth,
                 FileSinkOptions options = {});

} // namespace velamo
