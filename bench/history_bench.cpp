// The history on a 3840 x 2160 screenshot: what an entry costs to record, to keep and to put
// back, against copying the picture's bytes (what an uncoded entry would cost).
#include "history/history_store.h"
#include "ratios.h"

#include <QFont>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

namespace velamo::bench {
namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;

Bitmap fromImage(const QImage& image) {
    const QImage rgb32 = image.convertToFormat(QImage::Format_RGB32); // B, G, R, X in memory
    Bitmap bitmap(rgb32.width(), rgb32.height());
    for (int y = 0; y < rgb32.height(); ++y)
        std::memcpy(bitmap.scanLine(y), rgb32.constScanLine(y), std::size_t(rgb32.width()) * 4);
    return bitmap;
}

// A desktop: gradient wallpaper, windows with title bars, real anti-aliased text in two
// sizes, a list, and a photo-like patch of shading with noise.
Bitmap makeScreenshot() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient wallpaper(0, 0, kWidth, kHeight);
    wallpaper.setColorAt(0, QColor(20, 60, 120));
    wallpaper.setColorAt(1, QColor(200, 120, 40));
    painter.fillRect(image.rect(), wallpaper);
    const QString words = QStringLiteral(
        "Velamo ekran görüntüsü düzenleyici: kırpma, marj ayarı, yeniden boyutlandırma. ");
    struct Window {
        QRect frame;
        int pixelSize;
    } windows[] = {{{120, 90, 2200, 1300}, 15}, {{1700, 600, 1900, 1400}, 12}};
    for (const Window& w : windows) {
        painter.fillRect(w.frame, QColor(240, 240, 240));
        painter.fillRect(QRect(w.frame.topLeft(), QSize(w.frame.width(), 32)), QColor(0, 84, 147));
        const QRect pane = w.frame.adjusted(10, 70, -10, -10);
        painter.fillRect(pane, Qt::white);
        QFont font(QStringLiteral("Sans"));
        font.setPixelSize(w.pixelSize);
        painter.setFont(font);
        painter.setPen(Qt::black);
        int line = 0;
        for (int y = pane.top() + w.pixelSize + 4; y < pane.bottom() - 4;
             y += w.pixelSize + 6, ++line)
            painter.drawText(pane.left() + 8, y, words.repeated(6).mid(line % 17));
    }
    std::mt19937 random(7);
    QImage photo(900, 600, QImage::Format_RGB32);
    for (int y = 0; y < photo.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            const int n = int(random() % 9) - 4;
            row[x] = qRgb(std::clamp(x * 255 / 900 + n, 0, 255),
                          std::clamp(y * 255 / 600 + n, 0, 255), std::clamp(128 + n, 0, 255));
        }
    }
    painter.drawImage(200, 1480, photo);
    painter.end();
    return fromImage(image);
}

// Nothing to code: every pixel random (the worst case).
Bitmap makeNoise() {
    Bitmap bitmap(kWidth, kHeight);
    std::mt19937 random(11);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = bitmap.scanLine(y);
        for (int x = 0; x < kWidth * 4; x += 4) {
            const std::uint32_t v = random();
            std::memcpy(row + x, &v, 4);
        }
    }
    return bitmap;
}

const Bitmap& screenshot() {
    static const Bitmap picture = makeScreenshot();
    return picture;
}
const Bitmap& noise() {
    static const Bitmap picture = makeNoise();
    return picture;
}

void reportSize(benchmark::State& state, const HistoryStore& store, int entries,
                const Bitmap& picture) {
    const double raw = double(picture.byteSize());
    state.counters["entry_MB"] = double(store.bytesHeld()) / entries / (1 << 20);
    state.counters["raw_MB"] = raw / (1 << 20);
    state.counters["entry_of_raw_%"] = 100.0 * double(store.bytesHeld()) / entries / raw;
}

// What an uncoded entry costs: a full copy of the picture.
void BM_HistoryRawCopy(benchmark::State& state) {
    const Bitmap& picture = screenshot();
    for (auto _ : state) {
        Bitmap copy(picture);
        benchmark::DoNotOptimize(copy.scanLine(0));
    }
}
BENCHMARK(BM_HistoryRawCopy)->Unit(benchmark::kMillisecond);

void addBench(benchmark::State& state, const Bitmap& picture) {
    for (auto _ : state) {
        HistoryStore store;
        store.add(QStringLiteral("Çizim"), picture);
        benchmark::DoNotOptimize(store.count());
        state.PauseTiming();
        reportSize(state, store, 1, picture);
        state.ResumeTiming();
    }
}
void BM_HistoryAdd_Screenshot(benchmark::State& state) {
    addBench(state, screenshot());
}
void BM_HistoryAdd_Noise(benchmark::State& state) {
    addBench(state, noise());
}
BENCHMARK(BM_HistoryAdd_Screenshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryAdd_Noise)->Unit(benchmark::kMillisecond);

// The same picture again after a pen stroke: only the touched bands are new.
void BM_HistoryAdd_AfterStroke(benchmark::State& state) {
    Bitmap picture = screenshot();
    HistoryStore store;
    store.add(QStringLiteral("Çizim"), picture);
    int stroke = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const int y = 100 + (stroke++ % 1900);
        for (int x = 500; x < 900; ++x)
            picture.setPixel(x, y, rgb(255, 0, 0));
        state.ResumeTiming();
        store.add(QStringLiteral("Çizim"), picture);
        state.PauseTiming();
        if (store.count() > 8)
            store.cutBack();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HistoryAdd_AfterStroke)->Unit(benchmark::kMillisecond);

void restoreBench(benchmark::State& state, const Bitmap& picture, PixelFormat into) {
    HistoryStore store;
    store.add(QStringLiteral("Çizim"), picture);
    Bitmap target(picture.width(), picture.height());
    target.setPixelFormat(into);
    for (auto _ : state) {
        store.at(0).bitmap->drawOnto(target);
        benchmark::DoNotOptimize(target.scanLine(0));
    }
}
void BM_HistoryRestore_Screenshot(benchmark::State& state) {
    restoreBench(state, screenshot(), PixelFormat::Device);
}
void BM_HistoryRestore_Noise(benchmark::State& state) {
    restoreBench(state, noise(), PixelFormat::Device);
}
// Into a picture whose depth was lowered since: every pixel converted.
void BM_HistoryRestore_Into16Bit(benchmark::State& state) {
    restoreBench(state, screenshot(), PixelFormat::Bits16);
}
BENCHMARK(BM_HistoryRestore_Screenshot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryRestore_Noise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryRestore_Into16Bit)->Unit(benchmark::kMillisecond);

// 50 entries of one editing session: a capture, then pen strokes, crops of a few rows and a
// margin change, each recorded; the memory of all 50 against 50 raw copies.
void BM_History50Entries(benchmark::State& state) {
    for (auto _ : state) {
        Bitmap picture = screenshot();
        HistoryStore store;
        for (int i = 0; i < 50; ++i) {
            if (i % 10 == 9) {
                picture.setHeight(picture.height() - 4); // a crop: a new size shares nothing
            } else {
                const int y = 150 + i * 37;
                for (int x = 300 + i * 20; x < 700 + i * 20; ++x)
                    picture.setPixel(x, y, rgb(255, 0, 0));
            }
            store.add(QStringLiteral("Çizim"), picture);
        }
        state.PauseTiming();
        reportSize(state, store, 50, screenshot());
        state.ResumeTiming();
    }
}
BENCHMARK(BM_History50Entries)->Unit(benchmark::kMillisecond)->Iterations(1);

VELAMO_RATIO(BM_HistoryAdd_Screenshot, BM_HistoryRawCopy, 8.0);
VELAMO_RATIO(BM_HistoryAdd_AfterStroke, BM_HistoryRawCopy, 8.0);
VELAMO_RATIO(BM_HistoryRestore_Screenshot, BM_HistoryRawCopy, 3.0);

} // namespace
} // namespace velamo::bench
