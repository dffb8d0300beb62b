// The picture engine on a 4K screenshot-like picture: format conversions and inverting the
// whole picture, each against copying the picture's bytes.
#include "raster/bitmap.h"
#include "raster/canvas.h"
#include "ratios.h"
#include "screenshot.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace velamo::bench {
namespace {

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

// Each run converts a fresh copy, made outside the timing; a fixed number of runs keeps the
// copies from dominating the bench's own running time (the 32-bit case is a relabel).
constexpr int kRuns = 40;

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

void BM_Convert_To1Bit(benchmark::State& s) {
    convertTo(s, PixelFormat::Bits1);
}
void BM_Convert_To4Bit(benchmark::State& s) {
    convertTo(s, PixelFormat::Bits4);
}
void BM_Convert_To8Bit(benchmark::State& s) {
    convertTo(s, PixelFormat::Bits8);
}
void BM_Convert_To15Bit(benchmark::State& s) {
    convertTo(s, PixelFormat::Bits15);
}
void BM_Convert_To16Bit(benchmark::State& s) {
    convertTo(s, PixelFormat::Bits16);
}
void BM_Convert_To24Bit(benchmark::State& s) {
    convertTo(s, PixelFormat::Bits24);
}
void BM_Convert_To32Bit(benchmark::State& s) {
    convertTo(s, PixelFormat::Bits32);
}
BENCHMARK(BM_Convert_To1Bit)->Unit(benchmark::kMillisecond)->Iterations(kRuns);
BENCHMARK(BM_Convert_To4Bit)->Unit(benchmark::kMillisecond)->Iterations(kRuns);
BENCHMARK(BM_Convert_To8Bit)->Unit(benchmark::kMillisecond)->Iterations(kRuns);
BENCHMARK(BM_Convert_To15Bit)->Unit(benchmark::kMillisecond)->Iterations(kRuns);
BENCHMARK(BM_Convert_To16Bit)->Unit(benchmark::kMillisecond)->Iterations(kRuns);
BENCHMARK(BM_Convert_To24Bit)->Unit(benchmark::kMillisecond)->Iterations(kRuns);
BENCHMARK(BM_Convert_To32Bit)->Unit(benchmark::kMillisecond)->Iterations(kRuns);
VELAMO_RATIO(BM_Convert_To1Bit, BM_Memcpy_Picture, 4.0);
VELAMO_RATIO(BM_Convert_To4Bit, BM_Memcpy_Picture, 4.0);
VELAMO_RATIO(BM_Convert_To8Bit, BM_Memcpy_Picture, 4.0);
VELAMO_RATIO(BM_Convert_To15Bit, BM_Memcpy_Picture, 4.0);
VELAMO_RATIO(BM_Convert_To16Bit, BM_Memcpy_Picture, 4.0);
VELAMO_RATIO(BM_Convert_To24Bit, BM_Memcpy_Picture, 4.0);
VELAMO_RATIO(BM_Convert_To32Bit, BM_Memcpy_Picture, 4.0);

// Back from a format to the device format (a resize or margins of a converted picture);
// measured for reference, without a goal.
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
void BM_Convert_From8Bit(benchmark::State& s) {
    convertBack(s, PixelFormat::Bits8);
}
void BM_Convert_From24Bit(benchmark::State& s) {
    convertBack(s, PixelFormat::Bits24);
}
BENCHMARK(BM_Convert_From8Bit)->Unit(benchmark::kMillisecond)->Iterations(kRuns);
BENCHMARK(BM_Convert_From24Bit)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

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
