// The empty window says how to bring a picture in: one line on the canvas, drawn only while
// there is no picture and never into one.
#include "editor/editor_canvas.h"
#include "editor/image_control.h"
#include "editor_window_fixture.h"
#include "support/fixtures.h"

#include <QImage>
#include <QScrollArea>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace velamo::test {
namespace {

class EmptyCanvasHint : public EditorWindowTest {
  protected:
    void SetUp() override {
        EditorWindowTest::SetUp();
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        box = window->findChild<QScrollArea*>(QStringLiteral("ScrollBox1"));
        ASSERT_TRUE(box);
    }

    // The canvas as shown, and the box around what differs from its background.
    QImage shown() {
        QApplication::processEvents();
        return box->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    QRect drawn(const QImage& image, const QRect& leaving = {}) const {
        const QRgb background = box->viewport()->palette().color(QPalette::Window).rgb();
        QRect bounds;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (!leaving.contains(x, y) && image.pixel(x, y) != background)
                    bounds |= QRect(x, y, 1, 1);
        return bounds;
    }

    QScrollArea* box = nullptr;
};

TEST_F(EmptyCanvasHint, ShowsWholeOnTheEmptyCanvas) {
    ASSERT_EQ(ui->imgx->picture().width(), 0);
    const QImage image = shown();
    const QRect hint = drawn(image);
    ASSERT_FALSE(hint.isEmpty()) << "nothing drawn on the empty canvas";
    // One line, inside the canvas with room on every side: nothing of it is cut off.
    EXPECT_GT(hint.left(), 0);
    EXPECT_GT(hint.top(), 0);
    EXPECT_LT(hint.right(), image.width() - 1);
    EXPECT_LT(hint.height(), 2 * box->fontMetrics().height());
    // All of it: nothing above it on the canvas hides a part.
    EXPECT_GE(hint.width(), box->fontMetrics().horizontalAdvance(EditorCanvas::kEmptyHint) - 4);
}

TEST_F(EmptyCanvasHint, GoesWithTheFirstPictureAndComesBackWhenItIsEmptied) {
    const QRect hint = drawn(shown());
    ASSERT_FALSE(hint.isEmpty());
    const Bitmap small = makeCoordinateBitmap(12, 9);
    ui->imgx->resize(small.width(), small.height());
    ui->imgx->picture().assign(small);
    const QImage withPicture = shown();
    // Beside the picture the canvas is bare; the picture keeps its own pixels.
    EXPECT_TRUE(drawn(withPicture, QRect(0, 0, 12, 9)).isEmpty());
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x) {
            const Colour c = small.pixel(x, y);
            ASSERT_EQ(withPicture.pixel(x, y), qRgb(redOf(c), greenOf(c), blueOf(c)))
                << x << "," << y;
        }

    ui->imgx->picture().clear();
    EXPECT_EQ(drawn(shown()), hint);
}

} // namespace
} // namespace velamo::test
