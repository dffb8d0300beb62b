#include "history/history_store.h"
#include "history_fixtures.h"
#include "raster/palettes.h"

#include <gtest/gtest.h>

namespace velamo {
namespace {

using namespace velamo::test;

const PixelFormat kAllFormats[] = {PixelFormat::Device, PixelFormat::Bits1,  PixelFormat::Bits4,
                                   PixelFormat::Bits8,  PixelFormat::Bits15, PixelFormat::Bits16,
                                   PixelFormat::Bits24, PixelFormat::Bits32};

TEST(CompressedBitmap, EveryFormat_ComesBackExactly) {
    for (PixelFormat format : kAllFormats) {
        SCOPED_TRACE(formatCode(format));
        // 37 pixels do not fill whole bytes at the lowest depths: one bit each gives 4 bytes and 5
        // bits, so the rows end inside a byte.
        Bitmap original = patternPicture(37, 21);
        original.setPixelFormat(format);
        const CompressedBitmap coded(original);
        EXPECT_EQ(coded.pixelFormat(), format);
        EXPECT_EQ(coded.palette(), original.palette());
        EXPECT_TRUE(sameBitmap(coded.decompress(), original));
    }
}

TEST(CompressedBitmap, SizesAroundTheBandHeight_ComeBackExactly) {
    // Heights just below, at and just above multiples of 16: 15, 16, 17 and 33, with 48 as three
    // full bands and 100 leaving 4 rows over. 1 x 1 is the smallest picture.
    const struct {
        int width, height;
    } sizes[] = {{1, 1}, {2, 15}, {9, 16}, {13, 17}, {5, 33}, {64, 48}, {3, 100}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(std::to_string(s.width) + "x" + std::to_string(s.height));
        const Bitmap original = patternPicture(s.width, s.height, 7);
        EXPECT_TRUE(sameBitmap(CompressedBitmap(original).decompress(), original));
    }
}

TEST(CompressedBitmap, SolidPicture_TakesFarLessThanItsPixels) {
    const Bitmap white(640, 480);
    const CompressedBitmap coded(white);
    // Multiplying the coded size keeps the comparison exact, where dividing the pixel size by 100
    // would round down.
    EXPECT_LT(coded.codedBytes() * 100, white.byteSize());
    EXPECT_TRUE(sameBitmap(coded.decompress(), white));
}

TEST(CompressedBitmap, DrawOntoSmallerTarget_ClipsAndKeepsTheRest) {
    const Bitmap entry = patternPicture(20, 30);
    Bitmap target(12, 18);
    target.setPixelFormat(PixelFormat::Bits24);
    CompressedBitmap(entry).drawOnto(target);
    // Compared pixel by pixel, because sameBitmap would reject the pair for their different sizes
    // and formats. Only the entry's top left 12 x 18 pixels can land on the target.
    for (int y = 0; y < 18; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(target.pixel(x, y), entry.pixel(x, y)) << x << "," << y;
}

TEST(CompressedBitmap, DrawOntoLargerTarget_LeavesPixelsOutsideAlone) {
    const Bitmap entry = patternPicture(5, 17);
    Bitmap target(9, 20); // white
    CompressedBitmap(entry).drawOnto(target);
    // The entry covers columns 0 to 4 and rows 0 to 16, so this is its green last pixel. The next
    // checks look one column to its right, one row below it and at the target's far corner.
    EXPECT_EQ(target.pixel(4, 16), kGreen);
    EXPECT_EQ(target.pixel(5, 0), rgb(255, 255, 255));
    EXPECT_EQ(target.pixel(0, 17), rgb(255, 255, 255));
    EXPECT_EQ(target.pixel(8, 19), rgb(255, 255, 255));
}

// Drawing onto a picture of a lower depth gives the entry's colours in that depth.
TEST(CompressedBitmap, DrawOntoLowerDepth_GivesTheNearestColoursOfThatDepth) {
    Bitmap entry(6, 3);
    const Colour colours[] = {kRed, kBlue, kGreen, rgb(250, 6, 6), rgb(128, 128, 128), 0};
    // Each row is the colour list shifted by one, so row 0 starts red, row 1 blue and row 2 green.
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 3; ++y)
            entry.setPixel(x, y, colours[(x + y) % 6]);
    for (PixelFormat lower :
         {PixelFormat::Bits4, PixelFormat::Bits8, PixelFormat::Bits16, PixelFormat::Bits1}) {
        SCOPED_TRACE(formatCode(lower));
        Bitmap target(6, 3);
        target.setPixelFormat(lower);
        CompressedBitmap(entry).drawOnto(target);
        // The same colours converted by setPixelFormat set the standard; sameBitmap then compares
        // palette and stored bytes as well as colours.
        Bitmap expected = entry;
        expected.setPixelFormat(lower);
        EXPECT_EQ(target.pixelFormat(), lower);
        EXPECT_TRUE(sameBitmap(target, expected));
    }
}

TEST(CompressedBitmap, DrawSignalsTheChange) {
    Bitmap target(4, 4);
    int changes = 0;
    target.setChangeHandler([&] { ++changes; });
    CompressedBitmap(patternPicture(4, 4)).drawOnto(target);
    // One signal for the whole draw, not one for each pixel or row.
    EXPECT_EQ(changes, 1);
}

TEST(HistoryStore, Add_EmptyBitmapRecordsNothing) {
    HistoryStore store;
    EXPECT_FALSE(store.add("Çizim", Bitmap()));
    // One side of zero is enough to count as empty, even with a width of 5.
    Bitmap noHeight(5, 0);
    EXPECT_FALSE(store.add("Çizim", noHeight));
    EXPECT_TRUE(store.isEmpty());
}

TEST(HistoryStore, Entry_IsAnIndependentCopy) {
    HistoryStore store;
    Bitmap picture = patternPicture(10, 10);
    const Bitmap before = picture;
    store.add("Çizim", picture);
    // The three changes touch the pixels, the format and the size in turn, so an entry sharing any
    // of them with the source would differ from the copy.
    picture.setPixel(0, 0, kGreen);
    picture.setPixelFormat(PixelFormat::Bits4);
    picture.setWidth(3);
    EXPECT_TRUE(sameBitmap(store.at(0).bitmap->decompress(), before));
}

TEST(HistoryStore, CutBack_KeepsOnlyTheFirstEntry) {
    const struct {
        int entries;
        int left;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {5, 1}};
    // Covers the empty store and the single entry too, where there is nothing to cut.
    for (const auto& c : cases) {
        HistoryStore store;
        for (int i = 0; i < c.entries; ++i)
            store.add(QStringLiteral("e%1").arg(i), patternPicture(4 + i, 3));
        store.cutBack();
        ASSERT_EQ(store.count(), c.left) << c.entries;
        if (c.left) {
            EXPECT_EQ(store.at(0).label, "e0");
            // Width 4 belongs to entry 0 alone, so the picture is checked as well as the label.
            EXPECT_EQ(store.at(0).bitmap->width(), 4);
        }
    }
}

// A command's entry, taken before it runs, is listed only when the picture then differs
// from it in any way: a pixel, the size, the format.
TEST(HistoryStore, TakenEntry_AddedOnlyWhenTheBitmapChanged) {
    const struct {
        const char* change;
        void (*apply)(Bitmap&);
        bool added;
    } cases[] = {
        {"nothing", [](Bitmap&) {}, false},
        {"a pixel in the last row", [](Bitmap& b) { b.setPixel(7, 199, kGreen); }, true},
        {"the width", [](Bitmap& b) { b.setWidth(9); }, true},
        {"the format", [](Bitmap& b) { b.setPixelFormat(PixelFormat::Bits32); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        HistoryStore store;
        store.add("Çizim", patternPicture(10, 200));
        Bitmap picture = patternPicture(10, 200);
        const Bitmap before = picture;
        auto taken = store.take(picture);
        c.apply(picture);
        EXPECT_EQ(store.addTaken("Kırpma", taken, picture), c.added);
        ASSERT_EQ(store.count(), c.added ? 2 : 1);
        if (c.added)
            EXPECT_TRUE(sameBitmap(store.at(1).bitmap->decompress(), before));
    }
    HistoryStore empty;
    EXPECT_EQ(empty.take(Bitmap()), nullptr);
    EXPECT_FALSE(empty.addTaken("Kırpma", nullptr, patternPicture(3, 3)));
    EXPECT_TRUE(empty.isEmpty());
}

// A pen stroke changes a few rows: the new entry shares the unchanged bands with the one
// before, and each entry still gives back its own pixels.
TEST(HistoryStore, NearlyEqualEntries_ShareTheUnchangedBands) {
    HistoryStore store;
    Bitmap picture = patternPicture(300, 200);
    store.add("Çizim", picture);
    const std::size_t one = store.bytesHeld();
    // Keeps the pixels from before the stroke, to show that sharing did not let the second entry
    // alter the first.
    const Bitmap first = picture;
    for (int x = 10; x < 60; ++x)
        picture.setPixel(x, 100, kGreen);
    store.add("Çizim", picture);
    // Stored without sharing, the second entry would add about as much as the first. The stroke
    // changes only row 100, so the growth must stay under a quarter of that.
    EXPECT_LT(store.bytesHeld() - one, one / 4);
    EXPECT_TRUE(sameBitmap(store.at(0).bitmap->decompress(), first));
    EXPECT_TRUE(sameBitmap(store.at(1).bitmap->decompress(), picture));
}

TEST(HistoryStore, FormatChangeBetweenEntries_EachKeepsItsFormat) {
    HistoryStore store;
    Bitmap picture = patternPicture(40, 40);
    store.add("a", picture);
    picture.setPixelFormat(PixelFormat::Bits32);
    store.add("b", picture);
    // The second entry has the same size but another format, and must neither change the first nor
    // be taken for it.
    EXPECT_EQ(store.at(0).bitmap->decompress().pixelFormat(), PixelFormat::Device);
    const Bitmap back = store.at(1).bitmap->decompress();
    EXPECT_EQ(back.pixelFormat(), PixelFormat::Bits32);
    EXPECT_TRUE(sameBitmap(back, picture));
}

} // namespace
} // namespace velamo
