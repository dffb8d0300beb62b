#include "history/frm_BitmapChache.h"
#include "support/history_controls.h"
#include "support/text_fit.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace velamo {
namespace {

using test::controlsOf;

TEST(HistoryTexts, EveryTextShowsWholeAndNothingOverlaps) {
    HistoryStore store;
    TBitmapChache_ window(store);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    test::expectTextsFit(window);
    EXPECT_EQ(controlsOf(window).Button2->pos(), QPoint(3, 4));
    window.hide();
}

} // namespace
} // namespace velamo
