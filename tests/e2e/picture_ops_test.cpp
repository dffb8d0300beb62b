// The picture commands on the running program, driven by clicks and keys: grey from the
// format menu, a resize keeping the ratio, and the default margins, each read back from the
// file Save As writes; and Save As of a PNG.
#include "support/e2e_session.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPoint>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

namespace velamo::test {
namespace {

const QString kWindowName = QStringLiteral("^Velamo v");

class PictureOps : public testing::Test {
  protected:
    // The program shown, auto-save off, holding a 64 x 48 picture from the clipboard.
    void SetUp() override {
        ASSERT_TRUE(session.ok());
        session.writeSettings(false, 1);
        QProcess& velamo = session.startVelamo();
        ASSERT_TRUE(E2eSession::waitUntil(
            [&] { return !(window = session.findWindow(kWindowName)).isEmpty(); }));
        ASSERT_TRUE(session.waitUntilWatching(velamo));
        session.offerClipboard("image/png", encoded(quadrants(64, 48)));
        ASSERT_TRUE(E2eSession::waitUntil([&] { return captionShows(64, 48); }))
            << qPrintable(session.windowName(window));
    }

    bool captionShows(int width, int height) {
        return session.windowName(window).endsWith(
            QStringLiteral("[ %1 x %2 pix ]").arg(width).arg(height));
    }
    // A click on a point of the main window's client area.
    void clickAt(QPoint point) {
        session.run("xdotool", {"mousemove", "--window", window, QString::number(point.x()),
                                QString::number(point.y()), "click", "1"});
    }
    // Keys to the focused window, as xdotool names them.
    void keys(const QStringList& names) {
        for (const QString& name : names) {
            session.run("xdotool", {"key", name});
            QThread::msleep(60);
        }
    }
    void typeText(const QString& text) {
        session.run("xdotool", {"type", "--delay", "30", text});
        QThread::msleep(100);
    }
    // Waits for a dialog window with this title to be shown and to have the keyboard.
    bool waitForDialog(const QString& title) {
        const QRegularExpression name(title);
        return E2eSession::waitUntil([&] {
            const QString focused = QString::fromUtf8(
                session.run("xdotool", {"getwindowfocus", "getwindowname"}).out.trimmed());
            return name.match(focused).hasMatch();
        });
    }
    // Saves the picture through Save As (as a BMP file unless named otherwise) and reads it
    // back.
    QImage savedPicture(const QString& name = QStringLiteral("out.bmp")) {
        const QString path = session.home() + "/" + name;
        QFile::remove(path);
        clickAt(QPoint(3 + 12, 37 + 12)); // Button3, "Farklı Kaydet"
        if (!waitForDialog(QStringLiteral("^(Save As|Farklı Kaydet)$"))) {
            ADD_FAILURE() << "no Save As dialog";
            return {};
        }
        typeText(path);
        keys({"Return"});
        // Written under a temporary name and renamed: once there, it is whole.
        E2eSession::waitUntil([&] { return QFile::exists(path); });
        return QImage(path);
    }

    E2eSession session;
    QString window;
};

TEST_F(PictureOps, GreyFromTheFormatMenu) {
    clickAt(QPoint(3 + 12, 344 + 12)); // BitBtn2, "format"
    QThread::msleep(500);
    keys({"Down", "Down", "Return"}); // "Griy", below "Renkleri Ters Çevir"
    QThread::msleep(300);
    const QImage saved = savedPicture();
    ASSERT_EQ(saved.size(), QSize(64, 48));
    // Each quadrant is the plain mean of its channels.
    EXPECT_EQ(saved.pixel(0, 0), qRgb(93, 93, 93));
    EXPECT_EQ(saved.pixel(63, 0), qRgb(86, 86, 86));
    EXPECT_EQ(saved.pixel(0, 47), qRgb(103, 103, 103));
    EXPECT_EQ(saved.pixel(63, 47), qRgb(183, 183, 183));
}

TEST_F(PictureOps, SaveAsPngKeepsEveryPixel) {
    const QImage saved = savedPicture(QStringLiteral("out.png"));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32),
              quadrants(64, 48).convertToFormat(QImage::Format_RGB32));
}

TEST_F(PictureOps, ResizeKeepingTheRatio) {
    clickAt(QPoint(29 + 12, 71 + 12)); // Button4, "Boyutlandır"
    ASSERT_TRUE(waitForDialog(QStringLiteral("^Boyutlandır$")));
    typeText(QStringLiteral("32")); // the width, selected when the dialog opens
    keys({"Tab", "Tab", "space"});  // to the height, then "Tamam"
    ASSERT_TRUE(
        E2eSession::waitUntil([&] { return session.findWindow("^Boyutlandır$").isEmpty(); }));
    const QImage saved = savedPicture();
    ASSERT_EQ(saved.size(), QSize(32, 24));
    EXPECT_EQ(saved.pixel(0, 0), qRgb(230, 30, 20));
    EXPECT_EQ(saved.pixel(31, 0), qRgb(20, 200, 40));
    EXPECT_EQ(saved.pixel(0, 23), qRgb(30, 60, 220));
    EXPECT_EQ(saved.pixel(31, 23), qRgb(250, 240, 60));
}

TEST_F(PictureOps, DefaultMargins) {
    clickAt(QPoint(29 + 12, 37 + 12)); // SpeedButton2, "Marj ayarları"
    ASSERT_TRUE(waitForDialog(QStringLiteral("^Boşluklar$")));
    keys({"Tab", "Tab", "Tab", "Tab", "space"}); // past the four boxes to "Tamam"
    ASSERT_TRUE(E2eSession::waitUntil([&] { return session.findWindow("^Boşluklar$").isEmpty(); }));
    const QImage saved = savedPicture();
    ASSERT_EQ(saved.size(), QSize(84, 68));
    EXPECT_EQ(saved.pixel(9, 9), qRgb(255, 255, 255));
    EXPECT_EQ(saved.pixel(10, 10), qRgb(230, 30, 20));
    EXPECT_EQ(saved.pixel(73, 57), qRgb(250, 240, 60));
    EXPECT_EQ(saved.pixel(74, 58), qRgb(255, 255, 255));
    EXPECT_EQ(saved.pixel(83, 67), qRgb(255, 255, 255));
}

} // namespace
} // namespace velamo::test
