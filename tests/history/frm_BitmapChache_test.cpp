#include "history/frm_BitmapChache.h"
#include "history_fixtures.h"
#include "support/history_controls.h"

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

using test::controlsOf;

using namespace velamo::test;

// Three entries told apart by size and by the colour at 0,0.
class HistoryWindowTest : public ::testing::Test {
  protected:
    HistoryWindowTest() : window(store) {
        for (int i = 0; i < 3; ++i) {
            Bitmap b = patternPicture(8 + i, 5 + i, std::uint32_t(i + 1));
            b.setPixel(0, 0, kEntryColours[i]);
            entries.push_back(b);
            store.add(QStringLiteral("e%1").arg(i), b);
        }
        QObject::connect(&window, &TBitmapChache_::entryChosen,
                         [this](int index) { chosen.push_back(index); });
    }
    ~HistoryWindowTest() override { window.hide(); }

    void showAndWait() {
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    void clickRow(int row) {
        const QRect rect =
            controlsOf(window).lstx->visualItemRect(controlsOf(window).lstx->item(row));
        QTest::mouseClick(controlsOf(window).lstx->viewport(), Qt::LeftButton, {}, rect.center());
    }

    static constexpr Colour kEntryColours[3] = {rgb(1, 2, 3), rgb(4, 5, 6), rgb(7, 8, 9)};
    HistoryStore store;
    TBitmapChache_ window;
    std::vector<Bitmap> entries;
    std::vector<int> chosen; // the entries the user chose, in order
};

TEST(HistoryWindow, Layout) {
    HistoryStore store;
    TBitmapChache_ window(store);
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
    EXPECT_EQ(controlsOf(window).Panel1->geometry(), QRect(0, 289 - 32, 278, 32));
    EXPECT_EQ(controlsOf(window).Panel1->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(controlsOf(window).lstx->geometry(), QRect(0, 0, 278, 289 - 32));
    EXPECT_EQ(controlsOf(window).Button2->geometry(), QRect(3, 4, 86, 25));
    EXPECT_EQ(controlsOf(window).Button2->text(), "Geçmişi Temizle");
    window.resize(400, 300);
    EXPECT_LE(window.width(), 278);
    window.hide();
}

TEST_F(HistoryWindowTest, EntriesAdded_AppendInOrderAndChangeNoSelection) {
    ASSERT_EQ(controlsOf(window).lstx->count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(controlsOf(window).lstx->item(i)->text(), QStringLiteral("e%1").arg(i));
    EXPECT_EQ(controlsOf(window).lstx->currentRow(), -1);
    EXPECT_FALSE(window.isVisible());
    store.add("Çizim", Bitmap()); // empty: nothing
    EXPECT_EQ(controlsOf(window).lstx->count(), 3);
    EXPECT_EQ(window.store().count(), 3);
    store.add("Çizim", entries[0]); // labels need not be unique
    EXPECT_EQ(controlsOf(window).lstx->item(3)->text(), "Çizim");
    EXPECT_TRUE(chosen.empty());
}

TEST_F(HistoryWindowTest, ItemHeight_Is13) {
    showAndWait();
    EXPECT_EQ(controlsOf(window).lstx->visualItemRect(controlsOf(window).lstx->item(1)).height(),
              13);
}

TEST_F(HistoryWindowTest, CutBackAndClearButton_KeepOnlyTheFirstEntry) {
    controlsOf(window).Button2->click();
    ASSERT_EQ(controlsOf(window).lstx->count(), 1);
    EXPECT_EQ(controlsOf(window).lstx->item(0)->text(), "e0");
    EXPECT_EQ(window.store().count(), 1);
    window.cutBack(); // one entry: nothing
    EXPECT_EQ(controlsOf(window).lstx->count(), 1);
    EXPECT_TRUE(chosen.empty());
}

TEST_F(HistoryWindowTest, Click_ChoosesTheEntry) {
    showAndWait();
    clickRow(1);
    EXPECT_EQ(chosen, std::vector<int>{1});
    EXPECT_EQ(controlsOf(window).lstx->currentRow(), 1);
    EXPECT_EQ(controlsOf(window).lstx->count(), 3);
}

TEST_F(HistoryWindowTest, ClickOnTheSelectedEntry_ChoosesItAgain) {
    showAndWait();
    clickRow(2);
    clickRow(2);
    EXPECT_EQ(chosen, (std::vector<int>{2, 2}));
}

TEST_F(HistoryWindowTest, ArrowKeys_ChooseEachEntryReached) {
    showAndWait();
    controlsOf(window).lstx->setFocus();
    for (int expected : {0, 1, 2}) {
        QTest::keyClick(controlsOf(window).lstx, Qt::Key_Down);
        ASSERT_EQ(controlsOf(window).lstx->currentRow(), expected);
        EXPECT_EQ(chosen.back(), expected);
    }
    QTest::keyClick(controlsOf(window).lstx, Qt::Key_Up);
    EXPECT_EQ(chosen, (std::vector<int>{0, 1, 2, 1}));
}

TEST_F(HistoryWindowTest, KeyThatMovesNothing_ChoosesNothing) {
    showAndWait();
    clickRow(2);
    QTest::keyClick(controlsOf(window).lstx, Qt::Key_Down); // already the last
    EXPECT_EQ(chosen, std::vector<int>{2});
}

TEST_F(HistoryWindowTest, ChangesNotMadeByTheUser_ChooseNothing) {
    showAndWait();
    clickRow(2);
    chosen.clear();
    window.cutBack(); // removes the selected entry
    controlsOf(window).lstx->setCurrentRow(0);
    window.hide();
    window.showInFront();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    controlsOf(window).lstx->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(chosen.empty());
}

TEST_F(HistoryWindowTest, RightClick_NeitherSelectsNorChooses) {
    showAndWait();
    const QRect rect = controlsOf(window).lstx->visualItemRect(controlsOf(window).lstx->item(1));
    QTest::mouseClick(controlsOf(window).lstx->viewport(), Qt::RightButton, {}, rect.center());
    EXPECT_EQ(controlsOf(window).lstx->currentRow(), -1);
    EXPECT_TRUE(chosen.empty());
}

TEST_F(HistoryWindowTest, LstxClick_WithNoSelectionDoesNothing) {
    window.lstxClick();
    EXPECT_TRUE(chosen.empty());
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
    QApplication::processEvents();
    EXPECT_EQ(boxes.count, 0);
    EXPECT_EQ(controlsOf(window).lstx->count(), 3);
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
    EXPECT_TRUE(chosen.empty());
}

} // namespace
} // namespace velamo
