// The editor's mouse-move handler on a 3840 x 2160 picture: a pen move and a plain move,
// each with the repaint it causes, against one full repaint of the picture in the same run.
#include "editor/frm_img_duzenle.h"
#include "editor/image_control.h"
#include "ratios.h"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QToolButton>
#include <benchmark/benchmark.h>

#include <cstring>

namespace velamo::bench {
namespace {

constexpr int kWidth = 3840;
constexpr int kHeight = 2160;

Bitmap gradient() {
    Bitmap bitmap(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        std::uint8_t* row = bitmap.scanLine(y);
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t bgrx[4] = {std::uint8_t(x), std::uint8_t(y), std::uint8_t(x ^ y), 0};
            std::memcpy(row + 4 * x, bgrx, 4);
        }
    }
    return bitmap;
}

// The editor window large enough to show the whole picture, so that a full repaint paints
// every pixel of it, with the controls the cases use, found by their names.
struct Editor {
    EditorDocument* document;
    Timg_duzenle* window;
    ImageControl* imgx;
    QToolButton* spkalem; // the pointer tool
    QToolButton* BitBtn4; // the pen tool
};

Editor& editor() {
    static Editor e = [] {
        auto* document = new EditorDocument(*new HistoryStore);
        auto* w = new Timg_duzenle(*document);
        w->FormCreate();
        Editor made{document, w, w->findChild<ImageControl*>(QStringLiteral("imgx")),
                    w->findChild<QToolButton*>(QStringLiteral("spkalem")),
                    w->findChild<QToolButton*>(QStringLiteral("BitBtn4"))};
        made.imgx->resize(kWidth, kHeight);
        made.imgx->picture().assign(gradient());
        w->show();
        QApplication::processEvents();
        // Sized once shown: shown, it is kept within the (small) offscreen screen.
        w->resize(kWidth + 80, kHeight + 20);
        QApplication::processEvents();
        return made;
    }();
    return e;
}

// Paints what is waiting to be painted, at once.
void paintPending(Timg_duzenle& window) {
    QEvent request(QEvent::UpdateRequest);
    QApplication::sendEvent(&window, &request);
}

void BM_EditorFullRepaint(benchmark::State& state) {
    Editor& e = editor();
    for (auto _ : state) {
        e.imgx->update();
        paintPending(*e.window);
    }
}
BENCHMARK(BM_EditorFullRepaint)->Unit(benchmark::kMicrosecond);

void BM_EditorPlainMove(benchmark::State& state) {
    Editor& e = editor();
    e.spkalem->setChecked(true);
    int i = 0;
    for (auto _ : state) {
        const int x = 1000 + (i++ % 64) * 7;
        e.imgx->mouseMove({}, x, 900 + x % 13);
        paintPending(*e.window);
    }
}
BENCHMARK(BM_EditorPlainMove)->Unit(benchmark::kMicrosecond);

// A 5-pixel pen drawing strokes about 40 pixels long.
void BM_EditorPenMove(benchmark::State& state) {
    Editor& e = editor();
    e.BitBtn4->setChecked(true);
    e.document->penWidth = 5;
    e.imgx->mouseDown(Qt::LeftButton, {}, 1200, 700);
    int i = 0;
    for (auto _ : state) {
        const int step = i++ % 64;
        e.imgx->mouseMove({}, 1200 + (step % 2) * 40, 700 + step * 3);
        paintPending(*e.window);
    }
    // Released over the pointer tool: the stroke ends without a history entry.
    e.spkalem->setChecked(true);
    e.imgx->mouseUp(Qt::LeftButton, {}, 1200, 700);
}
BENCHMARK(BM_EditorPenMove)->Unit(benchmark::kMicrosecond);

VELAMO_RATIO(BM_EditorPlainMove, BM_EditorFullRepaint, 0.05);
VELAMO_RATIO(BM_EditorPenMove, BM_EditorFullRepaint, 0.05);

} // namespace
} // namespace velamo::bench
