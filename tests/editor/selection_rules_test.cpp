#include "editor/crop.h"
#include "editor/selection_rules.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace velamo {
// gtest finds PrintTo by argument-dependent lookup, so both overloads stand in the namespace of
// the types, not in the test namespace below.
void PrintTo(const SelectionRect& s, std::ostream* os) {
    *os << "(" << s.left << ", " << s.top << ", " << s.right << ", " << s.bottom << ")";
}
void PrintTo(const FrameBounds& f, std::ostream* os) {
    *os << "[" << f.left << ", " << f.top << " " << f.width << " x " << f.height << "]";
}
} // namespace velamo

namespace velamo::test {
namespace {

struct Drag {
    SelectionRect selection;
    FrameBounds frame;
};

// A press at `from`, moves ending at `to` (none when to is empty), and the release, as the
// handlers run them; the rectangle and frame start as a previous drag left them.
Drag drag(QPoint from, std::optional<QPoint> to, ScrollPos scroll, QSize image,
          SelectionRect previous = {}, FrameBounds previousFrame = {}) {
    SelectionRect s = previous;
    FrameBounds frame = previousFrame;
    // Only the start corner is replaced; right and bottom keep the previous drag's values until a
    // move arrives.
    s.left = from.x();
    s.top = from.y();
    if (to) {
        s.right = to->x();
        s.bottom = to->y();
        frame = rubberBand(s, scroll);
    }
    // Needs the corners as well as the frame, since without a move the two disagree. The selection
    // is read back from the released frame, not from s, so it carries the shortening and the
    // clipping.
    const Released released = releaseSelection(s, frame, scroll, image);
    return {selectionFromFrame(released.frame, scroll), released.frame};
}

// Size is end minus start minus one: 20 - 10 - 1 = 9 forwards, 10 - 20 - 1 = -11 backwards. The
// scroll shifts only the position, 150 - 100 = 50.
TEST(SelectionRules, RubberBandStopsOnePixelShortAndGoesNegativeBackwards) {
    EXPECT_EQ(rubberBand({10, 10, 20, 30}, {}), (FrameBounds{10, 10, 9, 19}));
    EXPECT_EQ(rubberBand({20, 30, 10, 10}, {}), (FrameBounds{20, 30, -11, -21}));
    EXPECT_EQ(rubberBand({10, 10, 10, 10}, {}), (FrameBounds{10, 10, -1, -1}));
    EXPECT_EQ(rubberBand({10, 10, 4, 10}, {}).width, -7); // the W read-out shows -7
    EXPECT_EQ(rubberBand({150, 40, 170, 60}, {100, 30}), (FrameBounds{50, 10, 19, 19}));
}

// Each axis is turned round by itself on release: 20 to 10 has width -11, so it ends at 9 and
// comes out as 9 to 20, width 11. Equal points are not turned round and keep size -1.
TEST(SelectionRules, DragsInsideAnUnscrolledPicture) {
    struct Case {
        QPoint from, to;
        SelectionRect selected;
        int w, h;
    } cases[] = {
        {{10, 10}, {20, 30}, {10, 10, 19, 29}, 9, 19},
        {{20, 30}, {10, 10}, {9, 9, 20, 30}, 11, 21},
        {{10, 30}, {20, 10}, {10, 9, 19, 30}, 9, 21},
        {{10, 10}, {10, 10}, {10, 10, 9, 9}, -1, -1},
    };
    for (const Case& c : cases) {
        const Drag d = drag(c.from, c.to, {}, QSize(200, 200));
        EXPECT_EQ(d.selection, c.selected);
        EXPECT_EQ(d.frame.width, c.w);
        EXPECT_EQ(d.frame.height, c.h);
    }
}

TEST(SelectionRules, DragsOutsideThePictureAreClippedToIt) {
    const QSize image(100, 100);
    EXPECT_EQ(drag({90, 90}, QPoint(150, 150), {}, image).selection,
              (SelectionRect{90, 90, 100, 100}));
    EXPECT_EQ(drag({10, 10}, QPoint(-20, -20), {}, image).selection, (SelectionRect{0, 0, 10, 10}));
    EXPECT_EQ(drag({50, 10}, QPoint(-5, 500), {}, image).selection,
              (SelectionRect{0, 10, 50, 100}));
}

TEST(SelectionRules, ScrolledDragIsClippedAtTheVisibleLeftEdge) {
    // Scrolled 100 pixels right: the limits are the visible area's left and top and the
    // picture's right and bottom edges moved by the scroll.
    const QSize image(400, 300);
    // The frame starts at 150 - 100 = 50 with width -101, turns round to -51 to 50 and is cut at
    // 0; adding the scroll back gives 100 to 150.
    const Drag left = drag({150, 10}, QPoint(50, 30), {100, 0}, image);
    EXPECT_EQ(left.selection, (SelectionRect{100, 10, 150, 29}));
    EXPECT_EQ(left.frame, (FrameBounds{0, 10, 50, 19}));

    const Drag down = drag({10, 280}, QPoint(30, 420), {0, 50}, image);
    EXPECT_EQ(down.selection, (SelectionRect{10, 280, 29, 350}));

    // Inside the visible area the scroll makes no difference.
    EXPECT_EQ(drag({150, 60}, QPoint(180, 90), {100, 40}, image).selection,
              (SelectionRect{150, 60, 179, 89}));
}

// The release compares the new left and top with the old right and bottom. In the second click 50
// is below 29, so that axis runs from 29 - 1 = 28 to 50; 5 is left of 19, so the frame's 10 to 19
// stays.
TEST(SelectionRules, ClickWithoutMoveNormalisesAgainstThePreviousEndPoint) {
    EXPECT_EQ(drag({30, 40}, std::nullopt, {}, QSize(100, 100)).selection,
              (SelectionRect{0, 0, 30, 40}));
    // After an earlier selection 10, 10, 19, 29 with its frame still shown: only the
    // exchanged side is taken from the click; the other keeps the frame's.
    EXPECT_EQ(drag({5, 50}, std::nullopt, {}, QSize(100, 100), {10, 10, 19, 29},
                   FrameBounds{10, 10, 9, 19})
                  .selection,
              (SelectionRect{10, 28, 19, 50}));
}

// The line lies at the cursor less the scroll, 30 - 7 = 23. guideAmount takes no scroll: it is the
// distance from the cursor to the tool's edge, 100 - 30 = 70 for Right.
TEST(SelectionRules, GuideLinesFollowTheCursorAcrossTheImage) {
    const QSize image(100, 80);
    EXPECT_EQ(guideLine(TrimTool::Right, {30, 12}, {}, image), (FrameBounds{30, 0, 2, 80}));
    EXPECT_EQ(guideLine(TrimTool::Left, {30, 12}, {7, 5}, image), (FrameBounds{23, 0, 2, 80}));
    EXPECT_EQ(guideLine(TrimTool::Bottom, {30, 20}, {7, 5}, image), (FrameBounds{0, 15, 100, 2}));
    EXPECT_EQ(guideLine(TrimTool::Top, {30, 20}, {}, image), (FrameBounds{0, 20, 100, 2}));
    EXPECT_EQ(guideAmount(TrimTool::Right, {30, 20}, image), 70);
    EXPECT_EQ(guideAmount(TrimTool::Left, {30, 20}, image), 30);
    EXPECT_EQ(guideAmount(TrimTool::Bottom, {30, 20}, image), 60);
    EXPECT_EQ(guideAmount(TrimTool::Top, {30, 20}, image), 20);
}

// The cursor's own column or row is kept: Right ends at 30 + 1 = 31, Left starts at 30 with width
// 100 - 30 - 1 = 69. selectionFromFrame adds back the scroll that guideLine took off, so both
// passes expect the same rectangle.
TEST(SelectionRules, TrimKeepsTheListedColumnsAndRowsScrolledOrNot) {
    const QSize image(100, 80);
    struct Case {
        TrimTool tool;
        SelectionRect kept;
    } cases[] = {
        {TrimTool::Right, {0, 0, 31, 80}},   // columns 0..30
        {TrimTool::Left, {30, 0, 99, 80}},   // columns 30..98
        {TrimTool::Bottom, {0, 0, 100, 21}}, // rows 0..20
        {TrimTool::Top, {0, 20, 100, 79}},   // rows 20..78
    };
    for (const ScrollPos scroll : {ScrollPos{0, 0}, ScrollPos{17, 9}}) {
        for (const Case& c : cases) {
            // The scroll is 0 or 17, below the factor 100, so the number identifies both tool and
            // scroll.
            SCOPED_TRACE(int(c.tool) * 100 + scroll.h);
            const FrameBounds guide = guideLine(c.tool, {30, 20}, scroll, image);
            const FrameBounds kept = trimFrame(c.tool, guide, scroll, image);
            EXPECT_EQ(selectionFromFrame(kept, scroll), c.kept);
        }
    }
}

// The size reaches exactly zero here, 100 - 99 - 1 and 80 - 79 - 1, and cropArea refuses a zero
// width.
TEST(SelectionRules, LeftTrimOnTheLastColumnKeepsNothing) {
    const QSize image(100, 80);
    const FrameBounds guide = guideLine(TrimTool::Left, {99, 5}, {}, image);
    EXPECT_EQ(trimFrame(TrimTool::Left, guide, {}, image).width, 0);
    const FrameBounds row = guideLine(TrimTool::Top, {5, 79}, {}, image);
    EXPECT_EQ(trimFrame(TrimTool::Top, row, {}, image).height, 0);
}

TEST(Crop, AreaIsTheRectangleClippedToThePicture) {
    const QSize picture(100, 80);
    EXPECT_EQ(cropArea({10, 10, 19, 29}, picture), QRect(10, 10, 9, 19));
    EXPECT_EQ(cropArea({-5, -3, 20, 200}, picture), QRect(0, 0, 20, 80));
    EXPECT_EQ(cropArea({90, 70, 150, 150}, picture), QRect(90, 70, 10, 10));
    // Nothing positive left: refused.
    EXPECT_EQ(cropArea({10, 10, 9, 9}, picture), std::nullopt);
    EXPECT_EQ(cropArea({10, 10, 10, 30}, picture), std::nullopt);
    EXPECT_EQ(cropArea({120, 10, 130, 30}, picture), std::nullopt);
    EXPECT_EQ(cropArea({-30, 10, -1, 30}, picture), std::nullopt);
    // Right minus left does not fit 32 bits here, so a plain int subtraction before clipping would
    // overflow.
    EXPECT_EQ(cropArea({INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, picture),
              QRect(0, 0, 100, 80));
    EXPECT_EQ(cropArea({0, 0, 5, 5}, QSize(0, 0)), std::nullopt);
}

// The result is Device whichever format the source has. Sizes are asserted first so that the loop
// reads only existing pixels.
TEST(Crop, NewBitmapHoldsTheAreaPixelForPixel) {
    Bitmap source = makeCoordinateBitmap(30, 40);
    for (const PixelFormat format : {PixelFormat::Device, PixelFormat::Bits24}) {
        source.setPixelFormat(format);
        const Bitmap cropped = cropBitmap(source, QRect(10, 10, 9, 19));
        ASSERT_EQ(cropped.width(), 9);
        ASSERT_EQ(cropped.height(), 19);
        EXPECT_EQ(cropped.pixelFormat(), PixelFormat::Device);
        for (int y = 0; y < 19; ++y)
            for (int x = 0; x < 9; ++x)
                ASSERT_EQ(cropped.pixel(x, y), coordinateColour(10 + x, 10 + y)) << x << "," << y;
    }
}

TEST(Crop, PictureToCopy_IsTheFramedPartOrTheWholePicture) {
    Bitmap source = makeCoordinateBitmap(30, 40);
    source.setPixelFormat(PixelFormat::Bits24);
    // No frame: the picture as it is, format and all.
    const Bitmap whole = pictureToCopy(source, std::nullopt);
    EXPECT_EQ(whole.pixelFormat(), PixelFormat::Bits24);
    EXPECT_TRUE(sameColours(whole, source));
    // A frame reaching past the picture: what the crop keeps of it.
    const Bitmap part = pictureToCopy(source, SelectionRect{20, 30, 50, 70});
    ASSERT_EQ(part.width(), 10);
    ASSERT_EQ(part.height(), 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(part.pixel(x, y), coordinateColour(20 + x, 30 + y)) << x << "," << y;
    // A frame with nothing of the picture in it: nothing to copy.
    EXPECT_TRUE(pictureToCopy(source, SelectionRect{40, 5, 60, 10}).isEmpty());
}

} // namespace
} // namespace velamo::test
