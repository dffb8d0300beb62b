#pragma once
// PNG files put together chunk by chunk, for decoder tests that need what no encoder
// writes: chosen filter types, pixel data split over several chunks, damaged rows, chunks
// of any kind where they are wanted.
#include <QByteArray>

namespace velamo::test {

// One chunk as a file holds it: length, type, body, CRC.
QByteArray pngChunk(const char* type, const QByteArray& body);

// An 8-bit PNG of the colour type (2 RGB, 6 RGBA) whose filtered rows are the given bytes
// as they stand (each row its filter type, then its bytes), the pixel stream cut into
// idatChunks IDAT chunks; beforeIdat and afterIdat are chunks (from pngChunk) put between
// IHDR and the first IDAT, and between the last IDAT and IEND.
QByteArray pngOfFilteredRows(int width, int height, int colourType, const QByteArray& filtered,
                             int idatChunks = 1, const QByteArray& beforeIdat = {},
                             const QByteArray& afterIdat = {});

} // namespace velamo::test
