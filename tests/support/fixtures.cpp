/*
 * Builds small bitmaps from a formula or from listed rows and compares bitmaps through pixel(), so
 * two storage formats with equal colours count as the same. Comparisons return an AssertionResult
 * whose text says what differs. hasColours() turns its rows into a bitmap and leaves the rest to
 * sameColours().
 */
#include "support/fixtures.h"

#include <cstdio>

namespace velamo::test {

// Row 0 has ink at x 0 to 3, row 2 at x 0 to 2, and other rows only in column 0. Coordinates are
// not checked against the picture's size.
bool fIsInk(int x, int y) {
    if (x == 0)
        return true;
    if (y == 0)
        return x <= 3;
    if (y == 2)
        return x <= 2;
    return false;
}

Bitmap makeF(Colour ink, Colour paper) {
    Bitmap bitmap(kFWidth, kFHeight);
    for (int y = 0; y < kFHeight; ++y)
        for (int x = 0; x < kFWidth; ++x)
            bitmap.setPixel(x, y, fIsInk(x, y) ? ink : paper);
    return bitmap;
}

// The first row sets the width, so a longer row further down would write past the right edge. An
// empty list gives a 0x0 bitmap.
Bitmap bitmapFromRows(std::initializer_list<std::initializer_list<Colour>> rows) {
    const int height = int(rows.size());
    const int width = height ? int(rows.begin()->size()) : 0;
    Bitmap bitmap(width, height);
    int y = 0;
    for (const auto& row : rows) {
        int x = 0;
        for (Colour c : row)
            bitmap.setPixel(x++, y, c);
        ++y;
    }
    return bitmap;
}

// Colours stay distinct while 10 * x and 10 * y fit a byte, so up to 26 pixels each way: x = 25
// gives 250, x = 26 would need 260.
Bitmap makeCoordinateBitmap(int width, int height) {
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.setPixel(x, y, coordinateColour(x, y));
    return bitmap;
}

std::vector<Colour> pixelsOf(const Bitmap& bitmap) {
    std::vector<Colour> out;
    for (int y = 0; y < bitmap.height(); ++y)
        for (int x = 0; x < bitmap.width(); ++x)
            out.push_back(bitmap.pixel(x, y));
    return out;
}

std::string describeColour(Colour c) {
    if (c == kInvalidColour)
        return "invalid";
    char text[48];
    std::snprintf(text, sizeof text, "rgb(%d, %d, %d)", redOf(c), greenOf(c), blueOf(c));
    return text;
}

testing::AssertionResult sameColours(const Bitmap& actual, const Bitmap& expected) {
    // Sizes are compared first, so the loops below never ask expected for a pixel it does not
    // have.
    if (actual.width() != expected.width() || actual.height() != expected.height())
        return testing::AssertionFailure()
               << "size " << actual.width() << "x" << actual.height() << ", expected "
               << expected.width() << "x" << expected.height();
    for (int y = 0; y < actual.height(); ++y)
        for (int x = 0; x < actual.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y))
                return testing::AssertionFailure()
                       << "pixel (" << x << ", " << y << ") is "
                       << describeColour(actual.pixel(x, y)) << ", expected "
                       << describeColour(expected.pixel(x, y));
    return testing::AssertionSuccess();
}

testing::AssertionResult hasColours(const Bitmap& actual,
                                    std::initializer_list<std::initializer_list<Colour>> rows) {
    const Bitmap expected = bitmapFromRows(rows);
    return sameColours(actual, expected);
}

} // namespace velamo::test
