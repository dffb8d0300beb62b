// Undo on a 3840 x 2160 screenshot: the memory 50 edits keep above the idle picture (the undo
// states and the history entries they record, counted and as the process's resident size),
// and how long Ctrl+Z takes to put the picture back, against the goals of 4 pictures and one
// frame (16 ms) at the median.
#include "editor/editor_commands.h"
#include "raster/canvas.h"
#include "screenshot.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace velamo::bench {
namespace {

class ImageOnly : public PictureView {
  public:
    QSize image;
    QSize imageSize() const override { return image; }
    void sizeImage(QSize size) override { image = size; }
    void repaintNow() override {}
    void repaintNextChangeIn(const QRect&) override {}
    void showTool(Tool) override {}
};

// One session's edits: mostly pen strokes, with whole-picture changes among them.
void runEdit(EditorDocument& d, int i) {
    switch (i % 10) {
    case 3:
        d.edit([&] { invertColours(d); });
        break;
    case 6:
        d.edit([&] { addMargins(d, Margins{4, 4, 4, 4}); });
        break;
    case 8:
        d.selection = {2, 2, d.picture.width() - 2, d.picture.height() - 2};
        d.edit([&] { cropToSelection(d); });
        break;
    case 9:
        d.edit([&] { makeGrey(d); });
        break;
    default:
        d.penColour = rgb(255, 0, 0);
        d.penWidth = 3;
        d.beginStep();
        beginStroke(d, QPoint(300 + i * 40, 200 + i * 30));
        continueStroke(d, QPoint(900 + i * 40, 260 + i * 30));
        continueStroke(d, QPoint(1200 + i * 40, 700 + i * 30));
        endStroke(d);
        d.endStep();
    }
}

// Resident bytes of the process, after giving freed memory back.
double residentBytes() {
    malloc_trim(0);
    long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return double(resident) * double(sysconf(_SC_PAGESIZE));
}

struct Session {
    HistoryStore history;
    EditorDocument document{history};
    ImageOnly view;
    double idle = 0; // resident bytes with the picture captured, before any edit
    Session() {
        document.setView(&view);
        document.picture.assign(screenshot());
        view.image = QSize(screenshot().width(), screenshot().height());
        idle = residentBytes();
        for (int i = 0; i < 50; ++i)
            runEdit(document, i);
    }
};

void BM_Undo50Edits_Memory(benchmark::State& state) {
    for (auto _ : state) {
        Session session;
        const double raw = double(screenshot().byteSize());
        const double held =
            double(session.document.undoStack().bytesHeld() + session.history.bytesHeld());
        const double pictures = held / raw;
        const double resident = (residentBytes() - session.idle) / raw;
        state.counters["held_pictures"] = pictures;
        state.counters["resident_pictures"] = resident;
        state.counters["undo_states"] = session.document.undoStack().count();
        std::printf("Undo, 50 edits of a 4K picture: %.2f pictures held, %.2f resident above "
                    "idle (goal <= 4): %s\n",
                    pictures, resident, std::max(pictures, resident) <= 4.0 ? "met" : "NOT MET");
    }
}
BENCHMARK(BM_Undo50Edits_Memory)->Unit(benchmark::kMillisecond)->Iterations(1);

// Ctrl+Z and Ctrl+Y through the states of the session, each timed alone.
void BM_Undo_CtrlZ(benchmark::State& state) {
    for (auto _ : state) {
        Session session;
        EditorDocument& d = session.document;
        std::vector<double> times;
        for (int round = 0; round < 2; ++round) {
            while (true) {
                const auto start = std::chrono::steady_clock::now();
                const bool undone = d.undo();
                const auto end = std::chrono::steady_clock::now();
                if (!undone)
                    break;
                times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            }
            while (d.redo()) {
            }
        }
        std::sort(times.begin(), times.end());
        const double median = times.empty() ? 0 : times[times.size() / 2];
        state.counters["median_ms"] = median;
        state.counters["undos"] = double(times.size());
        std::printf("Undo, Ctrl+Z on a 4K picture: median %.2f ms of %zu (goal <= 16 ms): %s\n",
                    median, times.size(), median <= 16.0 ? "met" : "NOT MET");
    }
}
BENCHMARK(BM_Undo_CtrlZ)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
} // namespace velamo::bench
