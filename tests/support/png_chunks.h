#pragma once
// PNG files put together chunk by chunk, for decoder tests that need what no encoder
// writes: chosen filter types, pixel data split over several chunks, damaged rows.
#include <QByteArray>

namespace velamo::test {

// An 8-bit PNG of the colour type (2 RGB, 6 RGBA) whose filtered rows are the given bytes
// as they stand (each row its filter type, then its bytes), the pixel stream cut into
// idatChunks IDAT chunks.
QByteArray pngOfFilteredRows(int width, int height, int colourType, const QByteArray& filtered,
                             int idatChunks = 1);

} // namespace velamo::test
