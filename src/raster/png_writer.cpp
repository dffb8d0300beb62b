#include "raster/png_writer.h"

#include "raster/jpeg_writer.h"
#include "raster/pixel_shuffle.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace velamo {

namespace {

// Measured on 4K screenshots: zlib's level 4 is about as quick as 1 to 3 and near the size
// of level 6, which takes half again as long.
constexpr int kLevel = 4;
// Filtered bytes per band: large enough that a band's fresh start costs nothing of note,
// small enough that the last band, which waits for the last row, is short work.
constexpr std::size_t kBandBytes = std::size_t(512) << 10;
// Bands encoded but not yet written, beyond the ones being encoded: the memory bound.
constexpr int kBandsAhead = 4;
constexpr unsigned kMaxWorkers = 4;

constexpr std::uint8_t kFilterNone = 0;
constexpr std::uint8_t kFilterUp = 2;

struct Layout {
    int width = 0;
    int height = 0;
    int bitDepth = 8;
    int colourType = 2; // 2 RGB, 3 palette
    std::size_t rowBytes = 0;
    std::vector<Colour> palette;
};

Layout layoutOf(const Bitmap& bitmap) {
    Layout l;
    l.width = bitmap.width();
    l.height = bitmap.height();
    if (hasPalette(bitmap.pixelFormat())) {
        l.bitDepth = bitsPerPixel(bitmap.pixelFormat());
        l.colourType = 3;
        l.palette = bitmap.palette();
        l.rowBytes = (std::size_t(l.width) * std::size_t(l.bitDepth) + 7) / 8;
    } else {
        l.rowBytes = std::size_t(l.width) * 3;
    }
    return l;
}

Layout rgbLayout(int width, int height) {
    Layout l;
    l.width = width;
    l.height = height;
    l.rowBytes = std::size_t(width) * 3;
    return l;
}

// Row y (0 = top) as the file's pixel bytes; false when the row will never come.
using RowSource = std::function<bool(int y, std::uint8_t* out)>;

void putBigEndian(std::uint8_t* out, std::uint32_t v) {
    out[0] = std::uint8_t(v >> 24);
    out[1] = std::uint8_t(v >> 16);
    out[2] = std::uint8_t(v >> 8);
    out[3] = std::uint8_t(v);
}

// One chunk, its data given in pieces (so that the zlib header and check need no copy).
void writeChunk(OutputSink& sink, const char type[4],
                std::initializer_list<std::pair<const std::uint8_t*, std::size_t>> parts) {
    std::size_t length = 0;
    for (const auto& p : parts)
        length += p.second;
    std::array<std::uint8_t, 8> head{};
    putBigEndian(head.data(), std::uint32_t(length));
    std::memcpy(head.data() + 4, type, 4);
    sink.write(head.data(), head.size());
    uLong crc = crc32(0, head.data() + 4, 4);
    for (const auto& p : parts) {
        if (p.second == 0)
            continue;
        sink.write(p.first, p.second);
        crc = crc32_z(crc, p.first, p.second);
    }
    std::array<std::uint8_t, 4> tail{};
    putBigEndian(tail.data(), std::uint32_t(crc));
    sink.write(tail.data(), tail.size());
}

void writeHeader(OutputSink& sink, const Layout& l) {
    static const std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    sink.write(signature, sizeof signature);
    std::uint8_t ihdr[13] = {};
    putBigEndian(ihdr, std::uint32_t(l.width));
    putBigEndian(ihdr + 4, std::uint32_t(l.height));
    ihdr[8] = std::uint8_t(l.bitDepth);
    ihdr[9] = std::uint8_t(l.colourType); // compression, filter method, interlace: all 0
    writeChunk(sink, "IHDR", {{ihdr, sizeof ihdr}});
    if (l.colourType == 3) {
        std::vector<std::uint8_t> plte(l.palette.size() * 3);
        for (std::size_t i = 0; i < l.palette.size(); ++i) {
            plte[i * 3 + 0] = std::uint8_t(redOf(l.palette[i]));
            plte[i * 3 + 1] = std::uint8_t(greenOf(l.palette[i]));
            plte[i * 3 + 2] = std::uint8_t(blueOf(l.palette[i]));
        }
        writeChunk(sink, "PLTE", {{plte.data(), plte.size()}});
    }
}

struct Band {
    std::vector<std::uint8_t> deflated;
    uLong adler = 1;          // of the filtered bytes
    std::size_t filtered = 0; // their count
};

enum class BandResult { Done, RowsGone, Failed };

// Filters and deflates rows [y0, y1) into a raw deflate piece, ended by a sync flush unless
// it is the last. Palette rows go unfiltered (as filters rarely help indices); RGB rows take
// "Up", which turns the flat areas and repeated lines of a screen into zeros.
BandResult encodeBand(const Layout& l, const RowSource& source, int y0, int y1, Band& band,
                      const std::atomic<bool>& cancelled) {
    const std::size_t rowBytes = l.rowBytes;
    const bool up = l.colourType != 3;
    std::vector<std::uint8_t> filtered((rowBytes + 1) * std::size_t(y1 - y0));
    std::vector<std::uint8_t> previous(up ? rowBytes : 0, 0);
    std::vector<std::uint8_t> current(rowBytes);
    if (up && y0 > 0 && !source(y0 - 1, previous.data()))
        return BandResult::RowsGone;
    std::uint8_t* out = filtered.data();
    for (int y = y0; y < y1; ++y) {
        if (cancelled.load(std::memory_order_relaxed))
            return BandResult::RowsGone;
        if (!source(y, current.data()))
            return BandResult::RowsGone;
        *out++ = up ? kFilterUp : kFilterNone;
        if (up) {
            for (std::size_t i = 0; i < rowBytes; ++i)
                out[i] = std::uint8_t(current[i] - previous[i]);
            current.swap(previous);
        } else {
            std::memcpy(out, current.data(), rowBytes);
        }
        out += rowBytes;
    }
    band.filtered = filtered.size();
    band.adler = adler32_z(1, filtered.data(), filtered.size());

    z_stream z{};
    if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return BandResult::Failed;
    band.deflated.resize(deflateBound(&z, uLong(filtered.size())) + 16);
    z.next_in = filtered.data();
    z.avail_in = uInt(filtered.size());
    z.next_out = band.deflated.data();
    z.avail_out = uInt(band.deflated.size());
    const bool last = y1 == l.height;
    const int status = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    const bool ok = last ? status == Z_STREAM_END : status == Z_OK && z.avail_in == 0;
    band.deflated.resize(band.deflated.size() - z.avail_out);
    band.deflated.shrink_to_fit(); // a band waiting its turn holds only its output
    deflateEnd(&z);
    return ok ? BandResult::Done : BandResult::Failed;
}

// Encodes the bands on worker threads, a bounded number ahead of the one being written, and
// hands them out in order.
class BandQueue {
  public:
    BandQueue(const Layout& l, const RowSource& source, int bandRows)
        : layout_(l), source_(source), bandRows_(bandRows),
          count_((l.height + bandRows - 1) / bandRows), bands_(std::size_t(count_)) {
        const unsigned wanted = std::min(
            {std::max(1u, std::thread::hardware_concurrency()), kMaxWorkers, unsigned(count_)});
        ahead_ = int(wanted) + kBandsAhead;
        if (count_ > 1) {
            for (unsigned i = 0; i < wanted; ++i) {
                try {
                    workers_.emplace_back([this] { work(); });
                } catch (const std::system_error&) {
                    break; // fewer threads, or none: take() then encodes on the caller's
                }
            }
        }
    }
    ~BandQueue() {
        {
            std::lock_guard lock(mutex_);
            cancelled_ = true;
            cancelledFlag_ = true;
        }
        changed_.notify_all();
        for (std::thread& t : workers_)
            t.join();
    }
    BandQueue(const BandQueue&) = delete;
    BandQueue& operator=(const BandQueue&) = delete;

    int count() const { return count_; }

    // Band i (asked in order) once encoded; nothing when its rows never came. Throws Error
    // when zlib failed.
    std::optional<Band> take(int i) {
        if (workers_.empty()) {
            Band band;
            const BandResult result = encode(i, band);
            return finish(result, std::move(band));
        }
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return bands_[std::size_t(i)].result.has_value(); });
        Slot& slot = bands_[std::size_t(i)];
        const BandResult result = *slot.result;
        Band band = std::move(slot.band);
        slot.band = {};
        taken_ = i + 1;
        lock.unlock();
        changed_.notify_all();
        return finish(result, std::move(band));
    }

  private:
    struct Slot {
        std::optional<BandResult> result;
        Band band;
    };

    BandResult encode(int i, Band& band) {
        const int y0 = i * bandRows_;
        const int y1 = std::min(layout_.height, y0 + bandRows_);
        return encodeBand(layout_, source_, y0, y1, band, cancelledFlag_);
    }

    static std::optional<Band> finish(BandResult result, Band band) {
        if (result == BandResult::Failed)
            throw Error(QStringLiteral("PNG hatası: sıkıştırma yapılamadı"));
        if (result == BandResult::RowsGone)
            return std::nullopt;
        return band;
    }

    void work() {
        for (;;) {
            int i;
            {
                std::unique_lock lock(mutex_);
                changed_.wait(
                    lock, [&] { return cancelled_ || next_ >= count_ || next_ < taken_ + ahead_; });
                if (cancelled_ || next_ >= count_)
                    return;
                i = next_++;
            }
            Band band;
            const BandResult result = encode(i, band);
            {
                std::lock_guard lock(mutex_);
                bands_[std::size_t(i)].result = result;
                bands_[std::size_t(i)].band = std::move(band);
                if (result != BandResult::Done) {
                    // Later bands are of no use now: the ones waiting for rows give up.
                    cancelled_ = true;
                    cancelledFlag_ = true;
                    for (int j = i + 1; j < count_; ++j)
                        if (!bands_[std::size_t(j)].result)
                            bands_[std::size_t(j)].result = BandResult::RowsGone;
                }
            }
            changed_.notify_all();
        }
    }

    const Layout& layout_;
    const RowSource& source_;
    const int bandRows_;
    const int count_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Slot> bands_;
    int ahead_ = 0; // bands started beyond the last one handed out
    int next_ = 0;  // the next band a worker takes
    int taken_ = 0; // bands handed out by take()
    bool cancelled_ = false;
    std::atomic<bool> cancelledFlag_{false}; // read between rows without the lock
    std::vector<std::thread> workers_;
};

// The whole file through the sink; false when the rows stopped coming.
bool writeRows(const Layout& l, const RowSource& source, OutputSink& sink) {
    const int bandRows =
        int(std::clamp<std::size_t>(kBandBytes / (l.rowBytes + 1), 1, std::size_t(l.height)));
    BandQueue queue(l, source, bandRows);
    std::uint32_t adler = 1;
    bool headerWritten = false;
    for (int i = 0; i < queue.count(); ++i) {
        std::optional<Band> band = queue.take(i);
        if (!band)
            return false;
        adler = std::uint32_t(adler32_combine(adler, band->adler, z_off_t(band->filtered)));
        if (!headerWritten) {
            writeHeader(sink, l);
            headerWritten = true;
        }
        // The zlib header before the first piece, its check after the last.
        static const std::uint8_t zlibHeader[2] = {0x78, 0x5E};
        std::uint8_t check[4];
        putBigEndian(check, adler);
        const bool first = i == 0;
        const bool last = i + 1 == queue.count();
        writeChunk(sink, "IDAT",
                   {{zlibHeader, first ? 2u : 0u},
                    {band->deflated.data(), band->deflated.size()},
                    {check, last ? 4u : 0u}});
    }
    writeChunk(sink, "IEND", {});
    return true;
}

} // namespace

void writePng(const Bitmap& bitmap, OutputSink& sink) {
    if (bitmap.isEmpty())
        return;
    const Layout l = layoutOf(bitmap);
    if (l.colourType == 3) {
        // Index rows as they are, the bits past the last pixel cleared.
        const int spareBits = int(l.rowBytes * 8 - std::size_t(l.width) * std::size_t(l.bitDepth));
        const std::uint8_t keep = std::uint8_t(0xFF << spareBits);
        writeRows(
            l,
            [&](int y, std::uint8_t* out) {
                std::memcpy(out, bitmap.scanLine(y), l.rowBytes);
                out[l.rowBytes - 1] &= keep;
                return true;
            },
            sink);
        return;
    }
    const RgbRows rows(bitmap);
    writeRows(
        l,
        [&](int y, std::uint8_t* out) {
            rows.read(y, out);
            return true;
        },
        sink);
}

bool writePngAsDecoded(RowProgress& progress, OutputSink& sink) {
    const std::optional<RowProgress::Rows> rows = progress.waitStarted();
    if (!rows || rows->width <= 0 || rows->height <= 0)
        return false;
    const int width = rows->width;
    return writeRows(
        rgbLayout(width, rows->height),
        [&](int y, std::uint8_t* out) {
            return progress.readRow(y,
                                    [&](const std::uint8_t* row) { bgrxToRgb(row, width, out); });
        },
        sink);
}

void savePngFile(const Bitmap& bitmap, const QString& path, FileSinkOptions options) {
    writeFileAtomically(path, options, [&](OutputSink& sink) { writePng(bitmap, sink); });
}

} // namespace velamo
