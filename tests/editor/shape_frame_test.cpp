#include "editor/image_control.h"
#include "editor/scroll_content.h"
#include "editor/shape_frame.h"
#include "support/fixtures.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QtTest/QTest>
#include <gtest/gtest.h>

namespace velamo::test {
namespace {

Colour colourAt(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    return rgb(qRed(p), qGreen(p), qBlue(p));
}
// No integer equals 255 minus itself, so an inverted pixel differs from the one underneath
// whatever its colour.
Colour inverted(Colour c) {
    return rgb(255 - redOf(c), 255 - greenOf(c), 255 - blueOf(c));
}

// A picture under a frame, as the editor stacks them.
struct Stack {
    Picture shown;
    ScrollContent content;
    ImageControl* picture = new ImageControl(shown, &content);
    ShapeFrame* frame = new ShapeFrame(&content);

    explicit Stack(const Bitmap& bitmap) {
        picture->setGeometry(0, 0, bitmap.width(), bitmap.height());
        picture->picture().assign(bitmap);
    }
};

TEST(ShapeFrame, DottedOutlineInvertsThePictureAndLeavesTheRest) {
    const int w = 20, h = 16;
    Stack stack(makeCoordinateBitmap(w, h));
    stack.frame->setShapeBounds(3, 2, 9, 7);
    const QImage shown = stack.content.grab().toImage();

    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Frame coordinates, negative to the left of the frame or above it. Pixels outside are
            // compared too, so a stray mark anywhere in the picture fails.
            const int fx = x - 3, fy = y - 2;
            const bool dot = ShapeFrame::isOutlineDot(fx, fy, 9, 7);
            const Colour under = coordinateColour(x, y);
            ASSERT_EQ(colourAt(shown, x, y), dot ? inverted(under) : under) << x << "," << y;
        }
    }
}

// The dots are outline points where x + y is even: 5, 1 gives 6 and 5, 2 gives 7. Points 1, 1 and
// 6, 0 are even too, but lie inside and outside the frame.
TEST(ShapeFrame, OutlineDotsAlternateAlongEverySideAndSkipTheInside) {
    struct Case {
        int x, y;
        bool dot;
    };
    // A 6 x 4 frame.
    const Case cases[] = {
        {0, 0, true},   {1, 0, false}, {2, 0, true},  {5, 0, false}, // top
        {0, 1, false},  {0, 2, true},                                // left
        {5, 1, true},   {5, 2, false}, {5, 3, true},                 // right
        {1, 3, true},   {4, 3, false},                               // bottom
        {2, 2, false},  {1, 1, false},                               // inside
        {-1, 0, false}, {6, 0, false}, {0, 4, false},                // outside
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShapeFrame::isOutlineDot(c.x, c.y, 6, 4), c.dot) << c.x << "," << c.y;
}

TEST(ShapeFrame, TwoPixelGuideLineShowsOnAnyPicture) {
    // A vertical guide line: both columns are outline, dots alternate between them.
    Stack stack(makeF());
    // At width 2 each row has only x = 0 and x = 1, and exactly one of them makes x + y even.
    stack.frame->setShapeBounds(2, 0, 2, kFHeight);
    const QImage shown = stack.content.grab().toImage();
    for (int y = 0; y < kFHeight; ++y) {
        const int changed = int(colourAt(shown, 2, y) != makeF().pixel(2, y)) +
                            int(colourAt(shown, 3, y) != makeF().pixel(3, y));
        EXPECT_EQ(changed, 1) << "row " << y;
    }
}

// The shape size is kept apart from the widget's size, which stops at 0, so the negative sizes
// rubberBand returns can be read back.
TEST(ShapeFrame, KeepsNegativeSizesButShowsNothing) {
    ScrollContent content;
    auto* frame = new ShapeFrame(&content);
    frame->setShapeBounds(10, 10, -6, 3);
    EXPECT_EQ(frame->shapeWidth(), -6);
    EXPECT_EQ(frame->shapeHeight(), 3);
    EXPECT_EQ(frame->width(), 0);
    frame->setShapeHeight(-1);
    EXPECT_EQ(frame->shapeHeight(), -1);
    EXPECT_EQ(frame->size(), QSize(0, 0));
    EXPECT_EQ(frame->shapeLeft(), 10);
    EXPECT_EQ(frame->shapeTop(), 10);
}

TEST(ShapeFrame, PositionIsInTheScrollBoxClientCoordinates) {
    Picture shown; // outlives the box that shows it
    QScrollArea box;
    box.setFrameShape(QFrame::NoFrame);
    box.resize(100, 80);
    auto* content = new ScrollContent;
    auto* picture = new ImageControl(shown, content);
    auto* frame = new ShapeFrame(content);
    picture->setGeometry(0, 0, 400, 300);
    box.setWidget(content);
    box.show();
    ASSERT_EQ(content->size(), QSize(400, 300)); // scrolls over the picture

    frame->setShapeBounds(50, 40, 10, 10);
    box.horizontalScrollBar()->setValue(30);
    box.verticalScrollBar()->setValue(25);
    EXPECT_EQ(frame->shapeLeft(), 50 - 30);
    EXPECT_EQ(frame->shapeTop(), 40 - 25);

    // Placed while scrolled: the same client point, whatever the scroll.
    frame->setShapeLeft(5);
    frame->setShapeTop(6);
    EXPECT_EQ(frame->mapTo(&box, QPoint(0, 0)) - box.viewport()->pos(), QPoint(5, 6));
    EXPECT_EQ(frame->shapeLeft(), 5);
    EXPECT_EQ(frame->shapeTop(), 6);
}

TEST(ScrollContent, GrowsAndShrinksWithThePicture) {
    Picture shown;
    ScrollContent content;
    auto* picture = new ImageControl(shown, &content);
    picture->setGeometry(0, 0, 169, 174);
    content.show();
    EXPECT_EQ(content.size(), QSize(169, 174));
    picture->resize(640, 480);
    EXPECT_EQ(content.size(), QSize(640, 480));
    picture->resize(20, 10);
    EXPECT_EQ(content.size(), QSize(20, 10));
    // A frame reaching past the picture widens the scrolled area.
    auto* frame = new ShapeFrame(&content);
    frame->show();
    frame->setShapeBounds(15, 5, 30, 2);
    EXPECT_EQ(content.size(), QSize(45, 10));
}

} // namespace
} // namespace velamo::test
