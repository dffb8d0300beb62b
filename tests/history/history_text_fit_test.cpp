/*
 * Shows the history window on a host that does nothing, then checks that its texts fit and its
 * button stays in place.
 */
#include "history/frm_BitmapChache.h"
#include "support/text_fit.h"

#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace velamo {
namespace {

struct NoHost : HistoryHost {
    Bitmap& pictureBitmap() override { return picture; }
    void setImageHeight(int) override {}
    void setImageWidth(int) override {}
    Bitmap picture;
};

TEST(HistoryTexts, EveryTextShowsWholeAndNothingOverlaps) {
    NoHost host;
    TBitmapChache_ window(host);
    window.show();
    // Measured only once exposed, when the layout has been applied.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    test::expectTextsFit(window);
    EXPECT_EQ(window.Button2->pos(), QPoint(3, 4));
    window.hide();
}

} // namespace
} // namespace velamo
