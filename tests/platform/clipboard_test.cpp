#include "platform/clipboard.h"
#include "platform/platform_services.h"
#include "platform/qt/clipboard.h"
#include "raster/error.h"
#include "support/fake_clipboard.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using velamo::Clipboard;
using velamo::QtClipboard;
using velamo::test::FakeClipboard;

namespace {

// Puts mime data on the application's clipboard; the clipboard takes ownership.
void putOnClipboard(const std::vector<std::pair<QString, QByteArray>>& formats,
                    const QImage& image = {}) {
    auto* mime = new QMimeData;
    // Qt offers this image as application/x-qt-image, one of the names the format list is expected
    // to leave out. A null image adds no such entry.
    if (!image.isNull())
        mime->setImageData(image);
    for (const auto& [type, bytes] : formats)
        mime->setData(type, bytes);
    QGuiApplication::clipboard()->setMimeData(mime, QClipboard::Clipboard);
}

QImage asymmetricImage() {
    // 3x2: a different colour in every pixel, so a flip or a channel swap shows.
    QImage image(3, 2, QImage::Format_RGB32);
    const QRgb colours[2][3] = {{qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255)},
                                {qRgb(10, 20, 30), qRgb(200, 100, 50), qRgb(255, 255, 0)}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixel(x, y, colours[y][x]);
    return image;
}

class QtClipboardTest : public testing::Test {
  protected:
    // The clipboard belongs to the whole application, so content left here would still be offered
    // when the next test starts.
    void TearDown() override { QGuiApplication::clipboard()->clear(QClipboard::Clipboard); }
};
using QtClipboardOnX11 = QtClipboardTest;

} // namespace

TEST(ClipboardCounting, OnlyOutermostOpenAndCloseReachTheSystem) {
    FakeClipboard clipboard;
    clipboard.open();
    clipboard.open();
    clipboard.open();
    EXPECT_EQ(clipboard.systemOpens, 1);
    EXPECT_EQ(clipboard.openCount(), 3);

    // Two of the three closes only lower the count. The system is released by the one that brings
    // it to zero.
    clipboard.close();
    clipboard.close();
    EXPECT_EQ(clipboard.systemCloses, 0);
    clipboard.close();
    EXPECT_EQ(clipboard.systemCloses, 1);
    EXPECT_EQ(clipboard.openCount(), 0);
}

TEST(ClipboardCounting, CloseAtZeroDoesNothing) {
    FakeClipboard clipboard;
    clipboard.close();
    EXPECT_EQ(clipboard.systemCloses, 0);
    EXPECT_EQ(clipboard.openCount(), 0);

    // A stray close must not eat a later open's count either.
    clipboard.open();
    // If the stray close had taken the count to -1, this open would only bring it back to 0 and
    // the system would not be asked.
    EXPECT_EQ(clipboard.openCount(), 1);
    clipboard.close();
    EXPECT_EQ(clipboard.systemCloses, 1);
}

TEST(ClipboardCounting, RefusedOpenThrowsAndLeavesCountAtZero) {
    FakeClipboard clipboard;
    clipboard.refuseOpen = true;
    try {
        clipboard.open();
        FAIL() << "open of a held clipboard must throw";
    } catch (const velamo::Error& e) {
        EXPECT_EQ(e.message(), "Cannot open clipboard");
    }
    // The count may rise only after the system has agreed. Otherwise the close below would release
    // a clipboard that was never held.
    EXPECT_EQ(clipboard.openCount(), 0);
    clipboard.close();
    EXPECT_EQ(clipboard.systemCloses, 0);
}

TEST(ClipboardCounting, NestedOpenNeverAsksTheSystemAgain) {
    FakeClipboard clipboard;
    clipboard.open();
    clipboard.refuseOpen = true; // another program would now be refused, we hold it already
    EXPECT_NO_THROW(clipboard.open());
    EXPECT_EQ(clipboard.openCount(), 2);
    clipboard.close();
    clipboard.close();
    EXPECT_EQ(clipboard.systemCloses, 1);
}

// The match is exact, including case: TARGETS is dropped while targets stays, since a program may
// offer a type of that name.
TEST(ClipboardFormats, SystemTargetsAreSkippedAndOrderKept) {
    const QStringList offered{"TARGETS",   "image/png", "MULTIPLE",     "text/plain",
                              "TIMESTAMP", "image/bmp", "SAVE_TARGETS", "application/x-qt-image",
                              "targets"};
    EXPECT_EQ(Clipboard::withoutSystemTargets(offered),
              (QStringList{"image/png", "text/plain", "image/bmp", "targets"}));
}

// A change counts only if a usable format remains after the bookkeeping targets are removed, so a
// vanished owner and a lone TARGETS both stay silent.
TEST(ClipboardChange, ReportedOnlyWhenSomethingIsOffered) {
    FakeClipboard clipboard;
    QSignalSpy spy(&clipboard, &Clipboard::changed);
    clipboard.changeContent({{"image/png", "x"}});
    EXPECT_EQ(spy.count(), 1);
    clipboard.changeContent({}); // the owner went away
    EXPECT_EQ(spy.count(), 1);
    clipboard.changeContent({{"TARGETS", "x"}}); // nothing but bookkeeping
    EXPECT_EQ(spy.count(), 1);
}

TEST(ClipboardChange, ChangesDuringACaptureAreReadOnceAfterItsEnd) {
    FakeClipboard clipboard;
    clipboard.setFetchChooser([](const QStringList& formats) { return formats; });
    QList<velamo::ClipboardHolding> seen;
    QObject::connect(&clipboard, &Clipboard::changed,
                     [&](const velamo::ClipboardHolding& h) { seen.push_back(h); });
    clipboard.setCapturing(true);
    clipboard.changeContent({{"image/png", "a"}});
    clipboard.changeContent({{"image/bmp", "b"}});
    QCoreApplication::processEvents();
    EXPECT_TRUE(seen.isEmpty()) << "a capture runs";
    EXPECT_EQ(clipboard.systemOpens, 0) << "not read while a capture runs";

    clipboard.setCapturing(false);
    EXPECT_TRUE(seen.isEmpty()) << "the code that ended the capture finishes first";
    QCoreApplication::processEvents();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.front().formats, QStringList{"image/bmp"});
    EXPECT_EQ(seen.front().fetchedFormat, "image/bmp");
    EXPECT_EQ(seen.front().bytes, QByteArray("b"));
    EXPECT_EQ(clipboard.openCount(), 0);
}

TEST(ClipboardChange, HeldChangeToNothingIsNotReported) {
    FakeClipboard clipboard;
    QSignalSpy spy(&clipboard, &Clipboard::changed);
    clipboard.setCapturing(true);
    clipboard.changeContent({{"image/png", "a"}});
    clipboard.setContent({});
    clipboard.setCapturing(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(spy.count(), 0);
}

TEST(ClipboardChange, AnAskedReadIsHandedOverFromTheLoopEvenWhenEmpty) {
    FakeClipboard clipboard;
    QList<velamo::ClipboardHolding> seen;
    QObject::connect(&clipboard, &Clipboard::changed,
                     [&](const velamo::ClipboardHolding& h) { seen.push_back(h); });
    clipboard.readCurrent();
    EXPECT_TRUE(seen.isEmpty());
    QCoreApplication::processEvents();
    ASSERT_EQ(seen.size(), 1);
    EXPECT_TRUE(seen.front().asked);
    EXPECT_TRUE(seen.front().formats.isEmpty());

    clipboard.setContent({{"image/png", "p"}});
    clipboard.refuseOpen = true;
    clipboard.setFetchChooser([](const QStringList& formats) { return formats; });
    EXPECT_THROW(clipboard.readCurrent(), velamo::ClipboardOpenError);
}

TEST_F(QtClipboardTest, FormatsFollowTheOfferWithoutSystemTargets) {
    putOnClipboard(
        {{"image/bmp", "b"}, {"TARGETS", "t"}, {"image/png", "p"}, {"text/plain", "hello"}},
        asymmetricImage());
    QtClipboard clipboard;
    // The order is that of the offer, with BMP before PNG, and is not sorted by name or
    // preference.
    EXPECT_EQ(clipboard.formats(), (QStringList{"image/bmp", "image/png", "text/plain"}));
    EXPECT_TRUE(clipboard.hasFormat("image/png"));
    // The hidden image type is refused here as well, so hasFormat agrees with the list from
    // formats.
    EXPECT_FALSE(clipboard.hasFormat("application/x-qt-image"));
    EXPECT_FALSE(clipboard.hasFormat("image/jpeg"));
    EXPECT_EQ(clipboard.data("image/png"), QByteArray("p"));
    EXPECT_EQ(clipboard.data("text/plain"), QByteArray("hello"));
    EXPECT_TRUE(clipboard.data("image/jpeg").isEmpty());
}

// A type may be offered with no bytes of its own while an image is present. The image is then
// encoded in the type that was asked for.
TEST_F(QtClipboardTest, EmptyImageBytesFallBackToClipboardImageInTheSameType) {
    const QImage source = asymmetricImage();
    putOnClipboard({{"image/png", {}}, {"image/bmp", {}}}, source);
    QtClipboard clipboard;
    for (const char* type : {"image/png", "image/bmp"}) {
        SCOPED_TRACE(type);
        const QByteArray bytes = clipboard.data(type);
        // Removes the six characters of "image/", leaving "png" or "bmp" as the name for the
        // decoder.
        const QByteArray format = QString(type).mid(6).toLatin1();
        // Decoded under the type's own name: the bytes must really be of that type.
        const QImage decoded = QImage::fromData(bytes, format.constData());
        ASSERT_FALSE(decoded.isNull());
        ASSERT_EQ(decoded.size(), source.size());
        // The mask drops the alpha byte, which may differ between the decoded image and the RGB32
        // source, and compares red, green and blue only.
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                EXPECT_EQ(decoded.pixel(x, y) & 0xFFFFFF, source.pixel(x, y) & 0xFFFFFF)
                    << x << "," << y;
    }
}

TEST_F(QtClipboardTest, EmptyBytesStayEmptyWhereNoImageCanBeMade) {
    putOnClipboard({{"image/gif", {}}, {"text/plain", {}}}, asymmetricImage());
    QtClipboard clipboard;
    EXPECT_TRUE(clipboard.data("image/gif").isEmpty()) << "Qt writes no GIF";
    EXPECT_TRUE(clipboard.data("text/plain").isEmpty());

    // The same clipboard object answers for the new content, so data must read what is offered now
    // and not what was there when it was created.
    putOnClipboard({{"image/png", {}}}); // an image type with no image behind it
    EXPECT_TRUE(clipboard.data("image/png").isEmpty());
}

TEST_F(QtClipboardTest, OpensWithoutFailing) {
    QtClipboard clipboard;
    EXPECT_NO_THROW(clipboard.open());
    EXPECT_EQ(clipboard.openCount(), 1);
    clipboard.close();
    EXPECT_EQ(clipboard.openCount(), 0);
}

// Nothing is open here, so each report arrives at once and no events need to be processed.
// Clearing the clipboard and offering an empty set both count as changes to nothing.
TEST_F(QtClipboardTest, ChangeSignalSkipsChangesToNothing) {
    QtClipboard clipboard;
    QSignalSpy spy(&clipboard, &Clipboard::changed);
    putOnClipboard({{"image/png", "p"}});
    EXPECT_EQ(spy.count(), 1);
    QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    EXPECT_EQ(spy.count(), 1);
    putOnClipboard({});
    EXPECT_EQ(spy.count(), 1);
    QGuiApplication::clipboard()->setText("words", QClipboard::Clipboard);
    EXPECT_EQ(spy.count(), 2);
}

// Runs on an X server of its own (see tests/CMakeLists.txt): the offscreen platform has no
// PRIMARY selection.
TEST_F(QtClipboardOnX11, PrimarySelectionNeverCounts) {
    QClipboard* system = QGuiApplication::clipboard();
    ASSERT_TRUE(system->supportsSelection());
    QtClipboard clipboard;
    QSignalSpy spy(&clipboard, &Clipboard::changed);
    system->setText("copied", QClipboard::Clipboard);
    QTRY_COMPARE(spy.count(), 1);
    // Selected while the clipboard offers something, so that a change would be reported.
    system->setText("selected", QClipboard::Selection);
    QTest::qWait(100);
    EXPECT_EQ(spy.count(), 1);
}

TEST(PlatformServices, ClipboardFactoryOverrideAndDefault) {
    // With no factory set, the Qt backend is the default.
    auto fallback = velamo::makeClipboard();
    EXPECT_NE(dynamic_cast<QtClipboard*>(fallback.get()), nullptr);

    velamo::setClipboardFactory([] { return std::make_unique<FakeClipboard>(); });
    auto replaced = velamo::makeClipboard();
    EXPECT_NE(dynamic_cast<FakeClipboard*>(replaced.get()), nullptr);

    // An empty function brings the default back. The factory is shared by the whole process, so
    // leaving the fake in place would hand it to later callers of makeClipboard.
    velamo::setClipboardFactory({});
    auto restored = velamo::makeClipboard();
    EXPECT_NE(dynamic_cast<QtClipboard*>(restored.get()), nullptr);
}
