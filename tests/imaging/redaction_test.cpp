// Fill and pixelate change exactly the area (clipped to the picture), on a picture whose
// every pixel has a colour of its own, so any pixel moved, missed or overwritten shows.
#include "imaging/redaction.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace velamo::test {
namespace {

constexpr int kW = 23;
constexpr int kH = 19;

void expectOutsideUntouched(const Bitmap& bitmap, const QRect& area) {
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            if (!area.contains(x, y)) {
                ASSERT_EQ(bitmap.pixel(x, y), coordinateColour(x, y)) << x << "," << y;
            }
}

struct AreaCase {
    const char* name;
    QRect area;
    QRect changed; // the area clipped to the picture
};

class RedactionAreas : public testing::TestWithParam<AreaCase> {};

TEST_P(RedactionAreas, FillCoversExactlyTheArea) {
    Bitmap bitmap = makeCoordinateBitmap(kW, kH);
    FillArea(bitmap, GetParam().area, kBlack);
    expectOutsideUntouched(bitmap, GetParam().changed);
    const QRect c = GetParam().changed;
    for (int y = c.top(); y <= c.bottom(); ++y)
        for (int x = c.left(); x <= c.right(); ++x)
            ASSERT_EQ(bitmap.pixel(x, y), kBlack) << x << "," << y;
}

TEST_P(RedactionAreas, PixelateMakesEachBlockTheMeanOfItsOwnPixels) {
    Bitmap bitmap = makeCoordinateBitmap(kW, kH);
    PixelateArea(bitmap, GetParam().area);
    const QRect c = GetParam().changed;
    expectOutsideUntouched(bitmap, c);
    const int block = PixelBlockSize(c.size());
    for (int by = c.top(); by <= c.bottom(); by += block) {
        for (int bx = c.left(); bx <= c.right(); bx += block) {
            const QRect b = QRect(bx, by, block, block).intersected(c);
            // Red is 10 x, green 10 y, blue 7: the means of the coordinates, rounded.
            int sumX = 0, sumY = 0;
            for (int y = b.top(); y <= b.bottom(); ++y)
                for (int x = b.left(); x <= b.right(); ++x)
                    sumX += 10 * x, sumY += 10 * y;
            const int n = b.width() * b.height();
            const Colour mean = rgb((sumX + n / 2) / n, (sumY + n / 2) / n, 7);
            for (int y = b.top(); y <= b.bottom(); ++y)
                for (int x = b.left(); x <= b.right(); ++x)
                    ASSERT_EQ(bitmap.pixel(x, y), mean) << x << "," << y;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Areas, RedactionAreas,
    testing::Values(AreaCase{"Inside", QRect(2, 1, 19, 17), QRect(2, 1, 19, 17)},
                    AreaCase{"PastTheRightAndBottom", QRect(5, 4, 40, 40), QRect(5, 4, 18, 15)},
                    AreaCase{"PastTheLeftAndTop", QRect(-6, -3, 10, 9), QRect(0, 0, 4, 6)},
                    AreaCase{"OneColumn", QRect(7, 0, 1, kH), QRect(7, 0, 1, kH)}),
    [](const testing::TestParamInfo<AreaCase>& info) { return info.param.name; });

TEST(Redaction, AnAreaOutsideThePictureChangesNothing) {
    Bitmap bitmap = makeCoordinateBitmap(kW, kH);
    FillArea(bitmap, QRect(kW, 0, 5, 5), kBlack);
    PixelateArea(bitmap, QRect(-9, -9, 9, 9));
    expectOutsideUntouched(bitmap, QRect());
}

TEST(Redaction, BlocksAreLargerThanALineOfTextAndGrowWithTheArea) {
    EXPECT_EQ(PixelBlockSize(QSize(300, 20)), 16);
    EXPECT_EQ(PixelBlockSize(QSize(5, 400)), 16);
    EXPECT_EQ(PixelBlockSize(QSize(3840, 2160)), 135);
}

TEST(Redaction, InAPaletteFormatTheNearestColoursAreUsed) {
    Bitmap bitmap = makeF();
    bitmap.setPixelFormat(PixelFormat::Bits4);
    FillArea(bitmap, QRect(0, 0, 2, 5), kWhite);
    for (int y = 0; y < kFHeight; ++y)
        for (int x = 0; x < kFWidth; ++x)
            EXPECT_EQ(bitmap.pixel(x, y), x < 2 ? kWhite : (fIsInk(x, y) ? kRed : kBlue));
    EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::Bits4);
}

} // namespace
} // namespace velamo::test
