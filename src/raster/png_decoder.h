#pragma once
// PNG decoding straight into a device bitmap's own rows: one allocation, one write per pixel.
#include "raster/bitmap.h"
#include "raster/row_progress.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

namespace velamo {

// Decodes an 8-bit truecolour PNG (with or without alpha, interlaced or not; transparent
// pixels composed over white). The usual screenshot (RGB or RGBA, not interlaced, no
// transparent colour) is inflated whole by libdeflate; the others go through libspng. Gives nothing
// for every other PNG, for one of more than maxPixels pixels, and for data it cannot read whole:
// the general decoder then gives the verdict (and its error), so no PNG reads differently from
// before. A bitmap it gives has every pixel written from the data. Its rows are told to progress
// (when given) as they are finished; progress is abandoned when a decoding that started fails.
// digest (when given) is set to the bitmap's pixelDigest, taken as the rows are made.
std::optional<Bitmap> decodeTruecolourPng(const QByteArray& bytes, qint64 maxPixels,
                                          RowProgress* progress = nullptr,
                                          std::optional<std::uint64_t>* digest = nullptr);

// Which unfiltering code the libdeflate path runs: the fastest this processor has, or the
// plain code every processor runs (which the other is compared with).
enum class UnfilterCode { fastest, plain };

// The libdeflate path of the above alone: nothing for a PNG it leaves to the others (a
// transparent colour, interlacing, an unknown critical chunk, a damaged chunk, ...).
// Ancillary chunks are skipped, as Qt's reader skips them for the pixels (no gamma, colour
// profile or background is applied).
std::optional<Bitmap> decodeWholePng(const QByteArray& bytes, qint64 maxPixels,
                                     RowProgress* progress = nullptr,
                                     std::optional<std::uint64_t>* digest = nullptr,
                                     UnfilterCode code = UnfilterCode::fastest);

} // namespace velamo
