// The picture engine on a 4K screenshot-like picture: format conversions and inverting the
// whole picture, each against copying the picture's bytes.
#include "platform/bitmap.h"
#include "platform/canvas.h"
#include "platform/pixel_convert.h"
#include "ratios.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace velamo::bench {
namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;

void fillRect(Bitmap& bitmap, int x0, int y0, int w, int h, Colour c) {
    const Bgrx p = toBgrx(c);
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            std::memcpy(bitmap.scanLine(y) + 4 * x, &p, 4);
}

// A desktop: gradient background, windows with gradient title bars, grey chrome, white
// panes with lines of anti-aliased "text", and a photo-like area.
Bitmap makeScreenshot() {
    Bitmap bitmap(kWidth, kHeight);
    std::mt19937 random(7);
    for (int y = 0; y < kHeight; ++y)
        fillRect(bitmap, 0, y, kWidth, 1, rgb(20, 60 + y * 80 / kHeight, 120 + y * 60 / kHeight));
    struct Window {
        int x, y, w, h;
    } windows[] = {{100, 80, 1800, 1200}, {1500, 400, 2000, 1500}, {300, 1400, 1000, 700}};
    for (const Window& win : windows) {
        fillRect(bitmap, win.x, win.y, win.w, win.h, rgb(240, 240, 240));
        for (int x = 0; x < win.w; ++x)
            fillRect(bitmap, win.x + x, win.y, 1, 30,
                     rgb(0 + 58 * x / win.w, 84 + 26 * x / win.w, 147 + 18 * x / win.w));
        const int paneX = win.x + 10, paneY = win.y + 70;
        const int paneW = win.w - 20, paneH = win.h - 80;
        fillRect(bitmap, paneX, paneY, paneW, paneH, rgb(255, 255, 255));
        // Text lines: words of glyph-like strokes with a few anti-aliasing greys.
        for (int line = paneY + 8; line + 14 < paneY + paneH; line += 22) {
            int x = paneX + 12;
            while (x + 80 < paneX + paneW - 12) {
                const int word = 20 + int(random() % 60);
                for (int gx = x; gx < x + word; ++gx)
                    for (int gy = line; gy < line + 14; ++gy)
                        if (random() % 3 == 0) {
                            const int v = int(random() % 4) * 60;
                            fillRect(bitmap, gx, gy, 1, 1, rgb(v, v, v + 10));
                        }
                x += word + 8;
            }
        }
    }
    // Photo: smooth shading with noise.
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const double s = std::sin(x * 0.013) * std::cos(y * 0.021);
            const int n = int(random() % 9) - 4;
            fillRect(bitmap, 2600 + x, 1450 + y, 1, 1,
                     rgb(std::clamp(int(120 + 90 * s) + n, 0, 255),
                         std::clamp(int(100 + 60 * s * s) + n, 0, 255),
                         std::clamp(int(80 - 50 * s) + n, 0, 255)));
        }
    return bitmap;
}

const Bitmap& screenshot() {
    static const Bitmap picture = makeScreenshot();
    return picture;
}

void BM_Memcpy_Picture(benchmark::State& state) {
    const Bitmap& source = screenshot();
    std::vector<std::uint8_t> target(source.byteSize(), 1);
    for (auto _ : state) {
        std::memcpy(target.data(), source.scanLine(0), source.byteSize());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy_Picture)->Unit(benchmark::kMillisecond);

void convertTo(benchmark::State& state, PixelFormat format) {
    Bitmap work;
    for (auto _ : state) {
        state.PauseTiming();
        work = screenshot();
        state.ResumeTiming();
        work.setPixelFormat(format);
        benchmark::DoNotOptimize(work.scanLine(0));
    }
}

void BM_Convert_To1Bit(benchmark::State& s) { convertTo(s, PixelFormat::Bits1); }
void BM_Convert_To4Bit(benchmark::State& s) { convertTo(s, PixelFormat::Bits4); }
void BM_Convert_To8Bit(benchmark::State& s) { convertTo(s, PixelFormat::Bits8); }
void BM_Convert_To15Bit(benchmark::State& s) { convertTo(s, PixelFormat::Bits15); }
void BM_Convert_To16Bit(benchmark::State& s) { convertTo(s, PixelFormat::Bits16); }
void BM_Convert_To24Bit(benchmark::State& s) { convertTo(s, PixelFormat::Bits24); }
void BM_Convert_To32Bit(benchmark::State& s) { convertTo(s, PixelFormat::Bits32); }
BENCHMARK(BM_Convert_To1Bit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert_To4Bit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert_To8Bit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert_To15Bit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert_To16Bit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert_To24Bit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert_To32Bit)->Unit(benchmark::kMillisecond);
VELAMO_RATIO(BM_Convert_To1Bit, BM_Memcpy_Picture, 4.0);
VELAMO_RATIO(BM_Convert_To4Bit, BM_Memcpy_Picture, 4.0);
VELAMO_RATIO(BM_Convert_To8Bit, BM_Memcpy_Picture, 4.0);
VELAMO_RATIO(BM_Convert_To15Bit, BM_Memcpy_Picture, 4.0);
VELAMO_RATIO(BM_Convert_To16Bit, BM_Memcpy_Picture, 4.0);
VELAMO_RATIO(BM_Convert_To24Bit, BM_Memcpy_Picture, 4.0);
VELAMO_RATIO(BM_Convert_To32Bit, BM_Memcpy_Picture, 4.0);

// Back from a format to the device format (what a repaint or a save of it costs).
void convertBack(benchmark::State& state, PixelFormat format) {
    Bitmap converted = screenshot();
    converted.setPixelFormat(format);
    Bitmap work;
    for (auto _ : state) {
        state.PauseTiming();
        work = converted;
        state.ResumeTiming();
        work.setPixelFormat(PixelFormat::Device);
        benchmark::DoNotOptimize(work.scanLine(0));
    }
}
void BM_Convert_From8Bit(benchmark::State& s) { convertBack(s, PixelFormat::Bits8); }
void BM_Convert_From24Bit(benchmark::State& s) { convertBack(s, PixelFormat::Bits24); }
BENCHMARK(BM_Convert_From8Bit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Convert_From24Bit)->Unit(benchmark::kMillisecond);
VELAMO_RATIO(BM_Convert_From8Bit, BM_Memcpy_Picture, 4.0);
VELAMO_RATIO(BM_Convert_From24Bit, BM_Memcpy_Picture, 4.0);

void BM_InvertRect_Picture(benchmark::State& state) {
    Bitmap work = screenshot();
    Canvas canvas(work);
    for (auto _ : state) {
        canvas.invertRect(canvas.clipRect());
        benchmark::DoNotOptimize(work.scanLine(0));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_InvertRect_Picture)->Unit(benchmark::kMillisecond);
VELAMO_RATIO(BM_InvertRect_Picture, BM_Memcpy_Picture, 4.0);

} // namespace
} // namespace velamo::bench
