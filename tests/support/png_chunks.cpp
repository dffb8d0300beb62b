#include "support/png_chunks.h"

#include <libdeflate.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace velamo::test {
namespace {

void appendBigEndian(QByteArray& bytes, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.append(char(value >> shift));
}

} // namespace

QByteArray pngChunk(const char* type, const QByteArray& body) {
    QByteArray chunk;
    appendBigEndian(chunk, std::uint32_t(body.size()));
    const QByteArray typed = QByteArray(type, 4) + body;
    chunk.append(typed);
    appendBigEndian(chunk, libdeflate_crc32(0, typed.constData(), std::size_t(typed.size())));
    return chunk;
}

QByteArray pngOfFilteredRows(int width, int height, int colourType, const QByteArray& filtered,
                             int idatChunks, const QByteArray& beforeIdat,
                             const QByteArray& afterIdat) {
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr;
    appendBigEndian(ihdr, std::uint32_t(width));
    appendBigEndian(ihdr, std::uint32_t(height));
    ihdr.append(char(8)).append(char(colourType)).append(3, char(0));
    png.append(pngChunk("IHDR", ihdr)).append(beforeIdat);
    libdeflate_compressor* compressor = libdeflate_alloc_compressor(6);
    std::vector<char> z(libdeflate_zlib_compress_bound(compressor, std::size_t(filtered.size())));
    z.resize(libdeflate_zlib_compress(compressor, filtered.constData(),
                                      std::size_t(filtered.size()), z.data(), z.size()));
    libdeflate_free_compressor(compressor);
    const qsizetype piece = qsizetype(z.size()) / idatChunks + 1;
    for (qsizetype at = 0; at < qsizetype(z.size()); at += piece)
        png.append(
            pngChunk("IDAT", QByteArray(z.data() + at,
                                        std::min<qsizetype>(piece, qsizetype(z.size()) - at))));
    png.append(afterIdat).append(pngChunk("IEND", {}));
    return png;
}

} // namespace velamo::test
