// The steps of one capture of a realistic 4K screenshot PNG (made by
// footprint/make_screenshot.sh; its path in VELAMO_SCREENSHOT_PNG, the cases skip without
// it), each on its own: decoding into the picture (against Qt's reader and a conversion
// into a bitmap, the way it was done before), JPEG encoding in memory, and writing each
// file to the disk with its sync; the PNG auto-save as a whole (decoding with the file
// written beside it) against `vips copy in.png out.png` with vips's default compression.
// Then the capture's own path to a JPEG in memory against its floor: the decoding alone on
// one thread while another encodes an already decoded copy, which no pipeline of the two
// on two threads can beat.
// Before any Qt header: glib names a struct member after a Qt keyword macro.
#include <vips/vips.h>

#include "raster/bmp_writer.h"
#include "raster/jpeg_writer.h"
#include "raster/picture.h"
#include "raster/picture_limits.h"
#include "raster/pixel_digest.h"
#include "raster/png_decoder.h"
#include "raster/png_writer.h"
#include "raster/qimage_bridge.h"
#include "ratios.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <exception>
#include <optional>
#include <thread>

namespace velamo {
namespace {

const QByteArray& screenshotPng() {
    static const QByteArray bytes = [] {
        const char* path = std::getenv("VELAMO_SCREENSHOT_PNG");
        QFile file(path ? QString::fromLocal8Bit(path) : QString());
        return path && file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    return bytes;
}

bool haveScreenshot(benchmark::State& state) {
    if (!screenshotPng().isEmpty())
        return true;
    state.SkipWithError("VELAMO_SCREENSHOT_PNG names no readable PNG");
    return false;
}

void BM_CaptureDecodePng(benchmark::State& state) {
    if (!haveScreenshot(state))
        return;
    for (auto _ : state) {
        Picture picture;
        picture.loadFromClipboardFormat("image/png", screenshotPng());
        benchmark::DoNotOptimize(picture.bitmap().scanLine(0));
    }
}

void BM_CaptureDecodePng_Baseline(benchmark::State& state) {
    if (!haveScreenshot(state))
        return;
    for (auto _ : state) {
        QByteArray data = screenshotPng();
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer, "png");
        const Bitmap bitmap = fromQImage(reader.read());
        benchmark::DoNotOptimize(bitmap.scanLine(0));
    }
}

const Bitmap& screenshotBitmap() {
    static const Bitmap bitmap = [] {
        Picture picture;
        picture.loadFromClipboardFormat("image/png", screenshotPng());
        return picture.bitmap();
    }();
    return bitmap;
}

void encodeJpeg(benchmark::State& state, const JpegThreads& threads) {
    if (!haveScreenshot(state))
        return;
    for (auto _ : state) {
        MemorySink sink;
        sink.reserve(8u << 20);
        writeJpeg(screenshotBitmap(), sink, threads);
        benchmark::DoNotOptimize(sink.bytes().data());
    }
}

void BM_CaptureEncodeJpeg(benchmark::State& state) {
    encodeJpeg(state, {});
}
// The same file on one thread: what the strips gain.
void BM_CaptureEncodeJpegOneThread(benchmark::State& state) {
    encodeJpeg(state, {1});
}

void writeFile(benchmark::State& state, bool jpeg) {
    if (!haveScreenshot(state))
        return;
    QTemporaryDir dir;
    const QString path = dir.path() + (jpeg ? "/shot.jpg" : "/shot.bmp");
    for (auto _ : state) {
        if (jpeg)
            saveJpegFile(screenshotBitmap(), path);
        else
            saveBmpFile(screenshotBitmap(), path, 24);
    }
}

void BM_CaptureWriteJpegFile(benchmark::State& state) {
    writeFile(state, true);
}
void BM_CaptureWriteBmpFile(benchmark::State& state) {
    writeFile(state, false);
}

// The automatic PNG save of a capture: the picture decoded while its file is written from
// the finished rows on another thread, then synced and put in place.
void BM_CapturePngAutoSave(benchmark::State& state) {
    if (!haveScreenshot(state))
        return;
    QTemporaryDir dir;
    const QString path = dir.path() + "/shot.png";
    for (auto _ : state) {
        RowProgress progress;
        bool whole = false;
        std::exception_ptr failure;
        std::thread writer([&] {
            try {
                writeFileAtomically(
                    path, {}, [&](OutputSink& sink) { whole = writePngAsDecoded(progress, sink); });
            } catch (...) {
                failure = std::current_exception();
            }
        });
        Picture picture;
        picture.loadFromClipboardFormat("image/png", screenshotPng(), &progress);
        progress.stop();
        writer.join();
        if (failure || !whole) {
            state.SkipWithError("the PNG was not written beside the decoding");
            return;
        }
    }
    const double size = double(QFileInfo(path).size());
    state.counters["bytes"] = size;
    // vips's file of the same picture, for the size goal (at most 1.10 times).
    if (VIPS_INIT("velamo_bench") == 0) {
        const QString in = dir.path() + "/in.png", out = dir.path() + "/vips.png";
        QFile file(in);
        if (file.open(QIODevice::WriteOnly) && file.write(screenshotPng()) > 0) {
            file.close();
            if (VipsImage* image =
                    vips_image_new_from_file(in.toLocal8Bit().constData(), nullptr)) {
                if (vips_image_write_to_file(image, out.toLocal8Bit().constData(), nullptr) == 0)
                    state.counters["size_vs_vips"] = size / double(QFileInfo(out).size());
                g_object_unref(image);
            }
        }
    }
}

// `vips copy in.png out.png`: the file read, decoded and written at vips's defaults.
void BM_CapturePngAutoSave_Baseline(benchmark::State& state) {
    if (!haveScreenshot(state))
        return;
    if (VIPS_INIT("velamo_bench") != 0) {
        state.SkipWithError("libvips did not start");
        return;
    }
    vips_cache_set_max(0);
    QTemporaryDir dir;
    const QByteArray in = (dir.path() + "/in.png").toLocal8Bit();
    const QByteArray out = (dir.path() + "/out.png").toLocal8Bit();
    QFile file(QString::fromLocal8Bit(in));
    if (!file.open(QIODevice::WriteOnly) || file.write(screenshotPng()) <= 0) {
        state.SkipWithError("the input could not be written");
        return;
    }
    file.close();
    for (auto _ : state) {
        VipsImage* image =
            vips_image_new_from_file(in.constData(), "access", VIPS_ACCESS_SEQUENTIAL, nullptr);
        const bool ok = image && vips_image_write_to_file(image, out.constData(), nullptr) == 0;
        if (image)
            g_object_unref(image);
        if (!ok) {
            state.SkipWithError(vips_error_buffer());
            return;
        }
    }
    state.counters["bytes"] = double(QFileInfo(QString::fromLocal8Bit(out)).size());
}

// The same-picture digest in a pass of its own, as decoders that cannot take it on the way
// leave it.
void BM_CapturePixelDigest(benchmark::State& state) {
    if (!haveScreenshot(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(pixelDigest(screenshotBitmap()));
}

// As a capture does it: the rows encoded by a second thread as the decoder finishes them,
// the same-picture digest taken on the way.
void BM_CaptureToJpeg(benchmark::State& state) {
    if (!haveScreenshot(state))
        return;
    for (auto _ : state) {
        RowProgress progress;
        MemorySink sink;
        sink.reserve(8u << 20);
        std::thread encoder([&] { writeJpegAsDecoded(progress, sink); });
        std::optional<std::uint64_t> digest;
        const Bitmap bitmap = clipboardBitmap("image/png", screenshotPng(), &progress, &digest);
        progress.stop();
        encoder.join();
        benchmark::DoNotOptimize(sink.bytes().data());
        benchmark::DoNotOptimize(digest);
    }
}

// Inflating and unfiltering on one thread, encoding an already decoded copy on one other, at
// the same time: the slower of the two is the floor of a capture on two threads.
void BM_CaptureFloor(benchmark::State& state) {
    if (!haveScreenshot(state))
        return;
    const Bitmap& decoded = screenshotBitmap();
    for (auto _ : state) {
        MemorySink sink;
        sink.reserve(8u << 20);
        std::thread encoder([&] { writeJpeg(decoded, sink, JpegThreads{1}); });
        const std::optional<Bitmap> bitmap = decodeWholePng(screenshotPng(), kMaxPicturePixels);
        encoder.join();
        benchmark::DoNotOptimize(sink.bytes().data());
        benchmark::DoNotOptimize(bitmap->scanLine(0));
    }
}

BENCHMARK(BM_CaptureDecodePng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureDecodePng_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureEncodeJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureEncodeJpegOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureWriteJpegFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureWriteBmpFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CapturePngAutoSave)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CapturePngAutoSave_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();
VELAMO_RATIO(BM_CapturePngAutoSave, BM_CapturePngAutoSave_Baseline, 0.60);
BENCHMARK(BM_CapturePixelDigest)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureToJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
// Decoding straight into the bitmap's rows holds one picture less at its peak; inflating
// the data takes most of the time either way, so it must simply be no slower.
VELAMO_RATIO(BM_CaptureDecodePng, BM_CaptureDecodePng_Baseline, 1.05);
VELAMO_RATIO(BM_CaptureToJpeg, BM_CaptureFloor, 1.2);

} // namespace
} // namespace velamo
