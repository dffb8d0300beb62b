// A failed save during the start and the failed saves after it: one error box, one count.
#include "app/program.h"
#include "platform/platform_services.h"
#include "support/fake_clipboard.h"
#include "support/scoped_env.h"
#include "widgets/message_boxes.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace velamo::test {
namespace {

QByteArray png(QRgb colour) {
    QImage image(6, 5, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QList<QMessageBox*> shownBoxes() {
    QList<QMessageBox*> boxes;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            boxes.push_back(box);
    return boxes;
}

// Before: the start-up failure stood in a box of its own, and a second box under it said
// "2 kez" after three failures.
TEST(StartUpFailure, LaterFailedSavesAddToItsBoxAndItsCount) {
    QTemporaryDir dir;
    // No desktop and no home can be had under a plain file: every save fails.
    QFile blocker(dir.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ScopedEnv home("HOME", QFile::encodeName(dir.filePath("file/home")));
    ScopedEnv desktop("XDG_DESKTOP_DIR", QFile::encodeName(dir.filePath("file/home/Desktop")));
    ScopedEnv config("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config")));
    ASSERT_TRUE(QDir().mkpath(dir.filePath("config")));
    QFile ini(dir.filePath("config/velamo.ini"));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Velamo]\nautoSave=1\n");
    ini.close();

    FakeClipboard* clipboard = nullptr;
    setClipboardFactory([&] {
        auto fake = std::make_unique<FakeClipboard>();
        fake->setContent({{QStringLiteral("image/png"), png(qRgb(200, 10, 10))}});
        clipboard = fake.get();
        return fake;
    });
    Program program;
    int boxesSeen = -1;
    QString text;
    // Each step on its own timer: a box's loop may hold the one before it.
    QTimer::singleShot(100, [&] {
        clipboard->changeContent({{QStringLiteral("image/png"), png(qRgb(10, 200, 10))}});
    });
    QTimer::singleShot(300, [&] {
        clipboard->changeContent({{QStringLiteral("image/png"), png(qRgb(10, 10, 200))}});
    });
    // Looked for from the loop of whichever box is open, until one counts all three (or,
    // failing that, long enough for the count to be wrong rather than the test stuck).
    QElapsedTimer clock;
    clock.start();
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QList<QMessageBox*> boxes = shownBoxes();
        const bool allCounted = std::any_of(boxes.begin(), boxes.end(), [](QMessageBox* box) {
            return box->text().contains(QStringLiteral("3 kez"));
        });
        if (!allCounted && clock.elapsed() < 8000)
            return;
        watch.stop();
        boxesSeen = int(boxes.size());
        if (!boxes.isEmpty())
            text = boxes.front()->text();
        for (QMessageBox* box : boxes)
            box->accept();
    });
    watch.start(20);
    // As the application starts the program: an error that escapes is shown in a box.
    runGuarded([&] { program.start(); });
    ASSERT_TRUE(clipboard);
    // The start-up box opens from the loop, once the start is complete.
    EXPECT_TRUE(QTest::qWaitFor([&] { return boxesSeen >= 0; }, 10000));
    setClipboardFactory({});

    EXPECT_EQ(boxesSeen, 1);
    EXPECT_TRUE(text.contains(QStringLiteral("Otomatik kayıt 3 kez başarısız oldu.")))
        << text.toStdString();
}

} // namespace
} // namespace velamo::test
