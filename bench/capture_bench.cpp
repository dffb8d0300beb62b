// The steps of one capture of a realistic 4K screenshot PNG (made by
// footprint/make_screenshot.sh; its path in VELAMO_SCREENSHOT_PNG, the cases skip without
// it), each on its own: decoding into the picture (against Qt's reader and a conversion
// into a bitmap, the way it was done before), JPEG encoding in memory, and writing each
// file to the disk with its sync.
#include "raster/bmp_writer.h"
#include "raster/jpeg_writer.h"
#include "raster/picture.h"
#include "raster/qimage_bridge.h"
#include "ratios.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdlib>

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

void BM_CaptureEncodeJpeg(benchmark::State& state) {
    if (!haveScreenshot(state))
        return;
    for (auto _ : state) {
        MemorySink sink;
        sink.reserve(8u << 20);
        writeJpeg(screenshotBitmap(), sink);
        benchmark::DoNotOptimize(sink.bytes().data());
    }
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

BENCHMARK(BM_CaptureDecodePng)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureDecodePng_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureEncodeJpeg)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureWriteJpegFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_CaptureWriteBmpFile)->Unit(benchmark::kMillisecond)->UseRealTime();
// Decoding straight into the bitmap's rows holds one picture less at its peak; inflating
// the data takes most of the time either way, so it must simply be no slower.
VELAMO_RATIO(BM_CaptureDecodePng, BM_CaptureDecodePng_Baseline, 1.05);

} // namespace
} // namespace velamo
