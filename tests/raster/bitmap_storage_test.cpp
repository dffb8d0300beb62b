// Bitmap storage: sizes, row layout of each format, pixel access at the edges, copies and
// change notices.
#include "raster/bitmap.h"
#include "raster/error.h"
#include "raster/pixel_convert.h"
#include "raster/pixel_pages.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace velamo {
namespace {

using namespace velamo::test;

// With no rows at all, even (0, 0) lies outside the picture, so reading it gives kInvalidColour
// instead of touching memory.
TEST(BitmapStorage, NewBitmap_IsEmptyDeviceFormat) {
    Bitmap bitmap;
    EXPECT_TRUE(bitmap.isEmpty());
    EXPECT_EQ(bitmap.width(), 0);
    EXPECT_EQ(bitmap.height(), 0);
    EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::Device);
    EXPECT_EQ(bitmap.byteSize(), 0u);
    EXPECT_EQ(bitmap.pixel(0, 0), kInvalidColour);
}

TEST(BitmapStorage, SizedBitmap_IsWhiteDeviceFormatWithOpaqueUnusedByte) {
    Bitmap bitmap(3, 2);
    EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::Device);
    EXPECT_TRUE(hasColours(bitmap, {{kWhite, kWhite, kWhite}, {kWhite, kWhite, kWhite}}));
    // The colour check above cannot see the fourth byte of a pixel, so row 1 is also read raw: 3
    // pixels of 4 bytes make 12 bytes, and each must be 0xFF.
    const std::uint8_t* row = bitmap.scanLine(1);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(row[i], 0xFF) << "byte " << i;
}

// The stride is the row's bits rounded up to whole 32-bit words. A 1-bit row of 33 pixels needs
// two words, so 8 bytes; a 24-bit row of 5 pixels has 120 bits and takes four words, so 16 bytes.
// 15-bit pixels occupy 16 bits each, which makes 3 of them 6 bytes, padded to 8.
TEST(BitmapStorage, RowStride_IsPaddedToFourBytes) {
    struct Case {
        PixelFormat format;
        int width;
        std::size_t stride;
    } cases[] = {
        {PixelFormat::Bits1, 1, 4},   {PixelFormat::Bits1, 32, 4},  {PixelFormat::Bits1, 33, 8},
        {PixelFormat::Bits4, 8, 4},   {PixelFormat::Bits4, 9, 8},   {PixelFormat::Bits8, 5, 8},
        {PixelFormat::Bits15, 3, 8},  {PixelFormat::Bits16, 2, 4},  {PixelFormat::Bits24, 1, 4},
        {PixelFormat::Bits24, 5, 16}, {PixelFormat::Bits32, 3, 12}, {PixelFormat::Device, 1, 4},
    };
    for (const Case& c : cases) {
        Bitmap bitmap(c.width, 2);
        bitmap.setPixelFormat(c.format);
        EXPECT_EQ(bitmap.stride(), c.stride) << formatCode(c.format) << " width " << c.width;
        EXPECT_EQ(bitmap.byteSize(), 2 * c.stride);
        // Rows lie top-down and next to each other in memory: row 1 starts exactly one stride
        // after row 0, with a positive distance.
        EXPECT_EQ(bitmap.scanLine(1) - bitmap.scanLine(0), std::ptrdiff_t(c.stride));
    }
}

// A pixel written at (1, 0) of a 3x2 bitmap, checked in the raw bytes of row 0.
TEST(BitmapStorage, SetPixel_StoresTheFormatsOwnRowLayout) {
    // Pixels 0 and 2 stay white, so each expected row also shows that the write left its
    // neighbours alone. At 4 bits the row is 15, 9, 15 and an unused half byte of zero, giving F9
    // F0. At 1 bit it is 1, 0, 1 and five unused zero bits, giving A0.
    struct Case {
        PixelFormat format;
        Colour colour;
        std::vector<std::uint8_t> row0; // leading bytes of row 0
    } cases[] = {
        {PixelFormat::Device, rgb(1, 2, 3), {0xFF, 0xFF, 0xFF, 0xFF, 3, 2, 1, 0xFF}},
        {PixelFormat::Bits32, rgb(1, 2, 3), {0xFF, 0xFF, 0xFF, 0xFF, 3, 2, 1, 0xFF}},
        {PixelFormat::Bits24, rgb(1, 2, 3), {0xFF, 0xFF, 0xFF, 3, 2, 1}},
        // 5-6-5 red is 0xF800, stored little-endian; white is 0xFFFF.
        {PixelFormat::Bits16, kRed, {0xFF, 0xFF, 0x00, 0xF8}},
        {PixelFormat::Bits16, kGreen, {0xFF, 0xFF, 0xE0, 0x07}},
        {PixelFormat::Bits16, kBlue, {0xFF, 0xFF, 0x1F, 0x00}},
        // 5-5-5 white is 0x7FFF, red 0x7C00, green 0x03E0.
        {PixelFormat::Bits15, kRed, {0xFF, 0x7F, 0x00, 0x7C}},
        {PixelFormat::Bits15, kGreen, {0xFF, 0x7F, 0xE0, 0x03}},
        // Palette formats: VGA red is entry 9, white 15; most significant bits first.
        {PixelFormat::Bits4, kRed, {0xF9, 0xF0}},
        {PixelFormat::Bits1, kBlack, {0xA0}},
    };
    for (const Case& c : cases) {
        Bitmap bitmap(3, 2);
        bitmap.setPixelFormat(c.format);
        bitmap.setPixel(1, 0, c.colour);
        // Just as many bytes are compared as the case lists, so padding beyond them may hold
        // anything.
        const std::vector<std::uint8_t> row(bitmap.scanLine(0), bitmap.scanLine(0) + c.row0.size());
        EXPECT_EQ(row, c.row0) << "format " << formatCode(c.format);
    }
}

// Reads outside the picture return kInvalidColour and writes there are ignored without an error.
// The last column and row are tried as well, so a bound that is one too strict fails just like one
// that is too loose.
TEST(BitmapStorage, PixelAccess_StopsExactlyAtTheEdges) {
    Bitmap bitmap = makeF();
    EXPECT_EQ(bitmap.pixel(0, 0), kRed);
    EXPECT_EQ(bitmap.pixel(kFWidth - 1, kFHeight - 1), kBlue);
    for (auto [x, y] : {std::pair{-1, 0},
                        {0, -1},
                        {kFWidth, 0},
                        {0, kFHeight},
                        {kFWidth, kFHeight},
                        {-1000, 2}}) {
        EXPECT_EQ(bitmap.pixel(x, y), kInvalidColour) << x << "," << y;
        // Nothing is checked right after this write; the comparison after the loop shows that none
        // of these writes landed anywhere in the picture.
        bitmap.setPixel(x, y, kGreen);
    }
    EXPECT_TRUE(sameColours(bitmap, makeF()));
    bitmap.setPixel(kFWidth - 1, kFHeight - 1, kGreen);
    EXPECT_EQ(bitmap.pixel(kFWidth - 1, kFHeight - 1), kGreen);
}

TEST(BitmapStorage, SizeChange_KeepsTopLeftAndMakesNewPixelsWhite) {
    // Ink and paper that each format holds exactly and that differ from white.
    struct Case {
        PixelFormat format;
        Colour ink, paper;
    } cases[] = {
        {PixelFormat::Device, kRed, kBlue}, {PixelFormat::Bits1, kBlack, kWhite},
        {PixelFormat::Bits4, kRed, kBlue},  {PixelFormat::Bits8, kRed, kBlue},
        {PixelFormat::Bits15, kRed, kBlue}, {PixelFormat::Bits16, kRed, kBlue},
        {PixelFormat::Bits24, kRed, kBlue}, {PixelFormat::Bits32, kRed, kBlue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(formatCode(c.format));
        // The sizes cover growing both ways, shrinking both ways, adding rows only, and growing
        // wide while losing rows. At 1 bit, going from 6 to 9 columns keeps the stride at 4 bytes,
        // so the new columns take over bits that were row padding and must be set to white
        // explicitly. Going to 33 columns moves to an 8-byte stride, so rows have to be laid out
        // anew.
        for (auto [w, h] : {std::pair{9, 7}, {3, 2}, {kFWidth, 8}, {33, 1}}) {
            // The bitmap is built afresh for each size, so no resize starts from the result of an
            // earlier one.
            Bitmap bitmap = makeF(c.ink, c.paper);
            bitmap.setPixelFormat(c.format);
            bitmap.setSize(w, h);
            EXPECT_EQ(bitmap.pixelFormat(), c.format);
            ASSERT_EQ(bitmap.width(), w);
            ASSERT_EQ(bitmap.height(), h);
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    // Old pixels keep their coordinates, so the overlap of old and new size shows
                    // the F and everything to its right or below is white.
                    const Colour expected =
                        x < kFWidth && y < kFHeight ? (fIsInk(x, y) ? c.ink : c.paper) : kWhite;
                    ASSERT_EQ(bitmap.pixel(x, y), expected)
                        << x << "," << y << " in " << w << "x" << h;
                }
        }
    }
}

TEST(BitmapStorage, SetWidthThenHeight_OnNewBitmapMakesWhiteDeviceBitmap) {
    Bitmap bitmap;
    // A width without a height still holds no pixels. The width is remembered, though, so setting
    // the height alone is enough to get the 4x2 picture.
    bitmap.setWidth(4);
    EXPECT_TRUE(bitmap.isEmpty());
    bitmap.setHeight(2);
    EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::Device);
    EXPECT_TRUE(
        hasColours(bitmap, {{kWhite, kWhite, kWhite, kWhite}, {kWhite, kWhite, kWhite, kWhite}}));
}

TEST(BitmapStorage, EmptiedBitmap_KeepsItsFormatAndRegrowsWhite) {
    Bitmap bitmap = makeF();
    bitmap.setPixelFormat(PixelFormat::Bits8);
    // Emptying through the width drops the pixels but keeps the height of 5. That is why the later
    // setWidth(2) brings back five rows, all white, with nothing left of the F.
    bitmap.setWidth(0);
    EXPECT_TRUE(bitmap.isEmpty());
    EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::Bits8);
    EXPECT_EQ(bitmap.byteSize(), 0u);
    bitmap.setWidth(2);
    EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::Bits8);
    EXPECT_TRUE(hasColours(bitmap, {{kWhite, kWhite},
                                    {kWhite, kWhite},
                                    {kWhite, kWhite},
                                    {kWhite, kWhite},
                                    {kWhite, kWhite}}));
}

// Both the constructor and setSize turn a negative side into 0 instead of raising an error.
TEST(BitmapStorage, NegativeSize_CountsAsZero) {
    Bitmap bitmap(-3, 4);
    EXPECT_TRUE(bitmap.isEmpty());
    EXPECT_EQ(bitmap.width(), 0);
    bitmap.setSize(2, -1);
    EXPECT_EQ(bitmap.height(), 0);
}

// A size that is refused must leave the old picture whole, so the size has to be checked and the
// memory obtained before anything is given up. 100000 x 100000 at 4 bytes is 40 billion bytes,
// more than 32-bit arithmetic can hold; 30000 x 20000 is 2.4 billion, just above the signed 32-bit
// range.
TEST(BitmapStorage, HugeSize_RaisesErrorAndKeepsPicture) {
    Bitmap bitmap = makeF();
    EXPECT_THROW(bitmap.setSize(100000, 100000), Error);
    EXPECT_THROW(bitmap.setWidth(0x7FFFFFFF), Error);
    EXPECT_THROW(bitmap.setSize(30000, 20000), Error);
    EXPECT_TRUE(sameColours(bitmap, makeF()));
    // The limit is on memory: fewer bits per pixel fit where 32 bits do not.
    Bitmap narrow;
    // The format has to be chosen while the bitmap is empty: at 32 bits per pixel this size is
    // refused, as shown above. At 1 bit a row takes 3752 bytes and the picture about 75 million.
    narrow.setPixelFormat(PixelFormat::Bits1);
    narrow.setSize(30000, 20000);
    EXPECT_EQ(narrow.pixel(29999, 19999), kWhite);
    // Converting is held to the same memory limit, and a refused conversion leaves the bitmap in
    // its old format.
    EXPECT_THROW(narrow.setPixelFormat(PixelFormat::Bits32), Error);
    EXPECT_EQ(narrow.pixelFormat(), PixelFormat::Bits1);
}

// The flag in kPaletteRelative affects the choice of a palette entry; formats without a palette
// store the plain colour and the flag does not come back when read. At 4 bits, red 200 is 55 away
// from 255 but 72 from 128, so it becomes kRed, while red 100 is nearer to 128 than to 0. At 1
// bit, dark red is closer to black than to white.
TEST(BitmapStorage, PaletteRelativeColour_TakesNearestEntryOnlyWithPalette) {
    const Colour nearWhite = kPaletteRelative | rgb(254, 253, 252);
    const Colour darkRed = kPaletteRelative | rgb(200, 0, 0);
    struct Case {
        PixelFormat format;
        Colour written, read;
    } cases[] = {
        {PixelFormat::Device, nearWhite, rgb(254, 253, 252)},
        {PixelFormat::Bits24, darkRed, rgb(200, 0, 0)},
        {PixelFormat::Bits8, nearWhite, kWhite},
        {PixelFormat::Bits4, darkRed, kRed},
        {PixelFormat::Bits4, kPaletteRelative | rgb(100, 0, 0), rgb(128, 0, 0)},
        {PixelFormat::Bits1, darkRed, kBlack},
    };
    for (const Case& c : cases) {
        Bitmap bitmap(2, 2);
        bitmap.setPixelFormat(c.format);
        bitmap.setPixel(1, 1, c.written);
        EXPECT_EQ(bitmap.pixel(1, 1), c.read) << "format " << formatCode(c.format);
        EXPECT_EQ(bitmap.pixel(0, 0), kWhite);
    }
}

TEST(BitmapStorage, Assign_MakesIndependentCopyWithFormatAndPalette) {
    Bitmap original = makeF();
    original.setPixelFormat(PixelFormat::Bits4);
    Bitmap copy;
    copy = original;
    EXPECT_EQ(copy.pixelFormat(), PixelFormat::Bits4);
    EXPECT_EQ(copy.palette(), original.palette());
    EXPECT_TRUE(sameColours(copy, original));

    copy.setPixel(0, 0, kGreen);
    // A raw write must be as private to the copy as setPixel is. At 4 bits this single byte holds
    // the first two pixels of row 4.
    copy.scanLine(4)[0] = 0;
    EXPECT_EQ(original.pixel(0, 0), kRed);
    EXPECT_EQ(original.pixel(0, 4), kRed);

    // The other direction: once the copy is constructed, resizing the original must not reach it.
    const Bitmap constructed(original);
    original.setSize(1, 1);
    EXPECT_EQ(constructed.width(), kFWidth);
    EXPECT_EQ(constructed.pixel(3, 0), kRed);
}

TEST(BitmapStorage, Assign_IntoLargerOrSmallerBitmapGivesExactCopy) {
    // The picture passes through 800 bytes, 40 bytes at 1 bit, 120 bytes for the F, 800 again and
    // finally none. Each assignment must take the size, format and pixels of its source, whatever
    // the target held before.
    Bitmap bitmap = makeCoordinateBitmap(20, 10);
    bitmap.setPixelFormat(PixelFormat::Bits1); // keeps its larger block
    bitmap = makeF();
    EXPECT_EQ(bitmap.pixelFormat(), PixelFormat::Device);
    // The byte size follows from the picture, 6 x 4 x 5 = 120, and not from the larger block that
    // may still be held.
    EXPECT_EQ(bitmap.byteSize(), std::size_t(kFWidth * 4 * kFHeight));
    EXPECT_TRUE(sameColours(bitmap, makeF()));
    bitmap = makeCoordinateBitmap(20, 10);
    EXPECT_TRUE(sameColours(bitmap, makeCoordinateBitmap(20, 10)));
    bitmap = Bitmap();
    EXPECT_TRUE(bitmap.isEmpty());
    EXPECT_EQ(bitmap.byteSize(), 0u);
}

// Moving hands the pixels over and leaves an empty bitmap that can be sized again; the pixel it
// then grows is white, not a remnant of the F.
TEST(BitmapStorage, Move_LeavesSourceEmptyAndUsable) {
    Bitmap source = makeF();
    Bitmap target(std::move(source));
    EXPECT_TRUE(sameColours(target, makeF()));
    EXPECT_TRUE(source.isEmpty()); // NOLINT(bugprone-use-after-move)
    source.setSize(2, 1);
    EXPECT_EQ(source.pixel(1, 0), kWhite);
}

// The handler reports changes of the whole picture. Setters that are given the value already in
// place stay silent, and so do pixel writes, whether through setPixel or through the raw row.
TEST(BitmapStorage, ChangeHandler_ToldOfSizeFormatAndAssignOnly) {
    Bitmap bitmap = makeF();
    int changes = 0;
    bitmap.setChangeHandler([&] { ++changes; });

    bitmap.setSize(kFWidth, kFHeight); // same size
    bitmap.setPixelFormat(PixelFormat::Device);
    bitmap.setPixel(1, 1, kGreen);
    bitmap.scanLine(0)[0] = 7;
    EXPECT_EQ(changes, 0);

    // Each effective change must raise the count by exactly one, so a setter that signals twice on
    // its way fails too.
    bitmap.setWidth(8);
    EXPECT_EQ(changes, 1);
    bitmap.setPixelFormat(PixelFormat::Bits24);
    EXPECT_EQ(changes, 2);
    // Assigning from a temporary and from a const bitmap are both tried. Neither source has a
    // handler, and the count still rises, so the target keeps its own handler through an
    // assignment.
    bitmap = makeF();
    EXPECT_EQ(changes, 3);
    const Bitmap other = makeF(kGreen);
    bitmap = other;
    EXPECT_EQ(changes, 4);

    // The handler stays with its object: a copy does not call it.
    Bitmap copy(bitmap);
    // A handler carried along by the copy would raise the count to 5 here.
    copy.setWidth(1);
    EXPECT_EQ(changes, 4);
}

TEST(BitmapStorage, EveryFormat_ReadsBackWhiteAfterSizing) {
    for (PixelFormat format : kAllFormats) {
        Bitmap bitmap;
        // The format is set before there are pixels, so sizing itself must fill with the format's
        // own white: 1 at 1 bit, 15 at 4 bits, 0x7FFF at 15 bits. A plain fill with one value for
        // all formats need not read back as white.
        bitmap.setPixelFormat(format);
        bitmap.setSize(5, 3);
        EXPECT_EQ(bitmap.pixelFormat(), format);
        EXPECT_EQ(bitmap.palette().empty(), !hasPalette(format));
        for (Colour c : pixelsOf(bitmap))
            ASSERT_EQ(c, kWhite) << "format " << formatCode(format);
    }
}

TEST(BitmapStorage, PixelMemory_KeepsBytesAcrossSmallAndMappedBlocks) {
    using detail::PixelMemory;
    // The pattern i * 7, cut to a byte, repeats only after 256 bytes, so shifted or lost data
    // shows up in the first 1000 bytes.
    PixelMemory memory(1000); // from the heap
    for (std::size_t i = 0; i < memory.size(); ++i)
        memory.data()[i] = std::uint8_t(i * 7);
    // Grown past the mapping size, then grown again inside a mapping.
    for (std::size_t size : {PixelMemory::kMapThreshold + 3, 5 * PixelMemory::kMapThreshold}) {
        memory.resize(size);
        ASSERT_EQ(memory.size(), size);
        for (std::size_t i = 0; i < 1000; ++i)
            ASSERT_EQ(memory.data()[i], std::uint8_t(i * 7)) << size << " at " << i;
        memory.data()[size - 1] = 0x5A; // every byte of it can be written
    }
    // The copy is made at the largest size, so both its first and its last byte are checked: the
    // first for independence, the last for a copy of the full length.
    PixelMemory copy(memory);
    copy.data()[0] = 0xEE;
    EXPECT_EQ(memory.data()[0], 0);
    EXPECT_EQ(copy.data()[5 * PixelMemory::kMapThreshold - 1], 0x5A);
    // Assigning a small block over a mapped one, and shrinking, keep the leading bytes.
    PixelMemory small(16);
    std::memset(small.data(), 0x11, 16);
    copy = small;
    ASSERT_EQ(copy.size(), 16u);
    EXPECT_EQ(copy.data()[15], 0x11);
    // Shrinking from the large mapping to 2000 bytes must still keep the first 1000; byte 999 is
    // 6993 modulo 256, which is 81.
    memory.resize(2000);
    EXPECT_EQ(memory.data()[999], std::uint8_t(999 * 7));
    memory.clear();
    EXPECT_TRUE(memory.empty());
}

// Pages asked for ahead keep what was written and stay zero where nothing was, also from
// and to the middle of a page.
TEST(BitmapStorage, PopulatedPages_KeepTheirBytes) {
    const std::size_t size = 3 * detail::PixelMemory::kMapThreshold + 5;
    std::uint8_t* block = mapPixelBlock(size);
    ASSERT_NE(block, nullptr);
    const std::size_t written = size / 3;
    for (std::size_t i = 0; i < written; ++i)
        block[i] = std::uint8_t(i * 13 + 1);
    populatePixelPages(block + written / 2 + 3, size - written / 2 - 3);
    populatePixelPages(block + 1, written - 1);
    for (std::size_t i = 0; i < size; ++i)
        ASSERT_EQ(block[i], i < written ? std::uint8_t(i * 13 + 1) : 0) << "at " << i;
    unmapPixelBlock(block, size);
}

// While freed blocks may be kept, the next picture about as large takes the pixel memory
// of the one freed before; written as a new bitmap, it shows nothing of the old pixels.
TEST(BitmapStorage, FreedPictureMemory_ServesTheNextPictureOfItsSizeWhileKept) {
    struct Restore {
        ~Restore() { keepSparePixelBlocks(false); }
    } restore;
    keepSparePixelBlocks(true);
    Bitmap first = Bitmap::unwritten(1000, 700);
    std::memset(first.scanLine(0), 0x5A, first.byteSize());
    const std::uint8_t* const block = first.scanLine(0);
    first = Bitmap();
    EXPECT_GE(sparePixelBytes(), std::size_t(1000) * 700 * 4);

    // Much smaller or larger pictures get blocks of their own; the kept one waits.
    const Bitmap smaller = Bitmap::unwritten(600, 500);
    const Bitmap larger = Bitmap::unwritten(1000, 800);
    EXPECT_NE(smaller.scanLine(0), block);
    EXPECT_NE(larger.scanLine(0), block);
    EXPECT_GT(sparePixelBytes(), 0u);

    const Bitmap white(990, 700);
    EXPECT_EQ(white.scanLine(0), block);
    EXPECT_EQ(sparePixelBytes(), 0u);
    for (int y = 0; y < white.height(); ++y)
        for (int x = 0; x < white.width(); ++x)
            ASSERT_EQ(white.pixel(x, y), kWhite) << x << "," << y;
}

TEST(BitmapStorage, FreedPictureMemory_GoesBackWhenReleasedOrNotKept) {
    keepSparePixelBlocks(true);
    Bitmap::unwritten(1000, 700) = Bitmap();
    EXPECT_GT(sparePixelBytes(), 0u);
    releaseSparePixelBlocks();
    EXPECT_EQ(sparePixelBytes(), 0u);

    Bitmap::unwritten(1000, 700) = Bitmap();
    keepSparePixelBlocks(false); // gives back the one kept
    EXPECT_EQ(sparePixelBytes(), 0u);
    Bitmap::unwritten(1000, 700) = Bitmap();
    EXPECT_EQ(sparePixelBytes(), 0u);
}

} // namespace
} // namespace velamo
