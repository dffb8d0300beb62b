// The picture of a hidden window is kept coded and comes back exactly as it was.
#include "editor/hidden_picture.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace velamo::test {
namespace {

TEST(HiddenPicture, PutAway_EmptiesThePictureAndWholeBringsBackEveryPixel) {
    // Device format, and a palette format whose palette must come back with it.
    Bitmap paletted = makeCoordinateBitmap(9, 7);
    paletted.setPixelFormat(PixelFormat::Bits4);
    for (const Bitmap& original : {makeF(), makeCoordinateBitmap(37, 21), paletted}) {
        Picture picture;
        picture.assign(original);
        HiddenPicture hidden;
        hidden.putAway(picture);
        ASSERT_TRUE(hidden.isPutAway());
        EXPECT_FALSE(picture.hasGraphic()); // its pixels are given back

        const Bitmap& back = hidden.whole(picture).bitmap();
        EXPECT_FALSE(hidden.isPutAway());
        EXPECT_EQ(back.pixelFormat(), original.pixelFormat());
        EXPECT_EQ(back.palette(), original.palette());
        EXPECT_TRUE(sameColours(back, original));
        // Asked again, the picture stays as it is.
        EXPECT_EQ(&hidden.whole(picture).bitmap(), &back);
    }
}

TEST(HiddenPicture, ReplacedPicture_DropsWhatWasPutAway) {
    Picture picture;
    picture.assign(makeF());
    HiddenPicture hidden;
    hidden.putAway(picture);
    hidden.replace(picture, makeCoordinateBitmap(3, 2));
    EXPECT_FALSE(hidden.isPutAway());
    EXPECT_TRUE(sameColours(hidden.whole(picture).bitmap(), makeCoordinateBitmap(3, 2)));
}

TEST(HiddenPicture, NothingToCode_StaysAsItIs) {
    HiddenPicture hidden;
    Picture empty;
    hidden.putAway(empty);
    EXPECT_FALSE(hidden.isPutAway());

    Picture vector;
    vector.assign(VectorPicture::fromSvg(
        "<svg xmlns='http://www.w3.org/2000/svg' width='4' height='3'></svg>"));
    hidden.putAway(vector);
    EXPECT_FALSE(hidden.isPutAway());
    EXPECT_TRUE(vector.holdsVector());

    // Put away twice: the second time finds nothing to code.
    Picture picture;
    picture.assign(makeF());
    hidden.putAway(picture);
    hidden.putAway(picture);
    EXPECT_TRUE(sameColours(hidden.whole(picture).bitmap(), makeF()));
}

} // namespace
} // namespace velamo::test
