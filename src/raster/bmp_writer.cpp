#include "raster/bmp_writer.h"

#include "raster/pixel_convert.h"
#include "raster/pixel_shuffle.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

namespace velamo {

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kMasksSize = 12;
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiBitfields = 3;
// Rows are gathered into chunks of about this size before they go to the sink: each write
// to a file has a fixed cost that small pieces would pay hundreds of times.
constexpr std::size_t kChunkSize = 4 * 1024 * 1024;
// Rows written while the picture is still being decoded go out in smaller chunks: the disk
// starts on the first ones sooner, and less is left to wait for after the last row.
constexpr std::size_t kDecodedChunkSize = 1024 * 1024;

void put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}

void put32(std::uint8_t* p, std::uint32_t v) {
    put16(p, v);
    put16(p + 2, v >> 16);
}

// The same nearest levels the bitmap's own 16-bit conversion takes, looked up by table.
struct LevelTables {
    std::array<std::uint8_t, 256> to5{};
    std::array<std::uint8_t, 256> to6{};
    LevelTables() {
        for (int v = 0; v < 256; ++v) {
            to5[std::size_t(v)] = std::uint8_t(nearestLevel5(v));
            to6[std::size_t(v)] = std::uint8_t(nearestLevel6(v));
        }
    }
};

const LevelTables& levels() {
    static const LevelTables tables;
    return tables;
}

void deviceTo16(const std::uint8_t* src, int width, std::uint8_t* dst) {
    const auto& [to5, to6] = levels();
    for (int x = 0; x < width; ++x, src += 4, dst += 2)
        put16(dst,
              (std::uint32_t(to5[src[2]]) << 11) | (std::uint32_t(to6[src[1]]) << 5) | to5[src[0]]);
}

void deviceTo15(const std::uint8_t* src, int width, std::uint8_t* dst) {
    const auto& to5 = levels().to5;
    for (int x = 0; x < width; ++x, src += 4, dst += 2)
        put16(dst,
              (std::uint32_t(to5[src[2]]) << 10) | (std::uint32_t(to5[src[1]]) << 5) | to5[src[0]]);
}

void copy32(const std::uint8_t* src, int width, std::uint8_t* dst) {
    for (int x = 0; x < width; ++x, src += 4, dst += 4) {
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = src[2];
        dst[3] = 0;
    }
}

void copy15(const std::uint8_t* src, int width, std::uint8_t* dst) {
    for (int x = 0; x < width; ++x, src += 2, dst += 2) {
        dst[0] = src[0];
        dst[1] = src[1] & 0x7F;
    }
}

// Copies the row's used bits and clears the rest of the padded row.
void copyBits(const std::uint8_t* src, int width, int bpp, std::uint8_t* dst,
              std::size_t rowBytes) {
    const std::size_t usedBits = std::size_t(width) * std::size_t(bpp);
    const std::size_t fullBytes = usedBits / 8;
    std::memcpy(dst, src, fullBytes);
    std::size_t end = fullBytes;
    if (const int rest = int(usedBits % 8))
        dst[end++] = std::uint8_t(src[fullBytes] & (0xFF00 >> rest));
    std::memset(dst + end, 0, rowBytes - end);
}

struct Layout {
    PixelFormat format;
    int bpp;
    std::size_t rowBytes;
    std::size_t paletteEntries;
    bool masks;
    std::uint64_t offBits;
    std::uint64_t imageSize;
};

Layout layoutOf(int width, int height, PixelFormat format) {
    Layout l{};
    l.format = format;
    l.bpp = bitsPerPixel(format);
    l.rowBytes = std::size_t((std::uint64_t(width) * unsigned(l.bpp) + 31) / 32 * 4);
    if (hasPalette(format))
        l.paletteEntries = std::size_t(1) << l.bpp;
    l.masks = format == PixelFormat::Bits16 || format == PixelFormat::Bits32;
    l.offBits =
        kFileHeaderSize + kInfoHeaderSize + (l.masks ? kMasksSize : 0) + l.paletteEntries * 4;
    l.imageSize = std::uint64_t(l.rowBytes) * std::uint64_t(height);
    if (l.offBits + l.imageSize > std::numeric_limits<std::uint32_t>::max())
        throw Error(QStringLiteral("Resim (%1 x %2) bir BMP dosyası için çok büyük")
                        .arg(width)
                        .arg(height));
    return l;
}

std::vector<std::uint8_t> headerOf(int width, int height, const std::vector<Colour>& palette,
                                   const Layout& l) {
    std::vector<std::uint8_t> h(std::size_t(l.offBits), 0);
    std::uint8_t* p = h.data();
    p[0] = 'B';
    p[1] = 'M';
    put32(p + 2, std::uint32_t(l.offBits + l.imageSize));
    put32(p + 10, std::uint32_t(l.offBits));

    p += kFileHeaderSize;
    put32(p + 0, kInfoHeaderSize);
    put32(p + 4, std::uint32_t(width));
    put32(p + 8, std::uint32_t(height)); // positive: rows bottom-up
    put16(p + 12, 1);
    put16(p + 14, std::uint32_t(l.bpp));
    put32(p + 16, l.masks ? kBiBitfields : kBiRgb);
    put32(p + 20, std::uint32_t(l.imageSize));
    // Pels per metre stay 0: the picture claims no physical size (like the JPEG's
    // density unit 0).
    put32(p + 32, std::uint32_t(l.paletteEntries));

    p += kInfoHeaderSize;
    if (l.masks) {
        const bool is16 = l.format == PixelFormat::Bits16;
        put32(p + 0, is16 ? 0xF800 : 0x00FF0000);
        put32(p + 4, is16 ? 0x07E0 : 0x0000FF00);
        put32(p + 8, is16 ? 0x001F : 0x000000FF);
        p += kMasksSize;
    }
    // Entries B, G, R, 0; a short palette is completed with black.
    for (std::size_t i = 0; i < l.paletteEntries && i < palette.size(); ++i) {
        p[i * 4 + 0] = std::uint8_t(blueOf(palette[i]));
        p[i * 4 + 1] = std::uint8_t(greenOf(palette[i]));
        p[i * 4 + 2] = std::uint8_t(redOf(palette[i]));
    }
    return h;
}

// A device-format row in the file's layout, padding cleared.
void deviceRow(const std::uint8_t* src, int w, const Layout& l, std::uint8_t* dst) {
    std::size_t used = 0;
    if (l.format == PixelFormat::Bits24) {
        deviceTo24(src, w, dst);
        used = std::size_t(w) * 3;
    } else {
        (l.format == PixelFormat::Bits15 ? deviceTo15 : deviceTo16)(src, w, dst);
        used = std::size_t(w) * 2;
    }
    std::memset(dst + used, 0, l.rowBytes - used);
}

// One source row (top-first index y) in the file's layout, padding cleared.
void fileRow(const Bitmap& bitmap, int y, const Layout& l, std::uint8_t* dst) {
    const std::uint8_t* src = bitmap.scanLine(y);
    const int w = bitmap.width();
    std::size_t used = 0;
    if (bitmap.pixelFormat() == PixelFormat::Device) {
        deviceRow(src, w, l, dst);
        return;
    }
    if (l.format == PixelFormat::Bits32) {
        copy32(src, w, dst);
        used = std::size_t(w) * 4;
    } else if (l.format == PixelFormat::Bits15) {
        copy15(src, w, dst);
        used = std::size_t(w) * 2;
    } else {
        copyBits(src, w, l.bpp, dst, l.rowBytes);
        return;
    }
    std::memset(dst + used, 0, l.rowBytes - used);
}

} // namespace

PixelFormat bmpFileFormat(PixelFormat format, int displayDepth) {
    if (format != PixelFormat::Device)
        return format;
    if (displayDepth >= 24)
        return PixelFormat::Bits24;
    return displayDepth == 15 ? PixelFormat::Bits15 : PixelFormat::Bits16;
}

void writeBmp(const Bitmap& bitmap, OutputSink& sink, int displayDepth) {
    if (bitmap.isEmpty())
        return;
    const Layout l = layoutOf(bitmap.width(), bitmap.height(),
                              bmpFileFormat(bitmap.pixelFormat(), displayDepth));
    const std::vector<std::uint8_t> header =
        headerOf(bitmap.width(), bitmap.height(), bitmap.palette(), l);
    sink.write(header.data(), header.size());

    const int rowsPerChunk = int(std::max<std::size_t>(1, kChunkSize / l.rowBytes));
    // Every byte of a chunk is written before it is used: no need to clear it first.
    const auto chunk = std::make_unique_for_overwrite<std::uint8_t[]>(
        std::size_t(std::min(rowsPerChunk, bitmap.height())) * l.rowBytes);
    int y = bitmap.height() - 1;
    while (y >= 0) {
        std::size_t filled = 0;
        for (int n = 0; n < rowsPerChunk && y >= 0; ++n, --y, filled += l.rowBytes)
            fileRow(bitmap, y, l, chunk.get() + filled);
        sink.write(chunk.get(), filled);
    }
}

bool writeBmpAsDecoded(RowProgress& progress, OutputSink& sink, int displayDepth) {
    const std::optional<RowProgress::Rows> rows = progress.waitStarted();
    if (!rows || rows->width <= 0 || rows->height <= 0)
        return false;
    const int width = rows->width, height = rows->height;
    const Layout l = layoutOf(width, height, bmpFileFormat(PixelFormat::Device, displayDepth));
    const std::vector<std::uint8_t> header = headerOf(width, height, {}, l);
    sink.writeAt(0, header.data(), header.size());

    // The rows come top first and go bottom first: a chunk of them is filled from its end
    // and placed where it belongs.
    const int rowsPerChunk = int(std::max<std::size_t>(1, kDecodedChunkSize / l.rowBytes));
    const auto chunk = std::make_unique_for_overwrite<std::uint8_t[]>(
        std::size_t(std::min(rowsPerChunk, height)) * l.rowBytes);
    for (int top = 0; top < height; top += rowsPerChunk) {
        const int count = std::min(rowsPerChunk, height - top);
        for (int k = 0; k < count; ++k) {
            std::uint8_t* dst = chunk.get() + std::size_t(count - 1 - k) * l.rowBytes;
            if (!progress.readRow(top + k,
                                  [&](const std::uint8_t* src) { deviceRow(src, width, l, dst); }))
                return false;
        }
        sink.writeAt(l.offBits + std::uint64_t(height - top - count) * l.rowBytes, chunk.get(),
                     std::size_t(count) * l.rowBytes);
    }
    return true;
}

void saveBmpFile(const Bitmap& bitmap, const QString& path, int displayDepth,
                 FileSinkOptions options) {
    writeFileAtomically(path, options,
                        [&](OutputSink& sink) { writeBmp(bitmap, sink, displayDepth); });
}

} // namespace velamo
