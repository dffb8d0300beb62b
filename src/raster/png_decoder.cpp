#include "raster/png_decoder.h"

#include "raster/byte_reader.h"
#include "raster/cpu_versions.h"
#include "raster/error.h"
#include "raster/pixel_digest.h"
#include "raster/pixel_pages.h"
#include "raster/pixel_shuffle.h"
#include "raster/png_chunks.h"
#include "raster/png_unfilter.h"

#include <QRgb>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <libdeflate.h>
#include <memory>
#include <spng.h>
#include <system_error>
#include <thread>
#include <vector>

namespace velamo {

namespace {

// Ancillary chunks are not used; cap what a hostile file can make the decoder keep.
constexpr std::size_t kMaxChunkBytes = std::size_t(16) << 20;
constexpr std::size_t kMaxChunkCache = std::size_t(64) << 20;
// From this size on, the bitmap's pages are asked for beside the inflating.
constexpr std::size_t kPopulateBytes = std::size_t(2) << 20;

struct ContextFree {
    void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextFree>;

// Tells the rows of a bitmap being decoded to a reader, a group at a time; gives them up
// when the decoding ends without a picture (declared after the bitmap, so that this comes
// before the bitmap is freed).
class RowReport {
  public:
    explicit RowReport(RowProgress* progress) : progress_(progress) {}
    ~RowReport() {
        if (progress_ && !done_)
            progress_->abandon();
    }
    void started(Bitmap& bitmap) {
        if (progress_)
            progress_->started(
                {bitmap.scanLine(0), bitmap.stride(), bitmap.width(), bitmap.height()});
    }
    void finished(int rows, int height) {
        if (progress_ && (rows % 16 == 0 || rows == height))
            progress_->finished(rows);
    }
    void done() { done_ = true; }

  private:
    RowProgress* progress_;
    bool done_ = false;
};

// The same-picture digest of a large picture taken on a thread of its own, each row once the
// decoder has made it final, so that it adds nothing to the decoding's time; on the decoding
// thread itself for a small picture, or when no thread is to be had. Declared after the
// bitmap: an unfinished digest is given up before the rows go.
class DigestBeside {
  public:
    DigestBeside(const Bitmap& bitmap, bool wanted, bool beside)
        : digest_(bitmap), first_(bitmap.scanLine(0)), stride_(bitmap.stride()),
          height_(bitmap.height()), wanted_(wanted) {
        if (!wanted || !beside)
            return;
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error&) {
            // Taken here as the rows are finished.
        }
    }
    ~DigestBeside() {
        if (thread_.joinable()) {
            ready_.store(kGivenUp, std::memory_order_release);
            ready_.notify_one();
            thread_.join();
        }
    }
    DigestBeside(const DigestBeside&) = delete;
    DigestBeside& operator=(const DigestBeside&) = delete;

    // Rows [0, count) hold their final pixels.
    void finished(int count) {
        if (!wanted_)
            return;
        if (!thread_.joinable()) {
            for (; taken_ < count; ++taken_)
                digest_.addRow(row(taken_));
            return;
        }
        ready_.store(count, std::memory_order_release);
        // Woken a group of rows at a time: a wake for each row would cost the decoder more
        // than the digest does.
        if (count % 16 == 0 || count == height_)
            ready_.notify_one();
    }
    // Once every row is finished.
    std::uint64_t value() {
        if (thread_.joinable())
            thread_.join();
        return digest_.value();
    }

  private:
    static constexpr int kGivenUp = -1;

    const std::uint8_t* row(int y) const { return first_ + std::size_t(y) * stride_; }
    void run() {
        for (int y = 0; y < height_;) {
            const int ready = ready_.load(std::memory_order_acquire);
            if (ready == kGivenUp)
                return;
            if (ready == y) {
                ready_.wait(y, std::memory_order_acquire);
                continue;
            }
            for (; y < ready; ++y)
                digest_.addRow(row(y));
        }
    }

    RowDigest digest_;
    const std::uint8_t* first_;
    std::size_t stride_;
    int height_;
    bool wanted_;
    int taken_ = 0; // rows digested on the decoding thread
    std::atomic<int> ready_{0};
    std::thread thread_;
};

// R, G, B, A bytes to the device's B, G, R, X for an opaque picture.
VELAMO_CPU_VERSIONS("avx2", "default") void opaqueRow(std::uint32_t* row, int width) {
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

// The common screenshot (8-bit RGB or RGBA, not interlaced) in one go: the whole pixel
// stream inflated at once by libdeflate (several times faster than zlib's streaming
// inflate), into the tail of the bitmap's own memory, then unfiltered row by row into the
// head. A row written never reaches raw bytes not yet read, since a device row is at least
// as long as a raw one (RGB), or the few spare bytes make up the difference (RGBA).
// Anything unusual is left to the other paths: nothing reads differently from before.

struct WholeLayout {
    int width = 0;
    int height = 0;
    int channels = 0;               // 3 or 4
    std::vector<std::uint8_t> zlib; // the IDAT payloads joined, when there are several
    const std::uint8_t* stream = nullptr;
    std::size_t streamBytes = 0;
};

bool isCritical(const std::uint8_t* type) {
    return (type[0] & 0x20) == 0;
}

// Four ASCII letters: libpng refuses the whole file over any other chunk type.
bool isChunkType(const std::uint8_t* type) {
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t upper = type[i] & ~0x20;
        if (upper < 'A' || upper > 'Z')
            return false;
    }
    return true;
}

// The chunks of a PNG this path takes, checked as the other decoders check them (types,
// CRCs, order, a single run of IDAT, IEND); nothing when it takes another path. Ancillary
// chunks before and after the pixel data are skipped: Qt's reader applies none of them
// (gamma, colour profile, background) to the pixels unless asked.
std::optional<WholeLayout> layoutOf(const QByteArray& bytes, qint64 maxPixels) {
    const ByteReader b = ByteReader::of(bytes);
    if (b.size < kPngSignatureBytes + 25 ||
        std::memcmp(b.data, kPngSignature, kPngSignatureBytes) != 0)
        return std::nullopt;
    WholeLayout layout;
    std::vector<std::pair<const std::uint8_t*, std::size_t>> idat;
    bool idatEnded = false, ended = false, first = true;
    PngChunks chunks(b);
    while (const std::optional<PngChunk> chunk = chunks.next()) {
        const std::uint32_t length = chunk->length;
        const std::uint8_t* type = chunk->type;
        if (length > 0x7FFFFFFFu || !chunk->crcThere)
            return std::nullopt;
        const std::size_t bodyAt = chunk->at + 8;
        const std::uint8_t* body = chunk->body;
        if (!isChunkType(type) || libdeflate_crc32(0, type, length + 4) != b.be32(bodyAt + length))
            return std::nullopt;
        if (first != (std::memcmp(type, "IHDR", 4) == 0))
            return std::nullopt;
        if (first) {
            first = false;
            if (length != 13)
                return std::nullopt;
            const std::uint32_t w = b.be32(bodyAt), h = b.be32(bodyAt + 4);
            const int depth = body[8], colour = body[9];
            if (w == 0 || h == 0 || w > 0x7FFFFFFFu || h > 0x7FFFFFFFu || depth != 8 ||
                (colour != 2 && colour != 6) || body[10] != 0 || body[11] != 0 || body[12] != 0 ||
                qint64(w) * qint64(h) > maxPixels)
                return std::nullopt;
            layout.width = int(w);
            layout.height = int(h);
            layout.channels = colour == 6 ? 4 : 3;
            continue;
        }
        if (std::memcmp(type, "IDAT", 4) == 0) {
            if (idatEnded)
                return std::nullopt;
            idat.emplace_back(body, length);
            continue;
        }
        if (!idat.empty())
            idatEnded = true;
        if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
            break;
        }
        // A transparent colour, unknown critical chunks and outsized extras: elsewhere.
        if (std::memcmp(type, "tRNS", 4) == 0 ||
            (isCritical(type) && std::memcmp(type, "PLTE", 4) != 0) || length > kMaxChunkBytes)
            return std::nullopt;
    }
    if (!ended || idat.empty())
        return std::nullopt;
    if (idat.size() == 1) {
        layout.stream = idat.front().first;
        layout.streamBytes = idat.front().second;
        return layout;
    }
    std::size_t total = 0;
    for (const auto& [p, n] : idat)
        total += n;
    layout.zlib.reserve(total);
    for (const auto& [p, n] : idat)
        layout.zlib.insert(layout.zlib.end(), p, p + n);
    layout.stream = layout.zlib.data();
    layout.streamBytes = layout.zlib.size();
    return layout;
}

// Whether libpng (Qt's reader) refuses the file over one of its chunks before IEND: a type
// of other than four letters, or a critical chunk it does not know. libspng reads past both
// when they follow the pixel data, and past the first kind anywhere.
bool hasChunkLibpngRefuses(const QByteArray& bytes) {
    const ByteReader b = ByteReader::of(bytes);
    PngChunks chunks(b);
    while (const std::optional<PngChunk> chunk = chunks.next()) {
        if (!b.has(chunk->at, 12))
            return false;
        if (!isChunkType(chunk->type))
            return true;
        if (chunk->is("IEND"))
            return false;
        if (isCritical(chunk->type) && !chunk->is("IHDR") && !chunk->is("PLTE") &&
            !chunk->is("IDAT"))
            return true;
    }
    return false;
}

std::optional<Bitmap> decodeWhole(const WholeLayout& layout, RowProgress* progress,
                                  std::optional<std::uint64_t>* digest, UnfilterCode code) {
    const int width = layout.width, height = layout.height, bpp = layout.channels;
    const std::size_t rowBytes = std::size_t(width) * std::size_t(bpp);
    const std::size_t rawBytes = std::size_t(height) * (rowBytes + 1);
    const std::size_t pixelBytes = std::size_t(height) * std::size_t(width) * 4;
    const std::size_t spare = rawBytes > pixelBytes ? rawBytes - pixelBytes : 0;
    Bitmap bitmap;
    try {
        bitmap = Bitmap::unwritten(width, height, spare);
    } catch (const Error&) {
        return std::nullopt; // the general decoder says what is wrong
    }
    if (bitmap.stride() != std::size_t(width) * 4)
        return std::nullopt;
    std::uint8_t* const base = bitmap.scanLine(0);
    std::uint8_t* const raw = base + pixelBytes + spare - rawBytes;
    // The pages of the raw bytes first, in the order the inflater writes them, then those
    // of the rows before them, so that neither loop below waits on a fresh page.
    std::jthread pages;
    if (pixelBytes >= kPopulateBytes) {
        useSmallPixelPages(base, pixelBytes + spare);
        try {
            pages = std::jthread([=] {
                populatePixelPages(raw, rawBytes);
                populatePixelPages(base, std::size_t(raw - base));
            });
        } catch (const std::system_error&) {
            // No thread to be had: the pages come with the first writes.
        }
    }

    struct DecompressorFree {
        void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
    };
    const std::unique_ptr<libdeflate_decompressor, DecompressorFree> inflater(
        libdeflate_alloc_decompressor());
    if (!inflater || libdeflate_zlib_decompress(inflater.get(), layout.stream, layout.streamBytes,
                                                raw, rawBytes, nullptr) != LIBDEFLATE_SUCCESS)
        return std::nullopt;
    RowReport report(progress);
    report.started(bitmap);
    DigestBeside rowDigest(bitmap, digest != nullptr, pixelBytes >= kPopulateBytes);

    const bool vector = code == UnfilterCode::fastest && hasVectorUnfilter();
    // Two rows (this one and the one above), with room for the shuffle's overread; an RGB
    // row unfiltered by the vector code goes straight into the device row, against the
    // device row above it (zeros above the first).
    std::vector<std::uint8_t> rows(vector ? 2 * std::size_t(width) * 4 : 2 * (rowBytes + 16), 0);
    std::uint8_t* above = rows.data();
    std::uint8_t* row = rows.data() + rows.size() / 2;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* line = raw + std::size_t(y) * (rowBytes + 1);
        std::uint8_t* out = base + std::size_t(y) * bitmap.stride();
        if (vector && bpp == 3) {
            // The raw row starts at least width bytes after its device row; rows of chain
            // filters go two at a time where the next raw row is far enough ahead.
            const std::uint8_t* deviceAbove = y ? out - bitmap.stride() : above;
            const std::uint8_t* next = line + rowBytes + 1;
            if (y + 1 < height && isChainFilter(line[0]) && isChainFilter(next[0]) &&
                std::size_t(line + 1 - out) >= 5 * std::size_t(width)) {
                unfilterRgbPairToDeviceVector(line[0], line + 1, next[0], next + 1, deviceAbove,
                                              out, width);
                rowDigest.finished(++y);
                report.finished(y, height);
                out += bitmap.stride();
            } else if (!unfilterRgbToDeviceVector(line[0], line + 1, deviceAbove, out, width)) {
                return std::nullopt;
            }
        } else {
            const bool ok = vector ? unfilterRgbaRowVector(line[0], line + 1, above, row, width)
                                   : unfilterRow(line[0], bpp, line + 1, above, row, rowBytes);
            if (!ok)
                return std::nullopt;
            if (bpp == 3) {
                rgbToDevice(row, width, out);
            } else {
                std::memcpy(out, row, rowBytes);
                alphaRow(reinterpret_cast<std::uint32_t*>(out), width);
            }
            std::swap(above, row);
        }
        rowDigest.finished(y + 1);
        report.finished(y + 1, height);
    }
    if (pages.joinable())
        pages.join(); // before the spare pages are given back
    bitmap.dropSpareBytes();
    report.done();
    if (digest)
        *digest = rowDigest.value();
    return bitmap;
}

} // namespace

std::optional<Bitmap> decodeWholePng(const QByteArray& bytes, qint64 maxPixels,
                                     RowProgress* progress, std::optional<std::uint64_t>* digest,
                                     UnfilterCode code) {
    const std::optional<WholeLayout> layout = layoutOf(bytes, maxPixels);
    return layout ? decodeWhole(*layout, progress, digest, code) : std::nullopt;
}

std::optional<Bitmap> decodeTruecolourPng(const QByteArray& bytes, qint64 maxPixels,
                                          RowProgress* progress,
                                          std::optional<std::uint64_t>* digest) {
    if (const std::optional<WholeLayout> layout = layoutOf(bytes, maxPixels)) {
        if (std::optional<Bitmap> bitmap =
                decodeWhole(*layout, progress, digest, UnfilterCode::fastest))
            return bitmap;
        // Rows a reader may have seen are not told again, from another decoding.
        if (progress)
            progress->stop();
        progress = nullptr;
    }
    if (hasChunkLibpngRefuses(bytes))
        return std::nullopt;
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
    RowReport report(progress);
    report.started(bitmap);
    RowDigest rowDigest(bitmap);
    const auto done = [&] {
        report.done();
        if (digest)
            *digest = rowDigest.value();
    };

    if (ihdr.interlace_method != SPNG_INTERLACE_NONE) {
        // Passes write every row several times: decode the whole picture, then convert it.
        if (spng_decode_image(ctx.get(), bitmap.scanLine(0), rowBytes * std::size_t(height),
                              SPNG_FMT_RGBA8, SPNG_DECODE_TRNS) != 0)
            return std::nullopt;
        for (int y = 0; y < height; ++y) {
            finishRow(y);
            if (digest)
                rowDigest.addRow(bitmap.scanLine(y));
        }
        report.finished(height, height);
        done();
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
        if (digest)
            rowDigest.addRow(bitmap.scanLine(y));
        report.finished(y + 1, height);
    }
    done();
    return bitmap;
}

} // namespace velamo
