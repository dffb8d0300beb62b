// The format menu, resize and margins on a 4K screenshot-like picture, each against copying
// the picture's bytes (or, for an enlargement, writing an output of its size) and against
// libvips doing the same work on the same pixels (its result written to memory, so that the
// work is really done). Our routines run on one thread; each libvips case runs twice, on one
// thread and on as many as libvips takes by default, and its ratio says which.
// Before any Qt header: glib names a struct member after a Qt keyword macro.
#include <vips/vips.h>

#include "imaging/var_global.h"
#include "raster/pixel_convert.h"
#include "ratios.h"
#include "screenshot.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace velamo::bench {
namespace {

// Each run works on a fresh copy, made outside the timing (the conversions work in place).
constexpr int kRuns = 40;

void BM_Invert_Picture(benchmark::State& state) {
    Bitmap work = screenshot();
    for (auto _ : state) {
        InvertImage(work);
        benchmark::DoNotOptimize(work.scanLine(0));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Invert_Picture)->Unit(benchmark::kMillisecond);

void BM_Grey_Picture(benchmark::State& state) {
    Bitmap work;
    for (auto _ : state) {
        state.PauseTiming();
        work = screenshot();
        state.ResumeTiming();
        GrayscaleImage(work);
        benchmark::DoNotOptimize(work.scanLine(0));
    }
}
BENCHMARK(BM_Grey_Picture)->Unit(benchmark::kMillisecond)->Iterations(kRuns);

void BM_Margins10_Picture(benchmark::State& state) {
    const Bitmap& source = screenshot();
    const int w = source.width(), h = source.height();
    for (auto _ : state) {
        Bitmap framed = FramedCopy(source, w, h, w + 20, h + 20, 10, 10);
        benchmark::DoNotOptimize(framed.scanLine(0));
    }
}
BENCHMARK(BM_Margins10_Picture)->Unit(benchmark::kMillisecond);

void stretchTo(benchmark::State& state, int percent) {
    const Bitmap& source = screenshot();
    const int w = source.width() * percent / 100, h = source.height() * percent / 100;
    for (auto _ : state) {
        Bitmap stretched = StretchedCopy(source, w, h);
        benchmark::DoNotOptimize(stretched.scanLine(0));
    }
}
void BM_Stretch50_Picture(benchmark::State& s) {
    stretchTo(s, 50);
}
void BM_Stretch150_Picture(benchmark::State& s) {
    stretchTo(s, 150);
}
BENCHMARK(BM_Stretch50_Picture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Stretch150_Picture)->Unit(benchmark::kMillisecond);

// What an enlargement cannot do without: a new bitmap of the enlarged size, every byte of it
// written (its pages faulted in, as the stretch's are).
void BM_Write_Stretch150Size(benchmark::State& state) {
    const Bitmap& source = screenshot();
    const int w = source.width() * 150 / 100, h = source.height() * 150 / 100;
    for (auto _ : state) {
        Bitmap output = Bitmap::unwritten(w, h);
        std::memset(output.scanLine(0), 0x80, output.byteSize());
        benchmark::DoNotOptimize(output.scanLine(0));
    }
}
BENCHMARK(BM_Write_Stretch150Size)->Unit(benchmark::kMillisecond);

// libvips ---------------------------------------------------------------------------------

bool vipsReady() {
    static const bool ready = [] {
        if (VIPS_INIT("velamo_bench") != 0)
            return false;
        vips_cache_set_max(0); // every run computes its result anew
        return true;
    }();
    return ready;
}

// The threads libvips takes unless told: VIPS_CONCURRENCY, else every hardware thread.
int vipsDefaultThreads() {
    const char* set = std::getenv("VIPS_CONCURRENCY");
    const int given = set ? std::atoi(set) : 0;
    const int threads = given > 0 ? given : int(std::thread::hardware_concurrency());
    return std::clamp(threads, 1, 1024);
}

// The screenshot's pixels as a four-band image (B, G, R, X), without a copy.
VipsImage* vipsPicture() {
    const Bitmap& source = screenshot();
    return vips_image_new_from_memory(source.scanLine(0), source.byteSize(), source.width(),
                                      source.height(), 4, VIPS_FORMAT_UCHAR);
}

// Runs build (which makes the result from the picture, adding what it makes to the list to
// be released) and writes the result to memory.
template <class Build> void runVips(benchmark::State& state, Build build) {
    if (!vipsReady()) {
        state.SkipWithError("libvips did not start");
        return;
    }
    for (auto _ : state) {
        std::vector<VipsImage*> made{vipsPicture()};
        VipsImage* result = build(made);
        std::size_t size = 0;
        void* memory = result ? vips_image_write_to_memory(result, &size) : nullptr;
        for (auto it = made.rbegin(); it != made.rend(); ++it)
            if (*it)
                g_object_unref(*it);
        if (!memory) {
            state.SkipWithError(vips_error_buffer());
            return;
        }
        benchmark::DoNotOptimize(memory);
        g_free(memory);
    }
}

// Adds the image an operation made to the list, or null when it failed. The image is taken
// by reference: it is read only once the operation (another argument) has run.
VipsImage* keep(std::vector<VipsImage*>& made, int status, VipsImage*& out) {
    if (status != 0)
        return nullptr;
    made.push_back(out);
    return out;
}

VipsImage* colourBands(std::vector<VipsImage*>& made) {
    VipsImage* out = nullptr;
    return keep(made, vips_extract_band(made[0], &out, 0, "n", 3, nullptr), out);
}

// A 1 x n lookup table image of bytes or 16-bit words.
template <class T> VipsImage* lookupTable(std::vector<VipsImage*>& made, const std::vector<T>& t) {
    VipsImage* lut =
        vips_image_new_from_memory_copy(t.data(), t.size() * sizeof(T), int(t.size()), 1, 1,
                                        sizeof(T) == 1 ? VIPS_FORMAT_UCHAR : VIPS_FORMAT_USHORT);
    if (lut)
        made.push_back(lut);
    return lut;
}

// Each pixel's three channels packed into one 16-bit key (5 bits each, as found through a
// per-channel table: the nearest levels for 15 and 16 bits, the high bits for a palette
// search), the way libvips maps colours to a fixed set.
VipsImage* packedKey(std::vector<VipsImage*>& made, const int bits[3], bool nearest) {
    VipsImage* rgb = colourBands(made);
    if (!rgb)
        return nullptr;
    VipsImage* key = nullptr;
    int shift = 0;
    for (int band = 0; band < 3; ++band) { // B, G, R: blue in the low bits
        std::vector<std::uint16_t> table(256);
        for (int v = 0; v < 256; ++v) {
            const int level = nearest ? (bits[band] == 6 ? nearestLevel6(v) : nearestLevel5(v))
                                      : v >> (8 - bits[band]);
            table[std::size_t(v)] = std::uint16_t(level << shift);
        }
        shift += bits[band];
        VipsImage *channel = nullptr, *mapped = nullptr, *joined = nullptr;
        VipsImage* lut = lookupTable(made, table);
        if (!lut || !keep(made, vips_extract_band(rgb, &channel, band, nullptr), channel) ||
            !keep(made, vips_maplut(channel, &mapped, lut, nullptr), mapped))
            return nullptr;
        if (!key) {
            key = mapped;
            continue;
        }
        if (!keep(made, vips_orimage(key, mapped, &joined, nullptr), joined))
            return nullptr;
        key = joined;
    }
    VipsImage* out = nullptr;
    return keep(made, vips_cast(key, &out, VIPS_FORMAT_USHORT, nullptr), out);
}

void BM_Vips_Invert(benchmark::State& state) {
    runVips(state, [](std::vector<VipsImage*>& made) {
        VipsImage* out = nullptr;
        return keep(made, vips_invert(made[0], &out, nullptr), out);
    });
}

// The grey written back as three bands: the 24-bit picture the grey command leaves.
void BM_Vips_Grey(benchmark::State& state) {
    runVips(state, [](std::vector<VipsImage*>& made) {
        VipsImage* rgb = colourBands(made);
        VipsImage *grey = nullptr, *out = nullptr;
        if (!rgb || !keep(made, vips_bandmean(rgb, &grey, nullptr), grey))
            return static_cast<VipsImage*>(nullptr);
        VipsImage* bands[3] = {grey, grey, grey};
        return keep(made, vips_bandjoin(bands, &out, 3, nullptr), out);
    });
}

void BM_Vips_Margins10(benchmark::State& state) {
    runVips(state, [](std::vector<VipsImage*>& made) {
        VipsImage* out = nullptr;
        VipsArrayDouble* white = vips_array_double_newv(4, 255.0, 255.0, 255.0, 255.0);
        const int status =
            vips_embed(made[0], &out, 10, 10, made[0]->Xsize + 20, made[0]->Ysize + 20, "extend",
                       VIPS_EXTEND_BACKGROUND, "background", white, nullptr);
        vips_area_unref(VIPS_AREA(white));
        return keep(made, status, out);
    });
}

void vipsStretch(benchmark::State& state, double scale) {
    runVips(state, [scale](std::vector<VipsImage*>& made) {
        VipsImage* out = nullptr;
        return keep(made, vips_resize(made[0], &out, scale, "kernel", VIPS_KERNEL_NEAREST, nullptr),
                    out);
    });
}
void BM_Vips_Stretch50(benchmark::State& s) {
    vipsStretch(s, 0.5);
}
void BM_Vips_Stretch150(benchmark::State& s) {
    vipsStretch(s, 1.5);
}

// 1 bit: a pixel is white when its channels add up to more than 382.
void BM_Vips_To1Bit(benchmark::State& state) {
    runVips(state, [](std::vector<VipsImage*>& made) {
        VipsImage* rgb = colourBands(made);
        VipsImage *sum = nullptr, *out = nullptr;
        if (!rgb || !keep(made, vips_bandmean(rgb, &sum, nullptr), sum))
            return static_cast<VipsImage*>(nullptr);
        return keep(made, vips_more_const1(sum, &out, 382.0 / 3, nullptr), out);
    });
}

// 4 and 8 bits: the palette index of each colour from a table of 32768 colour keys.
void vipsToPalette(benchmark::State& state, int colours) {
    runVips(state, [colours](std::vector<VipsImage*>& made) {
        const int bits[3] = {5, 5, 5};
        VipsImage* key = packedKey(made, bits, false);
        std::vector<std::uint8_t> table(32768);
        for (std::size_t i = 0; i < table.size(); ++i)
            table[i] = std::uint8_t(i % std::size_t(colours));
        VipsImage* lut = lookupTable(made, table);
        VipsImage* out = nullptr;
        return key && lut ? keep(made, vips_maplut(key, &out, lut, nullptr), out) : nullptr;
    });
}
void BM_Vips_To4Bit(benchmark::State& s) {
    vipsToPalette(s, 16);
}
void BM_Vips_To8Bit(benchmark::State& s) {
    vipsToPalette(s, 256);
}

void BM_Vips_To15Bit(benchmark::State& state) {
    runVips(state, [](std::vector<VipsImage*>& made) {
        const int bits[3] = {5, 5, 5};
        return packedKey(made, bits, true);
    });
}
void BM_Vips_To16Bit(benchmark::State& state) {
    runVips(state, [](std::vector<VipsImage*>& made) {
        const int bits[3] = {5, 6, 5};
        return packedKey(made, bits, true);
    });
}
void BM_Vips_To24Bit(benchmark::State& state) {
    runVips(state, colourBands);
}
void BM_Vips_To32Bit(benchmark::State& state) {
    runVips(state, [](std::vector<VipsImage*>& made) {
        VipsImage* out = nullptr;
        return keep(made, vips_copy(made[0], &out, nullptr), out);
    });
}

// Each libvips case on one thread and on libvips's default, with the ratio of our routine
// to each; the note says how many threads each side had.
struct VipsCase {
    const char* ours;
    const char* vips;
    void (*run)(benchmark::State&);
};
const VipsCase kVipsCases[] = {
    {"BM_Invert_Picture", "BM_Vips_Invert", BM_Vips_Invert},
    {"BM_Grey_Picture", "BM_Vips_Grey", BM_Vips_Grey},
    {"BM_Margins10_Picture", "BM_Vips_Margins10", BM_Vips_Margins10},
    {"BM_Stretch50_Picture", "BM_Vips_Stretch50", BM_Vips_Stretch50},
    {"BM_Stretch150_Picture", "BM_Vips_Stretch150", BM_Vips_Stretch150},
    {"BM_Convert_To1Bit", "BM_Vips_To1Bit", BM_Vips_To1Bit},
    {"BM_Convert_To4Bit", "BM_Vips_To4Bit", BM_Vips_To4Bit},
    {"BM_Convert_To8Bit", "BM_Vips_To8Bit", BM_Vips_To8Bit},
    {"BM_Convert_To15Bit", "BM_Vips_To15Bit", BM_Vips_To15Bit},
    {"BM_Convert_To16Bit", "BM_Vips_To16Bit", BM_Vips_To16Bit},
    {"BM_Convert_To24Bit", "BM_Vips_To24Bit", BM_Vips_To24Bit},
    {"BM_Convert_To32Bit", "BM_Vips_To32Bit", BM_Vips_To32Bit},
};

const bool kVipsRegistered = [] {
    const int threadCounts[] = {1, vipsDefaultThreads()};
    for (const VipsCase& c : kVipsCases) {
        for (const int threads : threadCounts) {
            const std::string name = std::string(c.vips) + "/threads:" + std::to_string(threads);
            benchmark::RegisterBenchmark(name.c_str(), [run = c.run,
                                                        threads](benchmark::State& state) {
                vips_concurrency_set(threads);
                run(state);
            })->Unit(benchmark::kMillisecond);
            ratioGoals().push_back({c.ours, name, 1.0,
                                    threads == 1 ? "one thread against libvips's one"
                                                 : "one thread against libvips's " +
                                                       std::to_string(threads) + " (its default)"});
            if (threadCounts[1] == 1)
                break; // the default is one thread: one row says it all
        }
    }
    return true;
}();

VELAMO_RATIO(BM_Invert_Picture, BM_Memcpy_Picture, 4.0);
VELAMO_RATIO(BM_Grey_Picture, BM_Memcpy_Picture, 4.0);
VELAMO_RATIO(BM_Margins10_Picture, BM_Memcpy_Picture, 4.0);
VELAMO_RATIO(BM_Stretch50_Picture, BM_Memcpy_Picture, 4.0);
VELAMO_RATIO(BM_Stretch150_Picture, BM_Write_Stretch150Size, 4.0);

} // namespace
} // namespace velamo::bench
