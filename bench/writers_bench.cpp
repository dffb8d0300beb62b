// BMP and JPEG writing of a 4K screenshot against the bare cost of the same work: libjpeg
// on ready RGB rows (both JPEG cases write to memory), and one write() of the finished BMP
// bytes (both BMP cases write to a file in the temporary folder).
#include "raster/bmp_writer.h"
#include "raster/jpeg_writer.h"
#include "ratios.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <jpeglib.h>
#include <unistd.h>

namespace velamo {
namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;
// Memory for the encoded picture given to both JPEG cases up front, so that neither pays
// for growing its buffer (the picture takes about 2 MB).
constexpr std::size_t kOutputRoom = 8u << 20;

void fill(Bitmap& b, int x0, int y0, int x1, int y1, std::uint32_t bgrx) {
    for (int y = std::max(y0, 0); y < std::min(y1, b.height()); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(b.scanLine(y));
        for (int x = std::max(x0, 0); x < std::min(x1, b.width()); ++x)
            row[x] = bgrx;
    }
}

// A desktop: a gradient wallpaper, overlapping windows with title bars, flat panels and
// lines of small "glyphs", and a task bar - large flat areas with sharp detail, as a
// screen shot has.
Bitmap makeScreenshot() {
    Bitmap b(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(b.scanLine(y));
        for (int x = 0; x < kWidth; ++x)
            row[x] = 0xFF000000u | (std::uint32_t(40 + y * 80 / kHeight) << 16) |
                     (std::uint32_t(70 + x * 60 / kWidth) << 8) | std::uint32_t(140);
    }
    std::uint32_t seed = 7;
    const auto next = [&seed](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    for (int w = 0; w < 9; ++w) {
        const int x0 = int(next(2800)), y0 = int(next(1500));
        const int x1 = x0 + 600 + int(next(900)), y1 = y0 + 400 + int(next(600));
        fill(b, x0, y0, x1, y1, 0xFFF0F0F0u);
        fill(b, x0, y0, x1, y0 + 32, 0xFF2050A0u + (next(64) << 8));
        fill(b, x0 + 8, y0 + 48, x0 + 220, y1 - 8, 0xFFE0E4E8u);
        for (int line = y0 + 56; line + 14 < y1 - 8; line += 22)
            for (int gx = x0 + 240; gx + 9 < x1 - 8; gx += 11) {
                if (next(7) == 0)
                    continue; // a space between words
                const std::uint32_t glyph = next(1u << 20);
                for (int py = 0; py < 14; ++py)
                    for (int px = 0; px < 9; ++px)
                        if ((glyph >> ((py * 9 + px) % 20)) & 1)
                            fill(b, gx + px, line + py, gx + px + 1, line + py + 1, 0xFF202020u);
            }
    }
    fill(b, 0, kHeight - 48, kWidth, kHeight, 0xFF303338u);
    return b;
}

const Bitmap& screenshot() {
    static const Bitmap b = makeScreenshot();
    return b;
}

// The screenshot as one buffer of RGB rows, ready for libjpeg.
const std::vector<JSAMPLE>& screenshotRgb() {
    static const std::vector<JSAMPLE> rgb = [] {
        std::vector<JSAMPLE> out(std::size_t(kWidth) * kHeight * 3);
        const RgbRows rows(screenshot());
        for (int y = 0; y < kHeight; ++y)
            rows.read(y, out.data() + std::size_t(y) * kWidth * 3);
        return out;
    }();
    return rgb;
}

QString benchFolder() {
    static QTemporaryDir dir(QDir::tempPath() + "/velamo-bench-XXXXXX");
    return dir.path();
}

void BM_JpegWrite(benchmark::State& state) {
    const Bitmap& b = screenshot();
    std::size_t size = 0;
    for (auto _ : state) {
        MemorySink sink;
        sink.reserve(kOutputRoom);
        writeJpeg(b, sink);
        size = sink.bytes().size();
        benchmark::DoNotOptimize(sink.bytes().data());
    }
    state.counters["bytes"] = double(size);
}

void BM_JpegWrite_Baseline(benchmark::State& state) {
    const std::vector<JSAMPLE>& rgb = screenshotRgb();
    for (auto _ : state) {
        jpeg_compress_struct cinfo;
        jpeg_error_mgr err;
        cinfo.err = jpeg_std_error(&err);
        jpeg_create_compress(&cinfo);
        // Room given up front, as the memory sink of the measured case has it.
        unsigned long size = kOutputRoom;
        auto* out = static_cast<unsigned char*>(std::malloc(size));
        jpeg_mem_dest(&cinfo, &out, &size);
        cinfo.image_width = kWidth;
        cinfo.image_height = kHeight;
        cinfo.input_components = 3;
        cinfo.in_color_space = JCS_RGB;
        jpeg_set_defaults(&cinfo);
        cinfo.dct_method = JDCT_FLOAT;
        jpeg_set_quality(&cinfo, 90, TRUE);
        jpeg_start_compress(&cinfo, TRUE);
        while (cinfo.next_scanline < cinfo.image_height) {
            JSAMPROW row =
                const_cast<JSAMPLE*>(rgb.data()) + std::size_t(cinfo.next_scanline) * kWidth * 3;
            jpeg_write_scanlines(&cinfo, &row, 1);
        }
        jpeg_finish_compress(&cinfo);
        jpeg_destroy_compress(&cinfo);
        benchmark::DoNotOptimize(out);
        std::free(out);
    }
}

// The whole save as shipped: temporary file, data synced, renamed into place.
void bmpWrite(benchmark::State& state, bool sync) {
    const Bitmap& b = screenshot();
    const QString path = benchFolder() + "/shot.bmp";
    for (auto _ : state)
        saveBmpFile(b, path, 24, {FileCreation::Replace, sync});
    state.counters["bytes"] = double(QFile(path).size());
}

// The same number of bytes, already laid out, in one write() call.
void bmpBaseline(benchmark::State& state, bool sync) {
    MemorySink prepared;
    writeBmp(screenshot(), prepared, 24);
    const QByteArray path = QFile::encodeName(benchFolder() + "/plain.bmp");
    for (auto _ : state) {
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0 || ::write(fd, prepared.bytes().data(), prepared.bytes().size()) < 0 ||
            (sync && ::fdatasync(fd) != 0)) {
            state.SkipWithError("write failed");
            break;
        }
        ::close(fd);
    }
}

void BM_BmpWrite(benchmark::State& state) {
    bmpWrite(state, true);
}
void BM_BmpWrite_Baseline(benchmark::State& state) {
    bmpBaseline(state, true);
}
void BM_BmpWriteNoSync(benchmark::State& state) {
    bmpWrite(state, false);
}
void BM_BmpWriteNoSync_Baseline(benchmark::State& state) {
    bmpBaseline(state, false);
}

BENCHMARK(BM_JpegWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_JpegWrite_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BmpWrite)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BmpWrite_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BmpWriteNoSync)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BmpWriteNoSync_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();

VELAMO_RATIO(BM_JpegWrite, BM_JpegWrite_Baseline, 1.10);
VELAMO_RATIO(BM_BmpWrite, BM_BmpWrite_Baseline, 1.5);
VELAMO_RATIO(BM_BmpWriteNoSync, BM_BmpWriteNoSync_Baseline, 1.5);

} // namespace
} // namespace velamo
