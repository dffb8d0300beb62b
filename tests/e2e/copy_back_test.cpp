// Ctrl+C in the editor, or its copy button, puts the picture back on the clipboard, served
// by Velamo itself: pasted exactly with xclip, the whole picture or the selection, never
// caught as a new copy of its own, and kept by xfce4-clipman once Velamo has ended. With the
// clipboard kept in step, every edit goes there too, but never a capture's picture. With
// that manager running, a text left selected in a field does not hold the end back.
#include "support/e2e_session.h"
#include "support/toolkit_owner.h"

#include <QElapsedTimer>
#include <QImage>
#include <QThread>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>

namespace velamo::test {
namespace {

using namespace std::chrono_literals;

const QString kWindowName = QStringLiteral("^Velamo v");
const QString& kGtk3 = kGtk3Owner;
constexpr int kWidth = 120;
constexpr int kHeight = 90;

// Every pixel tells its place.
QRgb colourAt(int x, int y) {
    return qRgb(2 * x, 3 * y, 100 + (x + y) % 50);
}
QImage coordinatePicture() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            image.setPixel(x, y, colourAt(x, y));
    return image;
}

// The middles of the selection tool, the crop button and the copy button.
const QPoint kSelect(31, 263);
const QPoint kCrop(31, 292);
const QPoint kCopy(31, 324);

// Velamo shown, saving every capture as BMP, holding the coordinate picture.
class CopyBack : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(session.ok());
        if (keepClipboard) {
            session.writeSettings(
                "[Velamo]\nautoSave=1\neFlNm=0\nautoSaveType=1\nkeepClipboard=1\n");
            velamo = &session.startVelamo();
            ASSERT_TRUE(session.waitUntilWatching(*velamo));
        } else {
            ASSERT_TRUE(velamo = session.startWatching({.args = {}}));
        }
        ASSERT_TRUE(E2eSession::waitUntil(
            [&] { return !(id = session.findWindow(kWindowName)).isEmpty(); }));
        session.offerClipboard("image/png", encoded(coordinatePicture()));
        ASSERT_TRUE(E2eSession::waitUntil([&] { return session.desktopFiles().size() == 1; }));
        ASSERT_TRUE(E2eSession::waitUntil(
            [&] { return session.windowName(id).endsWith(QStringLiteral("[ 120 x 90 pix ]")); }));
    }

    // The X server hands the program each step in order: only the end result is waited for.
    void xdo(const QStringList& args) { session.run("xdotool", args); }
    // xfce4-clipman (with trayer for its icon), once it has taken CLIPBOARD_MANAGER.
    void startClipboardManager() {
        session.start("dbus-run-session", {"--", "sh", "-c", "trayer & exec xfce4-clipman"});
        ASSERT_TRUE(E2eSession::waitUntil(
            [&] {
                return session.run(kPython, {kGtk3, "--has-manager"}).out.trimmed() == "yes";
            },
            20s))
            << "xfce4-clipman did not take CLIPBOARD_MANAGER";
    }
    void clickExitButton() {
        xdo({"mousemove", "--window", id, "41", "20"});
        xdo({"click", "1"});
    }
    void clickInWindow(QPoint at) {
        xdo({"mousemove", "--window", id, QString::number(at.x()), QString::number(at.y())});
        xdo({"click", "1"});
    }
    // A frame dragged with the selection tool from 10,10 to 50,40 of the picture.
    void selectFrom10To50() {
        std::optional<QPoint> origin;
        ASSERT_TRUE(E2eSession::waitUntil([&] { return (origin = findPicture()).has_value(); }));
        clickInWindow(kSelect);
        const auto moveTo = [&](int x, int y) {
            xdo({"mousemove", QString::number(origin->x() + x), QString::number(origin->y() + y)});
        };
        moveTo(10, 10);
        xdo({"mousedown", "1"});
        moveTo(30, 20);
        moveTo(50, 40);
        xdo({"mouseup", "1"});
    }
    // The clipboard's PNG and BMP are both what the frame selected from 10,10 to 50,40 holds.
    void expectTheSelectionPasted() {
        const QImage pasted = decoded(paste("image/png"));
        // What the crop would keep of the same frame.
        ASSERT_FALSE(pasted.isNull());
        EXPECT_EQ(pasted, coordinatePicture().copy(10, 10, pasted.width(), pasted.height()));
        EXPECT_EQ(decoded(paste("image/bmp")), pasted);
        EXPECT_GE(pasted.width(), 39);
        EXPECT_LE(pasted.width(), 41);
        EXPECT_GE(pasted.height(), 29);
        EXPECT_LE(pasted.height(), 31);
    }
    void copyWithCtrlC() {
        xdo({"mousemove", "--window", id, "300", "200"});
        xdo({"windowfocus", "--sync", id});
        xdo({"key", "ctrl+c"});
    }
    QByteArray paste(const char* type) {
        return session.run("xclip", {"-o", "-selection", "clipboard", "-t", type}).out;
    }
    // Waits until the clipboard is Velamo's, offering both picture types.
    bool velamoOwnsTheClipboard() {
        return E2eSession::waitUntil([&] {
            const QByteArray targets = paste("TARGETS");
            return targets.contains("image/png") && targets.contains("image/bmp") &&
                   targets.contains("TIMESTAMP") && !targets.contains("probe");
        });
    }
    static QImage decoded(const QByteArray& bytes) {
        return QImage::fromData(bytes).convertToFormat(QImage::Format_RGB32);
    }
    // The picture's top-left corner on the screen.
    std::optional<QPoint> findPicture() {
        return test::findPicture(
            decoded(session.run("import", {"-window", "root", "png:-"}, 20000).out), colourAt);
    }

    bool keepClipboard = false;
    E2eSession session;
    QProcess* velamo = nullptr;
    QString id;
};

// The same, with the clipboard kept holding the edited picture.
class KeptInStep : public CopyBack {
  protected:
    KeptInStep() { keepClipboard = true; }
};

TEST_F(CopyBack, WholePicture_PastesExactlyAndIsNoNewCopy) {
    copyWithCtrlC();
    ASSERT_TRUE(velamoOwnsTheClipboard());
    const QByteArray png = paste("image/png");
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    EXPECT_EQ(decoded(png), coordinatePicture());
    EXPECT_EQ(decoded(paste("image/bmp")), coordinatePicture());

    // Nothing happens for our own copy: a fixed wait, as nothing is to be waited for.
    QThread::msleep(1500);
    EXPECT_EQ(session.desktopFiles().size(), 1);
    EXPECT_TRUE(session.windowName(id).endsWith(QStringLiteral("[ 120 x 90 pix ]")));

    // The same picture copied again by another program is a copy of the user's.
    session.offerClipboard("image/png", png);
    ASSERT_TRUE(E2eSession::waitUntil([&] { return session.desktopFiles().size() == 2; }));
}

TEST_F(CopyBack, Selection_PastesOnlyTheSelection) {
    selectFrom10To50();
    copyWithCtrlC();
    ASSERT_TRUE(velamoOwnsTheClipboard());
    expectTheSelectionPasted();
    EXPECT_EQ(session.desktopFiles().size(), 1);
}

TEST_F(CopyBack, CopyButton_CopiesAsCtrlCDoes) {
    clickInWindow(kCopy);
    ASSERT_TRUE(velamoOwnsTheClipboard());
    EXPECT_EQ(decoded(paste("image/png")), coordinatePicture());
    selectFrom10To50();
    clickInWindow(kCopy);
    // Replaced by the selection: the BMP of the whole picture is gone.
    ASSERT_TRUE(E2eSession::waitUntil(
        [&] { return decoded(paste("image/bmp")).size() != coordinatePicture().size(); }));
    expectTheSelectionPasted();
    // Nothing happens for our own copies: a fixed wait, as nothing is to be waited for.
    QThread::msleep(1500);
    EXPECT_EQ(session.desktopFiles().size(), 1);
}

TEST_F(KeptInStep, ACropPutsExactlyTheCroppedPictureThereButTheCaptureStaysItsOwners) {
    // The capture is someone else's copy: its owner keeps the clipboard (xclip offers one
    // type, Velamo two). A fixed wait, as nothing is to be waited for.
    QThread::msleep(1500);
    EXPECT_FALSE(paste("TARGETS").contains("image/bmp"));

    selectFrom10To50();
    clickInWindow(kCrop);
    ASSERT_TRUE(velamoOwnsTheClipboard());
    expectTheSelectionPasted();
    // Nothing happens for our own copy: a fixed wait, as nothing is to be waited for.
    QThread::msleep(1500);
    EXPECT_EQ(session.desktopFiles().size(), 1);
}

TEST_F(CopyBack, LargePicture_ComesInIncrPieces) {
    // Noise: a PNG of several megabytes, more than one property can hold.
    const QImage big = noise(1400, 900, 7).convertToFormat(QImage::Format_RGB32);
    session.offerClipboard("image/png", encoded(big));
    ASSERT_TRUE(E2eSession::waitUntil([&] { return session.desktopFiles().size() == 2; }, 30s));
    ASSERT_TRUE(E2eSession::waitUntil(
        [&] { return session.windowName(id).endsWith(QStringLiteral("[ 1400 x 900 pix ]")); }));
    copyWithCtrlC();
    ASSERT_TRUE(velamoOwnsTheClipboard());
    const QByteArray png = paste("image/png");
    EXPECT_GT(png.size(), 2 << 20);
    EXPECT_EQ(decoded(png), big);
    EXPECT_EQ(decoded(paste("image/bmp")), big);
}

TEST_F(CopyBack, OutlivesVelamoWithAClipboardManager) {
    ASSERT_NO_FATAL_FAILURE(startClipboardManager());
    copyWithCtrlC();
    ASSERT_TRUE(velamoOwnsTheClipboard());

    clickExitButton();
    ASSERT_TRUE(velamo->waitForFinished(15000));
    QImage kept;
    const bool keptOurs = E2eSession::waitUntil(
        [&] { return (kept = decoded(paste("image/png"))) == coordinatePicture(); }, 20s);
    if (keptOurs) {
        std::printf("[ clipman ] kept Velamo's copy once Velamo had ended\n");
        return;
    }
    // Told apart only now, with Velamo gone: a manager that keeps no program's picture
    // (xfce4-clipman 1.6.6 keeps only text) cannot keep Velamo's either.
    const bool keepsPictures = managerKeepsPictures(session, kGtk3);
    std::printf("[ clipman ] keeps %s picture whose program quit: Velamo's copy %s\n",
                keepsPictures ? "a" : "no", keepsPictures ? "should have been kept" : "is not");
    EXPECT_FALSE(keepsPictures) << "the clipboard holds no copy of the picture";
}

TEST_F(CopyBack, ATextLeftSelectedInAFieldDoesNotHoldTheEndBack) {
    ASSERT_NO_FATAL_FAILURE(startClipboardManager());
    // A name typed in the Save dialog and selected: Velamo owns PRIMARY.
    xdo({"mousemove", "--window", id, "15", "49"}); // "Farklı Kaydet"
    xdo({"click", "1"});
    ASSERT_TRUE(E2eSession::waitUntil([&] {
        return session.run("xdotool", {"getwindowfocus", "getwindowname"}).out.trimmed() ==
               "Farklı Kaydet";
    }));
    xdo({"type", "secim"});
    xdo({"key", "shift+Home"});
    ASSERT_TRUE(E2eSession::waitUntil([&] {
        return session.run("xclip", {"-o", "-selection", "primary"}).out == "secim";
    }));
    xdo({"key", "Escape"});
    ASSERT_TRUE(E2eSession::waitUntil(
        [&] { return session.findWindow("^(Save As|Farklı Kaydet)$").isEmpty(); }));

    QElapsedTimer sinceClick;
    sinceClick.start();
    clickExitButton();
    ASSERT_TRUE(velamo->waitForFinished(15000));
    // The toolkit's own end waited 5 s for the manager to keep the selection, an answer
    // that never came; without that wait the end takes a fraction of a second, so the
    // bound is far above it and far below the wait.
    EXPECT_LT(sinceClick.elapsed(), 2500);
}

} // namespace
} // namespace velamo::test
