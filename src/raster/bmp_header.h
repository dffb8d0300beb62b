#pragma once
// The headers of a BMP file as Qt's reader takes them: the one parser under the cut-off
// check and the size check of the clipboard transfer.
#include "raster/byte_reader.h"

#include <cstdint>
#include <optional>

namespace velamo {

inline constexpr std::size_t kBmpFileHeaderBytes = 14;
// The file header and the sizes of any info header Qt reads.
inline constexpr std::size_t kBmpSizeBytes = 26;

struct BmpHeader {
    std::uint32_t fileSize = 0;    // as the file header says
    std::uint32_t pixelOffset = 0; // likewise
    std::uint32_t headerSize = 0;  // of the info header: 12 (OS/2 core) or 40 and more
    // Signed in both header kinds, as Qt reads them: a negative height is a top-down
    // picture; a negative or zero width is none Qt reads.
    std::int64_t width = 0;
    std::int64_t height = 0;
    // Below: only in readBmpHeader's answer.
    std::uint32_t bits = 0;
    std::uint32_t compression = 0; // 0 plain, 1 RLE8, 2 RLE4, 3 bit fields, 6 with alpha
    std::uint32_t coloursUsed = 0;
    std::uint32_t paletteEntryBytes = 4; // 3 in the core header

    std::uint64_t rows() const { return std::uint64_t(height < 0 ? -height : height); }
};

// The file header and the picture's size, from the first kBmpSizeBytes bytes: none with
// fewer bytes, without "BM", or with an info header of a size Qt does not read.
std::optional<BmpHeader> readBmpSize(ByteReader b);

// The whole of both headers: none when readBmpSize gives none or the info header is not
// all there.
std::optional<BmpHeader> readBmpHeader(ByteReader b);

} // namespace velamo
