// The picture commands on the running program, driven by clicks and keys: grey from the
// format menu, a resize keeping the ratio, and the default margins, each read back from the
// file Save As writes; and Save As of a PNG.
#include "support/e2e_session.h"
#include "support/x_driver.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPoint>
#include <gtest/gtest.h>

namespace velamo::test {
namespace {

const QString kWindowName = QStringLiteral("^Velamo v");

class PictureOps : public testing::Test {
  protected:
    // The program shown, auto-save off, holding a 64 x 48 picture from the clipboard.
    void SetUp() override {
        ASSERT_TRUE(velamo = session.startWatching({.autoSave = false, .args = {}}));
        window = x.waitForWindow(kWindowName);
        ASSERT_FALSE(window.isEmpty());
        session.offerClipboard("image/png", encoded(quadrants(64, 48)));
        ASSERT_TRUE(x.waitForTitleEnding(window, "[ 64 x 48 pix ]")) << qPrintable(x.title(window));
    }

    // Saves the picture through Save As (as a BMP file unless named otherwise) and reads it
    // back.
    QImage savedPicture(const QString& name = QStringLiteral("out.bmp")) {
        const QString path = session.home() + "/" + name;
        QFile::remove(path);
        x.click(window, QPoint(3 + 12, 37 + 12)); // Button3, "Farklı Kaydet"
        if (!x.waitForFocus(QStringLiteral("^(Save As|Farklı Kaydet)$"))) {
            ADD_FAILURE() << "no Save As dialog";
            return {};
        }
        x.type(path);
        x.keys({"Return"});
        // Written under a temporary name and renamed: once there, it is whole.
        E2eSession::waitUntil([&] { return QFile::exists(path); });
        return QImage(path);
    }

    E2eSession session;
    XDriver x{session};
    QProcess* velamo = nullptr;
    QString window;
};

TEST_F(PictureOps, GreyFromTheFormatMenu) {
    ASSERT_TRUE(x.openMenu(velamo->processId(), window, QPoint(3 + 12, 344 + 12))); // BitBtn2
    // "Griy", below "Renkleri Ters Çevir"
    ASSERT_TRUE(x.chooseInMenu(velamo->processId(), {"Down", "Down", "Return"}));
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
    x.click(window, QPoint(29 + 12, 71 + 12)); // Button4, "Boyutlandır"
    ASSERT_TRUE(x.waitForFocus(QStringLiteral("^Boyutlandır$")));
    x.type(QStringLiteral("32"));    // the width, selected when the dialog opens
    x.keys({"Tab", "Tab", "space"}); // to the height, then "Tamam"
    ASSERT_TRUE(x.waitUntilGone("^Boyutlandır$"));
    const QImage saved = savedPicture();
    ASSERT_EQ(saved.size(), QSize(32, 24));
    EXPECT_EQ(saved.pixel(0, 0), qRgb(230, 30, 20));
    EXPECT_EQ(saved.pixel(31, 0), qRgb(20, 200, 40));
    EXPECT_EQ(saved.pixel(0, 23), qRgb(30, 60, 220));
    EXPECT_EQ(saved.pixel(31, 23), qRgb(250, 240, 60));
}

TEST_F(PictureOps, DefaultMargins) {
    x.click(window, QPoint(29 + 12, 37 + 12)); // SpeedButton2, "Marj ayarları"
    ASSERT_TRUE(x.waitForFocus(QStringLiteral("^Boşluklar$")));
    x.keys({"Tab", "Tab", "Tab", "Tab", "space"}); // past the four boxes to "Tamam"
    ASSERT_TRUE(x.waitUntilGone("^Boşluklar$"));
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
