// Captures through the pipeline: the heavy part runs beside the window thread, the window's
// parts come back in the order the captures were asked for, and the clipboard holds further
// holdings back from a capture's start to its end.
#include "capture/capture_pipeline.h"
#include "capture/read_clipboard_fixtures.h"

#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace velamo;
using namespace velamo::test;
using Log = std::vector<std::string>;

namespace {

QImage coloured(QRgb colour, int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// What the program hands the pipeline: the double's holding, read.
ClipboardHolding holdingOf(FakeClipboard& clipboard) {
    clipboard.setFetchChooser(formatsToFetch);
    return clipboard.read(false);
}

} // namespace

TEST(CapturePipeline, SavesBesideTheWindowAndFinishesOnTheWindowThread) {
    QTemporaryDir folder;
    RecordingHost host;
    host.autoSave = true;
    host.formatIndex = 1;
    FakeClipboard clipboard;
    clipboard.setContent({{"image/png", encode(fImage(), "PNG")}});
    CapturePipeline pipeline(host, clipboard);
    pipeline.setAutoSaveFolder(folder.path());
    QSignalSpy finished(&pipeline, &CapturePipeline::finished);

    pipeline.capture(holdingOf(clipboard));
    // Only the settings were read so far; further holdings wait until the end.
    EXPECT_TRUE(pipeline.busy());
    EXPECT_EQ(host.actions(), Log{});
    EXPECT_TRUE(clipboard.capturing());

    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 10000));
    EXPECT_FALSE(pipeline.busy());
    EXPECT_FALSE(clipboard.capturing());
    EXPECT_EQ(host.actions(), (Log{"picture changed", "cut back", "size 6x5",
                                   "caption Velamo v.1.1 -   [ 6 x 5 pix ]", "tick 6"}));
    const QStringList files = QDir(folder.path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(QImage(folder.filePath(files[0])).convertToFormat(QImage::Format_RGB32), fImage());
}

TEST(CapturePipeline, CapturesAskedMeanwhileRunAfterwardsInOrder) {
    QTemporaryDir folder;
    RecordingHost host;
    host.autoSave = true;
    host.formatIndex = 1;
    FakeClipboard clipboard;
    CapturePipeline pipeline(host, clipboard);
    pipeline.setAutoSaveFolder(folder.path());
    QSignalSpy finished(&pipeline, &CapturePipeline::finished);

    clipboard.setContent({{"image/png", encode(coloured(qRgb(200, 0, 0), 7, 3), "PNG")}});
    pipeline.capture(holdingOf(clipboard));
    pipeline.capture(holdingOf(clipboard)); // the paste button while the first still runs
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 2; }, 10000));
    EXPECT_FALSE(pipeline.busy());
    const QStringList files = QDir(folder.path()).entryList(QDir::Files);
    EXPECT_EQ(files.size(), 2);
    EXPECT_EQ(std::count(host.log.begin(), host.log.end(), "size 7x3"), 2);
}

TEST(CapturePipeline, TextOnTheClipboardStopsBeforeTheWorker) {
    RecordingHost host;
    FakeClipboard clipboard;
    clipboard.setContent({{"text/plain", "words"}, {"image/png", encode(fImage(), "PNG")}});
    CapturePipeline pipeline(host, clipboard);
    QSignalSpy finished(&pipeline, &CapturePipeline::finished);
    pipeline.capture(holdingOf(clipboard));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_FALSE(pipeline.busy());
    EXPECT_FALSE(clipboard.capturing());
    EXPECT_TRUE(host.log.empty());
    EXPECT_EQ(clipboard.systemOpens, 0);
}

TEST(CapturePipeline, AFailedSaveReachesTheGuardAfterTheWindowIsUpToDate) {
    RecordingHost host;
    host.autoSave = true;
    FakeClipboard clipboard;
    clipboard.setContent({{"image/png", encode(fImage(), "PNG")}});
    CapturePipeline pipeline(host, clipboard);
    pipeline.setAutoSaveFolder("/nonexistent/folder/for/sure");
    QString caught;
    pipeline.setGuard([&](const std::function<void()>& part) {
        try {
            part();
        } catch (const AutoSaveError& e) {
            caught = e.message();
            host.log.push_back("error box");
        }
    });
    QSignalSpy finished(&pipeline, &CapturePipeline::finished);
    pipeline.capture(holdingOf(clipboard));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 10000));
    EXPECT_TRUE(caught.startsWith("Resim otomatik olarak kaydedilemedi: ")) << caught.toStdString();
    EXPECT_EQ(host.actions().back(), "error box");
    EXPECT_FALSE(clipboard.capturing());
}

TEST(CapturePipeline, AChangeDuringSaveAsIsReadOnceTheCaptureHasEnded) {
    RecordingHost host;
    host.autoSave = true;
    host.prompt = true;
    FakeClipboard clipboard;
    clipboard.setContent({{"image/png", encode(fImage(), "PNG")}});
    CapturePipeline pipeline(host, clipboard);
    QList<ClipboardHolding> seen;
    QObject::connect(&clipboard, &Clipboard::changed,
                     [&](const ClipboardHolding& holding) { seen.push_back(holding); });
    host.onSaveAs = [&] {
        EXPECT_TRUE(clipboard.capturing());
        clipboard.changeContent({{"image/png", encode(smallImage(), "PNG")}});
    };
    QSignalSpy finished(&pipeline, &CapturePipeline::finished);
    pipeline.capture(holdingOf(clipboard));
    ASSERT_TRUE(QTest::qWaitFor([&] { return finished.count() == 1; }, 10000));
    EXPECT_TRUE(seen.isEmpty()) << "held back while the Save dialog is open";
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 1; }, 10000));
    EXPECT_EQ(seen.front().bytes, encode(smallImage(), "PNG"));
}
