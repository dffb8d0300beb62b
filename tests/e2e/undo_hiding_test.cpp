// Undo and redo, hiding a selection and the folder of automatic saves, on the real program:
// each edit made with the mouse and keys, then Ctrl+Z and Ctrl+Y, the picture read back from
// the screen pixel for pixel.
#include "support/e2e_session.h"
#include "support/x_driver.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>

namespace velamo::test {
namespace {

const QString kWindowName = QStringLiteral("^Velamo v");
constexpr int kWidth = 120;
constexpr int kHeight = 90;

// Every pixel tells its place.
QRgb colourAt(int x, int y) {
    return coordinateColour(x, y);
}
QByteArray coordinatePng() {
    return encoded(coordinatePicture(kWidth, kHeight));
}

// The tool column's buttons, by their centres in the window.
const QPoint kPen(15, 110);
const QPoint kSelect(31, 263);
const QPoint kCrop(31, 292);
const QPoint kFormat(15, 356);
const QPoint kMargins(41, 49);
// The drag of the selection tool from 10,10 to 20,30 selects these pixels.
const QRect kSelected(10, 10, 9, 19);

class UndoOnScreen : public testing::Test {
  public: // the table of edits drives the program through these
    void SetUp() override {
        ASSERT_TRUE(session.ok());
        ASSERT_TRUE(velamo =
                        session.startWatching({.autoSave = false, .autoSaveType = 0, .args = {}}));
        id = x.waitForWindow(kWindowName);
        ASSERT_FALSE(id.isEmpty());
        session.offerClipboard("image/png", coordinatePng());
        ASSERT_TRUE(E2eSession::waitUntil(
            [&] { return session.windowName(id).endsWith(QStringLiteral("[ 120 x 90 pix ]")); }));
        std::optional<QPoint> found;
        ASSERT_TRUE(E2eSession::waitUntil([&] { return (found = findPicture()).has_value(); }));
        origin = *found;
        moveAway();
        original = shown();
    }

    QImage screen() {
        const E2eSession::Result shot = session.run("import", {"-window", "root", "png:-"}, 20000);
        return QImage::fromData(shot.out, "PNG").convertToFormat(QImage::Format_RGB32);
    }
    std::optional<QPoint> findPicture() { return test::findPicture(screen(), colourAt); }
    // What the window shows from the picture's corner: room for the picture grown by margins.
    QImage shown() { return screen().copy(QRect(origin, QSize(kWidth + 30, kHeight + 30))); }
    // The shown area once it is `expected`, waited for (a repaint follows the key).
    bool showsAgain(const QImage& expected) {
        return E2eSession::waitUntil([&] { return shown() == expected; });
    }
    // The shown area once it differs from `before` and two screenshots in a row agree: the
    // edit's last repaint is on the screen.
    std::optional<QImage> changedFrom(const QImage& before) {
        QImage last;
        const bool settled = E2eSession::waitUntil(
            [&] {
                const QImage now = shown();
                const bool done = now != before && now == last;
                last = now;
                return done;
            },
            XDriver::kLimit);
        return settled ? std::optional<QImage>(last) : std::nullopt;
    }

    // The X server hands the program each step in order: only the end result is waited for.
    void xdo(const QStringList& args) { x.run(args); }
    void moveTo(QPoint p) { xdo({"mousemove", QString::number(p.x()), QString::number(p.y())}); }
    // Off the picture, so that no cursor shows in the screenshots, but over the window:
    // without a window manager the keys go to the window under the pointer.
    void moveAway() { moveTo(onPicture(kWidth + 200, kHeight + 200)); }
    void click(QPoint button) { x.click(id, button); }
    QPoint onPicture(int x, int y) const { return origin + QPoint(x, y); }
    void drag(QPoint from, QPoint to) {
        moveTo(onPicture(from.x(), from.y()));
        xdo({"mousedown", "1"});
        moveTo(onPicture((from.x() + to.x()) / 2, (from.y() + to.y()) / 2));
        moveTo(onPicture(to.x(), to.y()));
        xdo({"mouseup", "1"});
    }
    void select() {
        click(kSelect);
        drag({10, 10}, {20, 30});
    }
    void key(const QString& keys) { xdo({"key", keys}); }

    E2eSession session;
    XDriver x{session};
    QProcess* velamo = nullptr;
    QString id;
    QPoint origin;
    QImage original;
};

struct ScreenEdit {
    const char* name;
    std::function<void(UndoOnScreen&)> run;
};

// Its name in the test's log, instead of its bytes.
void PrintTo(const ScreenEdit& edit, std::ostream* out) {
    *out << edit.name;
}

// The table's edits drive the program through the fixture's helpers, as a user does.
class UndoEdits : public UndoOnScreen, public testing::WithParamInterface<ScreenEdit> {};

TEST_P(UndoEdits, UndoneAndRedoneToTheExactPixels) {
    GetParam().run(*this);
    moveAway();
    const std::optional<QImage> changed = changedFrom(original);
    ASSERT_TRUE(changed) << "the edit showed no change";
    const QImage after = *changed;

    key("ctrl+z");
    EXPECT_TRUE(showsAgain(original)) << "not undone";
    key("ctrl+y");
    EXPECT_TRUE(showsAgain(after)) << "not redone with Ctrl+Y";
    key("ctrl+z");
    EXPECT_TRUE(showsAgain(original));
    key("ctrl+shift+z");
    EXPECT_TRUE(showsAgain(after)) << "not redone with Ctrl+Shift+Z";
}

INSTANTIATE_TEST_SUITE_P(
    Edits, UndoEdits,
    testing::Values(ScreenEdit{"PenStroke",
                               [](UndoOnScreen& t) {
                                   t.click(kPen);
                                   t.drag({5, 8}, {40, 30});
                               }},
                    ScreenEdit{"Crop",
                               [](UndoOnScreen& t) {
                                   t.select();
                                   t.click(kCrop);
                               }},
                    ScreenEdit{"Invert",
                               [](UndoOnScreen& t) {
                                   const qint64 pid = t.velamo->processId();
                                   ASSERT_TRUE(t.x.openMenu(pid, t.id, kFormat));
                                   // "Renkleri Ters Çevir", the first entry
                                   ASSERT_TRUE(t.x.chooseInMenu(pid, {"Down", "Return"}));
                               }},
                    ScreenEdit{"Margins",
                               [](UndoOnScreen& t) {
                                   t.click(kMargins);
                                   ASSERT_TRUE(t.x.waitForFocus(QStringLiteral("^Boşluklar$")));
                                   // past the four boxes to "Tamam"
                                   t.x.keys({"Tab", "Tab", "Tab", "Tab", "space"});
                                   ASSERT_TRUE(t.x.waitUntilGone("^Boşluklar$"));
                               }},
                    ScreenEdit{"PixelateSelection",
                               [](UndoOnScreen& t) {
                                   t.select();
                                   t.key("ctrl+shift+p");
                                   t.key("Escape"); // the frame hidden, the picture alone shows
                               }},
                    ScreenEdit{"FillWholePicture", [](UndoOnScreen& t) { t.key("ctrl+shift+k"); }}),
    [](const testing::TestParamInfo<ScreenEdit>& info) { return std::string(info.param.name); });

TEST_F(UndoOnScreen, FillAndPixelateChangeExactlyTheSelection) {
    select();
    key("ctrl+shift+k"); // the pen's colour: black at start
    key("Escape");       // the frame hidden, the picture alone shows
    moveAway();
    QImage s;
    const auto blackInside = [&] {
        s = shown();
        return s.pixel(kSelected.topLeft()) == qRgb(0, 0, 0);
    };
    ASSERT_TRUE(E2eSession::waitUntil(blackInside));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(s.pixel(x, y), kSelected.contains(x, y) ? qRgb(0, 0, 0) : colourAt(x, y))
                << x << "," << y;

    key("ctrl+z");
    ASSERT_TRUE(showsAgain(original));
    select();
    key("ctrl+shift+p");
    key("Escape");
    moveAway();
    // Blocks of 16 from the selection's corner: rows 10..25 and 26..28, each the mean.
    const QRgb upper = qRgb(2 * 14, 53, 100);
    const QRgb lower = qRgb(2 * 14, 3 * 27, 100);
    ASSERT_TRUE(E2eSession::waitUntil([&] { return (s = shown()).pixel(10, 10) == upper; }))
        << std::hex << shown().pixel(10, 10);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(s.pixel(x, y), !kSelected.contains(x, y) ? colourAt(x, y)
                                     : y < 26                  ? upper
                                                               : lower)
                << x << "," << y;
}

TEST_F(UndoOnScreen, ARestoreFromTheHistoryWindowIsUndoneAndRedone) {
    click(kPen);
    drag({5, 8}, {40, 30}); // recorded as "Çizim", entry 0
    moveAway();
    const std::optional<QImage> first = changedFrom(original);
    ASSERT_TRUE(first);
    drag({60, 70}, {100, 20}); // entry 1
    moveAway();
    const std::optional<QImage> second = changedFrom(*first);
    ASSERT_TRUE(second);

    key("F5");
    QString history;
    ASSERT_TRUE(E2eSession::waitUntil([&] {
        return !(history = session.findWindow(QStringLiteral("^Geçmiş \\[F5\\]$"))).isEmpty();
    }));
    // Away from the picture, so that the screen shows it whole.
    xdo({"windowmove", "--sync", history, "900", "600"});
    xdo({"mousemove", "--window", history, "30", "6"});
    xdo({"click", "1"}); // entry 0: the first stroke alone
    moveAway();
    ASSERT_TRUE(showsAgain(*first)) << "not restored";
    xdo({"click", "1"}); // the keyboard back to the editor, off its picture

    key("ctrl+z");
    EXPECT_TRUE(showsAgain(*second)) << "the restore was not undone";
    key("ctrl+y");
    EXPECT_TRUE(showsAgain(*first)) << "the restore was not redone";
}

TEST(SaveFolderOnScreen, AnAutomaticSaveLandsInTheChosenFolderMadeWhenMissing) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    const QString folder = session.home() + "/Resimler/Velamo";
    session.writeSettings("[Velamo]\nautoSave=1\neFlNm=0\nautoSaveType=1\nautoSaveFolder=\"" +
                          folder.toUtf8() + "\"\n");
    QProcess& velamo = session.startVelamo({"-hd"});
    ASSERT_TRUE(session.waitUntilWatching(velamo));
    session.offerClipboard("image/png", coordinatePng());
    QStringList files;
    ASSERT_TRUE(E2eSession::waitUntil([&] {
        files = QDir(folder).entryList({"*.bmp"}, QDir::Files);
        return !files.isEmpty();
    }));
    ASSERT_EQ(files.size(), 1);
    const QImage saved(folder + "/" + files[0]);
    ASSERT_EQ(saved.size(), QSize(kWidth, kHeight));
    EXPECT_EQ(saved.pixel(119, 89), colourAt(119, 89));
    EXPECT_TRUE(session.desktopFiles().isEmpty());
}

} // namespace
} // namespace velamo::test
