/*
 * Drives the history window with real clicks and keys and checks which entries it keeps and when
 * it puts one back into the host's picture. The fixture fills the window with three pictures; a
 * fake host writes down each call it gets, so a test can check the order of a restore or that none
 * took place. Tests that need row positions or input show the window first, and those that expect
 * a message box create a BoxCatcher before the call that opens it.
 */
#include "history/frm_BitmapChache.h"
#include "history_fixtures.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <vector>

namespace velamo {
namespace {

using namespace velamo::test;

// The size setters only note the call and leave the picture as it is. A picture found at the
// entry's size was therefore resized through the reference from pictureBitmap().
struct FakeHost : HistoryHost {
    Bitmap& pictureBitmap() override {
        calls.push_back("picture");
        return picture;
    }
    void setImageHeight(int height) override {
        calls.push_back("height " + std::to_string(height));
    }
    void setImageWidth(int width) override { calls.push_back("width " + std::to_string(width)); }

    Bitmap picture;
    std::vector<std::string> calls;
};

// Three entries told apart by size and by the colour at 0,0.
class HistoryWindowTest : public ::testing::Test {
  protected:
    HistoryWindowTest() : window(host) {
        for (int i = 0; i < 3; ++i) {
            // Entry i is 8 + i by 5 + i pixels, so entry 1 is 9 x 6. The pattern makes the pixel
            // at 0,0 red in each, which is why it is overwritten with the entry's own colour.
            Bitmap b = patternPicture(8 + i, 5 + i, std::uint32_t(i + 1));
            b.setPixel(0, 0, kEntryColours[i]);
            entries.push_back(b);
            window.addHistory(QStringLiteral("e%1").arg(i), b);
        }
        // At 30 x 20 it matches none of the entries, so a restore that did not happen cannot look
        // like one that did.
        host.picture = patternPicture(30, 20);
    }
    ~HistoryWindowTest() override { window.hide(); }

    void showAndWait() {
        window.show();
        // A failed assertion leaves only this helper; the calling test runs on.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void clickRow(int row) {
        const QRect rect = window.lstx->visualItemRect(window.lstx->item(row));
        QTest::mouseClick(window.lstx->viewport(), Qt::LeftButton, {}, rect.center());
    }

    static constexpr Colour kEntryColours[3] = {rgb(1, 2, 3), rgb(4, 5, 6), rgb(7, 8, 9)};
    // Declared before the window, which is built on it, so the host is also destroyed after the
    // window.
    FakeHost host;
    TBitmapChache_ window;
    std::vector<Bitmap> entries;
};

TEST(HistoryWindow, Layout) {
    FakeHost host;
    TBitmapChache_ window(host);
    EXPECT_EQ(window.windowTitle(), "Geçmiş [F5]");
    EXPECT_EQ(window.pos(), QPoint(233, 119));
    EXPECT_EQ(window.size(), QSize(278, 289));
    EXPECT_EQ(window.maximumWidth(), 278);
    EXPECT_GT(window.maximumHeight(), 289); // sizeable
    EXPECT_FALSE(window.isModal());
    EXPECT_TRUE(window.isWindow());
    EXPECT_FALSE(window.isVisible()); // created hidden
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The panel takes the bottom 32 pixels and the list the 257 above it, so the two meet without
    // overlapping.
    EXPECT_EQ(window.Panel1->geometry(), QRect(0, 289 - 32, 278, 32));
    EXPECT_EQ(window.Panel1->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(window.lstx->geometry(), QRect(0, 0, 278, 289 - 32));
    EXPECT_EQ(window.Button2->geometry(), QRect(3, 4, 86, 25));
    EXPECT_EQ(window.Button2->text(), "Geçmişi Temizle");
    // The maximum width of 278 holds against the 400 asked for, while the height may grow.
    window.resize(400, 300);
    EXPECT_LE(window.width(), 278);
    window.hide();
}

TEST_F(HistoryWindowTest, AddHistory_AppendsInOrderAndChangesNoSelection) {
    ASSERT_EQ(window.lstx->count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(window.lstx->item(i)->text(), QStringLiteral("e%1").arg(i));
    // -1 is the list's row for no current item: adding entries must not select one.
    EXPECT_EQ(window.lstx->currentRow(), -1);
    EXPECT_FALSE(window.isVisible());
    window.addHistory("Çizim", Bitmap()); // empty: nothing
    EXPECT_EQ(window.lstx->count(), 3);
    // List rows and stored entries are counted separately, so a row without an entry would show.
    EXPECT_EQ(window.store().count(), 3);
    window.addHistory("Çizim", entries[0]); // labels need not be unique
    EXPECT_EQ(window.lstx->item(3)->text(), "Çizim");
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(HistoryWindowTest, ItemHeight_Is13) {
    showAndWait();
    EXPECT_EQ(window.lstx->visualItemRect(window.lstx->item(1)).height(), 13);
}

TEST_F(HistoryWindowTest, CutBackAndClearButton_KeepOnlyTheFirstEntry) {
    window.Button2->click();
    ASSERT_EQ(window.lstx->count(), 1);
    EXPECT_EQ(window.lstx->item(0)->text(), "e0");
    EXPECT_EQ(window.store().count(), 1);
    window.cutBack(); // one entry: nothing
    EXPECT_EQ(window.lstx->count(), 1);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(HistoryWindowTest, Click_RestoresTheEntrySizingTheImageFirst) {
    showAndWait();
    clickRow(1);
    // Comparing the whole list also catches a second restore: one click must give exactly these
    // three calls, with height before width and the picture last.
    const std::vector<std::string> order = {"height 6", "width 9", "picture"};
    EXPECT_EQ(host.calls, order);
    EXPECT_TRUE(sameBitmap(host.picture, entries[1]));
    EXPECT_EQ(window.lstx->currentRow(), 1);
    EXPECT_EQ(window.lstx->count(), 3);
}

TEST_F(HistoryWindowTest, ClickOnTheSelectedEntry_RestoresItAgain) {
    showAndWait();
    clickRow(2);
    host.picture.setPixel(0, 0, kGreen); // an edit after the restore
    // The current row stays 2, so a restore tied only to a change of row would leave the green
    // pixel in place.
    clickRow(2);
    EXPECT_TRUE(sameBitmap(host.picture, entries[2]));
}

TEST_F(HistoryWindowTest, ArrowKeys_RestoreEachEntryReached) {
    showAndWait();
    window.lstx->setFocus();
    // No row is current at the start, so the first Down reaches row 0 and the next two reach rows
    // 1 and 2.
    for (int expected : {0, 1, 2}) {
        QTest::keyClick(window.lstx, Qt::Key_Down);
        ASSERT_EQ(window.lstx->currentRow(), expected);
        EXPECT_EQ(host.picture.pixel(0, 0), kEntryColours[expected]);
        EXPECT_TRUE(sameBitmap(host.picture, entries[std::size_t(expected)]));
    }
    QTest::keyClick(window.lstx, Qt::Key_Up);
    EXPECT_TRUE(sameBitmap(host.picture, entries[1]));
}

TEST_F(HistoryWindowTest, KeyThatMovesNothing_RestoresNothing) {
    showAndWait();
    clickRow(2);
    host.picture.setPixel(0, 0, kGreen);
    QTest::keyClick(window.lstx, Qt::Key_Down); // already the last
    // A restore would have put rgb(7, 8, 9) back here.
    EXPECT_EQ(host.picture.pixel(0, 0), kGreen);
}

TEST_F(HistoryWindowTest, RestoreIntoLoweredDepth_GivesTheEntryInThatDepth) {
    host.picture.setPixelFormat(PixelFormat::Bits4);
    showAndWait();
    clickRow(0);
    // Converts a copy directly, so the restore is compared with a plain change of format and the
    // stored entry stays as it was.
    Bitmap expected = entries[0];
    expected.setPixelFormat(PixelFormat::Bits4);
    EXPECT_EQ(host.picture.pixelFormat(), PixelFormat::Bits4);
    EXPECT_TRUE(sameBitmap(host.picture, expected));
}

TEST_F(HistoryWindowTest, ChangesNotMadeByTheUser_RestoreNothing) {
    showAndWait();
    clickRow(2);
    // Drops the calls made by the click itself; whatever is noted after this comes from the steps
    // below.
    host.calls.clear();
    window.cutBack(); // removes the selected entry
    // Removing the selected row and setting the current one can both emit the list's change
    // signals, so a restore tied to those alone would reach the host.
    window.lstx->setCurrentRow(0);
    window.hide();
    window.showInFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.lstx->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(HistoryWindowTest, RightClick_NeitherSelectsNorRestores) {
    showAndWait();
    const QRect rect = window.lstx->visualItemRect(window.lstx->item(1));
    QTest::mouseClick(window.lstx->viewport(), Qt::RightButton, {}, rect.center());
    EXPECT_EQ(window.lstx->currentRow(), -1);
    EXPECT_TRUE(host.calls.empty());
}

TEST_F(HistoryWindowTest, LstxClick_WithNoSelectionDoesNothing) {
    // Called directly with no current row: it has to return before it asks the host for anything.
    window.lstxClick();
    EXPECT_TRUE(host.calls.empty());
}

// Closes the first message box that opens and keeps what it showed.
struct BoxCatcher {
    BoxCatcher() {
        // The message box runs its own event loop inside the call under test, so the test's next
        // line waits until the box closes. The timer fires within that loop and can close it.
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                ++count;
                text = box->text();
                title = box->windowTitle();
                icon = box->icon();
                buttons = box->buttons().size();
                // Comes last, because the click ends the box. button() gives null when there is no
                // Ok button, so the box must have one.
                box->button(QMessageBox::Ok)->click();
            }
        });
        timer.start();
    }
    // Owned by the catcher, so the polling ends with it and the lambda never outlives the object
    // it captured.
    QTimer timer;
    int count = 0;
    int buttons = 0;
    QString text, title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

TEST_F(HistoryWindowTest, HistoryButton_HiddenWindowIsShownWithoutWarning) {
    BoxCatcher boxes;
    window.BitBtn1Click();
    EXPECT_TRUE(window.isVisible());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Gives a wrongly opened box a chance to be seen before the count is checked.
    QApplication::processEvents();
    EXPECT_EQ(boxes.count, 0);
    EXPECT_EQ(window.lstx->count(), 3);
}

TEST_F(HistoryWindowTest, HistoryButton_ShownWindowWarnsAndStaysOpen) {
    showAndWait();
    BoxCatcher boxes;
    window.BitBtn1Click();
    EXPECT_EQ(boxes.count, 1);
    EXPECT_EQ(boxes.text, "\r\nişlem yapılmamış...");
    EXPECT_EQ(boxes.title, "Warning");
    EXPECT_EQ(boxes.icon, QMessageBox::Warning);
    EXPECT_EQ(boxes.buttons, 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(host.calls.empty());
}

} // namespace
} // namespace velamo
