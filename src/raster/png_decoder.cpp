#include "raster/png_decoder.h"

#include "raster/error.h"

#include <QRgb>

#include <cstdint>
#include <cstring>
#include <memory>
#include <spng.h>

namespace velamo {

namespace {

// Ancillary chunks are not used; cap what a hostile file can make the decoder keep.
constexpr std::size_t kMaxChunkBytes = std::size_t(16) << 20;
constexpr std::size_t kMaxChunkCache = std::size_t(64) << 20;

struct ContextFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

// R, G, B, A bytes to the device's B, G, R, X for an opaque picture.
__attribute__((target_clones("avx2", "default"))) void opaqueRow(std::uint32_t* row, int width) {
    for (int x = 0; x < width; ++x) {
        const std::uint32_t p = row[x];
        row[x] = 0xFF000000u | ((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu);
    }
}

// Packed R, G, B bytes at the start of the row to the device's B, G, R, X, in place from
// the right end, where no pixel is written before it has been read.
void packedRow(std::uint8_t* row, int width) {
    for (int x = width - 1; x >= 0; --x) {
        const std::uint8_t* in = row + 3 * x;
        const std::uint32_t p =
            0xFF000000u | (std::uint32_t(in[0]) << 16) | (std::uint32_t(in[1]) << 8) | in[2];
        std::memcpy(row + 4 * x, &p, 4);
    }
}

// The same with transparent pixels composed over white, by the arithmetic of the general
// path: premultiplied channel plus what alpha leaves uncovered.
void alphaRow(std::uint32_t* row, int width) {
    for (int x = 0; x < width; ++x) {
        const std::uint32_t p = row[x];
        const std::uint32_t argb =
            (p & 0xFF00FF00u) | ((p & 0xFFu) << 16) | ((p >> 16) & 0xFFu); // A, R, G, B
        const unsigned alpha = p >> 24;
        if (alpha == 255u) {
            row[x] = argb;
            continue;
        }
        const QRgb premultiplied = qPremultiply(argb);
        const unsigned clear = 255u - alpha;
        std::uint32_t out = 0xFF000000u;
        for (int k = 0; k < 3; ++k) {
            const unsigned c = ((premultiplied >> (8 * k)) & 0xFFu) + clear;
            out |= std::uint32_t(c > 255u ? 255u : c) << (8 * k);
        }
        row[x] = out;
    }
}

} // namespace

std::optional<Bitmap> decodeTruecolourPng(const QByteArray& bytes, qint64 maxPixels) {
    Context ctx(spng_ctx_new(0));
    if (!ctx)
        return std::nullopt;
    spng_set_chunk_limits(ctx.get(), kMaxChunkBytes, kMaxChunkCache);
    if (spng_set_png_buffer(ctx.get(), bytes.constData(), std::size_t(bytes.size())) != 0)
        return std::nullopt;
    spng_ihdr ihdr{};
    if (spng_get_ihdr(ctx.get(), &ihdr) != 0)
        return std::nullopt;
    const bool truecolour = ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR ||
                            ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    if (!truecolour || ihdr.bit_depth != 8 || ihdr.width == 0 || ihdr.height == 0 ||
        qint64(ihdr.width) * qint64(ihdr.height) > maxPixels)
        return std::nullopt;
    spng_trns trns{};
    const bool alpha =
        ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA || spng_get_trns(ctx.get(), &trns) == 0;

    const int width = int(ihdr.width), height = int(ihdr.height);
    Bitmap bitmap;
    try {
        bitmap = Bitmap::unwritten(width, height);
    } catch (const Error&) {
        return std::nullopt; // the general decoder says what is wrong
    }
    const std::size_t rowBytes = std::size_t(width) * 4;
    const auto finishRow = [&](int y) {
        auto* row = reinterpret_cast<std::uint32_t*>(bitmap.scanLine(y));
        alpha ? alphaRow(row, width) : opaqueRow(row, width);
    };
    // An opaque picture is taken in its own packed layout: the decoder then only copies.
    const bool packed = !alpha && ihdr.interlace_method == SPNG_INTERLACE_NONE;

    if (ihdr.interlace_method != SPNG_INTERLACE_NONE) {
        // Passes write every row several times: decode the whole picture, then convert it.
        if (spng_decode_image(ctx.get(), bitmap.scanLine(0), rowBytes * std::size_t(height),
                              SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0)
            return std::nullopt;
        for (int y = 0; y < height; ++y)
            finishRow(y);
        return bitmap;
    }
    // Row by row, each converted while it is still in the cache.
    if (spng_decode_image(ctx.get(), nullptr, 0, packed ? SPNG_FMT_RAW : SPNG_FMT_RGBA8,
                          SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE) != 0)
        return std::nullopt;
    for (int y = 0; y < height; ++y) {
        spng_row_info info{};
        if (spng_get_row_info(ctx.get(), &info) != 0 || info.row_num != std::uint32_t(y))
            return std::nullopt;
        const int result = spng_decode_row(ctx.get(), bitmap.scanLine(y),
                                           packed ? std::size_t(width) * 3 : rowBytes);
        if (result != 0 && !(result == SPNG_EOI && y == height - 1))
            return std::nullopt;
        if (packed)
            packedRow(bitmap.scanLine(y), width);
        else
            finishRow(y);
    }
    return bitmap;
}

} // namespace velamo
