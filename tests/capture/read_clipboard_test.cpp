// What a capture takes from the clipboard and what it does to the window afterwards.
#include "capture/read_clipboard.h"
#include "capture/read_clipboard_fixtures.h"
#include "platform/status_record.h"
#include "raster/error.h"
#include "support/log_catcher.h"

#include <gtest/gtest.h>

using namespace velamo;
using namespace velamo::test;
using Offers = std::vector<FakeClipboard::Offer>;
using Log = std::vector<std::string>;

namespace {

const std::string kCaption = "caption Velamo v.1.1 -   ";

// A host whose picture already holds the 3x2 picture, so "nothing loaded" is visible.
void preload(RecordingHost& host) {
    host.picture().assign(bitmapFromRows({{kRed, kGreen, kBlue}, {kWhite, kBlack, kRed}}));
    // Assigning the picture logs "picture changed"; clearing it lets the tests compare the log of
    // the capture alone.
    host.log.clear();
}

// Passes on the result of hasColours, so a failed expectation keeps whatever detail that gives.
testing::AssertionResult stillPreloaded(RecordingHost& host) {
    return hasColours(host.picture().bitmap(), {{kRed, kGreen, kBlue}, {kWhite, kBlack, kRed}});
}

// Whether a capture of these offers replaces the picture a host held.
bool capturesAPicture(const Offers& offers) {
    RecordingHost host;
    preload(host);
    FakeClipboard clipboard;
    clipboard.setContent(offers);
    readClipboard(host, clipboard);
    return !stillPreloaded(host);
}

} // namespace

// Blocking types match in any letter case and with parameters after a semicolon, as in
// "text/plain;charset=utf-8". The match is on the whole type, so "text/plainx" does not block.
TEST(CaptureFormats, BlockingFormatsTable) {
    const struct {
        const char* type;
        bool blocks;
    } cases[] = {
        {"text/plain", true},     {"text/plain;charset=utf-8", true},
        {"Text/Plain", true},     {"audio/x-wav", true},
        {"audio/wav", true},      {"audio/wave", true},
        {"audio/vnd.wave", true}, {"text/html", false},
        {"text/uri-list", false}, {"text/plainx", false},
        {"audio/mpeg", false},    {"image/png", false},
        {"UTF8_STRING", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isBlockingFormat(c.type), c.blocks) << c.type;
}

// A type is not readable merely because it starts with "image/": image/x-velamo is refused. Letter
// case is ignored here too.
TEST(CaptureFormats, ReadableFormatsTable) {
    const struct {
        const char* type;
        bool readable;
    } cases[] = {
        {"image/png", true},
        {"image/jpeg", true},
        {"image/bmp", true},
        {"image/gif", true},
        {"image/svg+xml", true},
        {"IMAGE/PNG", true},
        {"image/x-velamo", false},
        {"text/html", false},
        {"text/plain", false},
        {"application/x-qt-image", false},
        {"x-special/gnome-copied-files", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isReadablePictureFormat(c.type), c.readable) << c.type;
}

// Before: the owner's first readable format was read, so a Qt copy (XPM ... JPEG first) or
// a clipboard manager (JPEG first) gave a lossy or odd picture where a PNG was offered.
TEST(CaptureFormats, LosslessFormatsComeFirstAndEqualsKeepTheOwnersOrder) {
    const struct {
        const char* name;
        QStringList offered;
        QStringList fetched;
    } cases[] = {
        {"Qt",
         {"image/x-xpixmap", "image/jpeg", "image/png", "image/bmp", "image/x-portable-pixmap"},
         {"image/png", "image/bmp", "image/x-portable-pixmap", "image/x-xpixmap", "image/jpeg"}},
        {"Mutter bridging GTK",
         {"image/tiff", "image/vnd.microsoft.icon", "image/x-MS-bmp", "image/x-bmp", "image/bmp",
          "image/jpeg", "image/png"},
         {"image/png", "image/bmp", "image/vnd.microsoft.icon", "image/jpeg"}},
        {"transparency first, then the owner's order",
         {"image/x-portable-pixmap", "image/bmp", "image/svg+xml", "image/png"},
         {"image/svg+xml", "image/png", "image/x-portable-pixmap", "image/bmp"}},
        {"manager re-offering", {"image/jpeg", "image/png"}, {"image/png", "image/jpeg"}},
        {"system targets and text", {"TARGETS", "image/png", "text/plain"}, {}},
        {"nothing readable", {"text/html", "image/x-velamo"}, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatsToFetch(c.offered), c.fetched) << c.name;
}

TEST(ReadClipboard, TextOrSoundOnTheClipboardChangesNothing) {
    const QByteArray png = encode(fImage(), "PNG");
    const struct {
        const char* name;
        Offers offers;
        const char* skipped; // what the status is told, when a picture was left
    } cases[] = {
        {"text", {{"text/plain", "hello"}}, nullptr},
        {"text with charset", {{"text/plain;charset=utf-8", "hello"}}, nullptr},
        {"picture then text",
         {{"image/png", png}, {"text/plain", "hello"}},
         "text/plain beside the picture"},
        {"text then picture",
         {{"text/plain;charset=utf-8", "hello"}, {"image/png", png}},
         "text/plain beside the picture"},
        {"wave", {{"audio/x-wav", "RIFF"}}, nullptr},
        {"picture and wave",
         {{"image/png", png}, {"audio/wave", "RIFF"}},
         "audio/wave beside the picture"},
        {"vnd wave", {{"audio/vnd.wave", "RIFF"}}, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        clearStatusRecord();
        RecordingHost host;
        preload(host);
        FakeClipboard clipboard;
        clipboard.setContent(c.offers);
        clipboard.refuseOpen = true; // the test never opens the clipboard
        EXPECT_NO_THROW(readClipboard(host, clipboard));
        EXPECT_EQ(host.log, Log{});
        EXPECT_EQ(clipboard.systemOpens, 0);
        EXPECT_TRUE(clipboard.dataRequests.isEmpty());
        EXPECT_TRUE(stillPreloaded(host));
        const std::vector<HoldingRecord> said = recordedHoldings();
        if (c.skipped) {
            ASSERT_EQ(said.size(), 1u);
            EXPECT_FALSE(said[0].captured);
            EXPECT_EQ(said[0].reason, c.skipped);
        } else {
            EXPECT_TRUE(said.empty());
        }
    }
    clearStatusRecord();
}

TEST(ReadClipboard, LoadsTheFirstReadableFormatAndShowsAHiddenWindow) {
    RecordingHost host;
    preload(host);
    FakeClipboard clipboard;
    clipboard.setContent({{"TARGETS", "x"},
                          {"text/html", "<img>"},
                          {"x-special/gnome-copied-files", "copy"},
                          {"image/bmp", encode(fImage(), "BMP")},
                          {"image/x-portable-pixmap", encode(smallImage(), "PPM")}});
    readClipboard(host, clipboard);

    EXPECT_EQ(clipboard.dataRequests, QStringList{"image/bmp"});
    EXPECT_TRUE(sameColours(host.picture().bitmap(), makeF()));
    EXPECT_EQ(host.log,
              (Log{"read settings", "picture changed", "read visible", "show flag on",
                   "show window", "cut back", "size 6x5", kCaption + "[ 6 x 5 pix ]", "tick 6"}));
}

TEST(ReadClipboard, VisibleWindowIsNotShownAgain) {
    RecordingHost host;
    host.visible = true;
    FakeClipboard clipboard;
    clipboard.setContent({{"image/png", encode(smallImage(), "PNG")}});
    readClipboard(host, clipboard);
    EXPECT_EQ(host.actions(), (Log{"picture changed", "cut back", "size 3x2",
                                   kCaption + "[ 3 x 2 pix ]", "tick 6"}));
}

// Before: the first readable format was the only one tried, so an owner that listed one it
// answers with nothing (Mutter's icon types for a large picture) gave no picture at all.
TEST(ReadClipboard, AnAnswerThatCannotBeItsFormatFallsThroughToTheNext) {
    const struct {
        const char* name;
        Offers offers;
    } cases[] = {
        {"undecodable", {{"image/png", "not a png"}, {"image/bmp", encode(fImage(), "BMP")}}},
        {"no bytes", {{"image/png", ""}, {"image/bmp", encode(fImage(), "BMP")}}},
        {"truncated",
         {{"image/png", encode(fImage(), "PNG").left(40)}, {"image/bmp", encode(fImage(), "BMP")}}},
        {"another format under its name",
         {{"image/png", encode(smallImage(), "BMP")}, {"image/bmp", encode(fImage(), "BMP")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        preload(host);
        FakeClipboard clipboard;
        clipboard.setContent(c.offers);
        EXPECT_NO_THROW(readClipboard(host, clipboard));
        EXPECT_EQ(clipboard.dataRequests.size(), 2);
        EXPECT_TRUE(sameColours(host.picture().bitmap(), makeF()));
    }
}

TEST(ReadClipboard, FailedLoadKeepsOldPictureAndSavesNothing) {
    const struct {
        const char* name;
        Offers offers;
    } cases[] = {
        {"the only format undecodable", {{"image/png", "not a png"}}},
        {"every format undecodable", {{"image/png", "not a png"}, {"image/bmp", "not a bmp"}}},
        {"claims 100000 x 100000", {{"image/png", pngClaiming(100000, 100000)}}},
        {"svg unreadable", {{"image/svg+xml", "<svg"}, {"image/png", encode(fImage(), "PNG")}}},
        {"svg too large",
         {{"image/svg+xml", svgBytes("width=\"100000\" height=\"100000\"")},
          {"image/png", encode(fImage(), "PNG")}}},
        {"svg without size",
         {{"image/svg+xml", QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\"></svg>")},
          {"image/png", encode(fImage(), "PNG")}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        host.autoSave = true; // a failed load saves nothing either
        preload(host);
        FakeClipboard clipboard;
        clipboard.setContent(c.offers);
        EXPECT_NO_THROW(readClipboard(host, clipboard));

        EXPECT_TRUE(stillPreloaded(host));
        // The save settings are read as the capture starts; nothing is saved.
        EXPECT_EQ(host.log, (Log{"read settings", "cut back", "size 3x2",
                                 kCaption + "[ 3 x 2 pix ]", "tick 6"}));
        EXPECT_EQ(clipboard.systemOpens, 1);
        EXPECT_EQ(clipboard.systemCloses, 1);
    }
}

TEST(ReadClipboard, NoReadableFormatStillCutsBackAndWritesCaption) {
    RecordingHost host;
    host.picture().assign(Bitmap());
    host.log.clear();
    FakeClipboard clipboard;
    clipboard.setContent({{"text/uri-list", "file:///x"}, {"x-special/gnome-copied-files", "c"}});
    readClipboard(host, clipboard);
    EXPECT_EQ(host.log,
              (Log{"read settings", "cut back", "size 0x0", kCaption + "[ 0 x 0 pix ]", "tick 6"}));
    EXPECT_TRUE(clipboard.dataRequests.isEmpty());
    EXPECT_EQ(clipboard.systemOpens, 0) << "nothing to read: the clipboard is not opened";
}

TEST(ReadClipboard, SvgIsDrawnIntoABitmapOfItsSizeOnWhite) {
    RecordingHost host;
    FakeClipboard clipboard;
    clipboard.setContent({{"image/svg+xml", svgBytes()}, {"image/png", encode(fImage(), "PNG")}});
    readClipboard(host, clipboard);
    ASSERT_TRUE(host.picture().holdsBitmap());
    EXPECT_TRUE(hasColours(host.picture().bitmap(), {{kRed, kRed, kWhite, kWhite},
                                                     {kRed, kRed, kWhite, kWhite},
                                                     {kRed, kRed, kWhite, kWhite}}));
    EXPECT_TRUE(host.logged(kCaption + "[ 4 x 3 pix ]"));
    EXPECT_TRUE(host.logged("size 4x3"));
}

TEST(ReadClipboard, CaptionNumbersArePlainDecimal) {
    RecordingHost host;
    FakeClipboard clipboard;
    QImage wide(1234, 1, QImage::Format_RGB32);
    wide.fill(Qt::white);
    clipboard.setContent({{"image/png", encode(wide, "PNG")}});
    readClipboard(host, clipboard);
    EXPECT_TRUE(host.logged(kCaption + "[ 1234 x 1 pix ]"));
}

TEST(ReadClipboard, TickFollowsThePicturesColourDepth) {
    const struct {
        PixelFormat format;
        int entry;
    } cases[] = {
        {PixelFormat::Device, 6}, {PixelFormat::Bits1, 1},  {PixelFormat::Bits4, 2},
        {PixelFormat::Bits8, 3},  {PixelFormat::Bits15, 4}, {PixelFormat::Bits16, 5},
        {PixelFormat::Bits24, 6}, {PixelFormat::Bits32, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(formatCode(c.format));
        RecordingHost host;
        Bitmap bitmap = makeF();
        bitmap.setPixelFormat(c.format);
        host.picture().assign(bitmap);
        FakeClipboard clipboard; // nothing readable: the picture is kept as it is
        clipboard.setContent({{"text/html", "<p>"}});
        readClipboard(host, clipboard);
        EXPECT_EQ(host.log.back(), "tick " + std::to_string(c.entry));
    }
}

TEST(ReadClipboard, HeldClipboardStopsEverything) {
    RecordingHost host;
    preload(host);
    FakeClipboard clipboard;
    clipboard.setContent({{"image/png", encode(fImage(), "PNG")}});
    clipboard.refuseOpen = true;
    try {
        readClipboard(host, clipboard);
        FAIL() << "a held clipboard must raise its error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "Cannot open clipboard");
    }
    EXPECT_EQ(host.log, Log{});
    EXPECT_TRUE(clipboard.dataRequests.isEmpty());
    EXPECT_TRUE(stillPreloaded(host));
    EXPECT_EQ(clipboard.openCount(), 0);
}

TEST(CaptureFormats, TextThatIsOnlyThePicturesNameOrSource) {
    const QStringList viewer{"text/uri-list", "text/plain", "image/png"};
    const QStringList editor{"image/svg+xml", "text/plain", "image/png"};
    const QByteArray svg = svgBytes();
    const struct {
        const char* name;
        QByteArray text;
        QStringList offered;
        bool isTheName;
    } cases[] = {
        {"a picture's path", "/home/u/Pictures/logo.png", viewer, true},
        {"its file URI", "file:///home/u/Pictures/logo%20big.png\r\n", viewer, true},
        {"a path of no picture", "/home/u/notes.txt", viewer, false},
        {"a relative name", "logo.png", viewer, false},
        {"two paths", "/a/one.png\n/a/two.png", viewer, false},
        {"words", "hello", viewer, false},
        {"a path without a list of files", "/home/u/logo.png", {"text/plain", "image/png"}, false},
        {"the SVG source", "<?xml version=\"1.0\"?>\n" + svg + "\n", editor, true},
        {"SVG source without an SVG offered", svg, {"text/plain", "image/png"}, false},
        {"other markup", "<p>hello</p>", editor, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textNamesThePicture(c.text, c.offered), c.isTheName) << c.name;

    EXPECT_EQ(textToFetch(viewer), "text/plain");
    EXPECT_EQ(textToFetch(editor), "text/plain");
    EXPECT_EQ(textToFetch({"text/plain", "image/png"}), "") << "text beside a picture blocks";
    EXPECT_EQ(textToFetch({"text/uri-list", "text/plain"}), "") << "no picture";
    EXPECT_EQ(formatsToFetch(viewer), QStringList{"image/png"});
}

// Before: Eye of GNOME's copies (the picture with its path and URI) and Inkscape's (with
// the SVG source as text) were taken for text copies, and nothing said why.
TEST(ReadClipboard, APictureWhoseOnlyTextIsItsNameOrSourceIsCaptured) {
    const QByteArray png = encode(fImage(), "PNG");
    const struct {
        const char* name;
        Offers offers;
        bool captured;
    } cases[] = {
        {"image viewer",
         {{"text/uri-list", "file:///tmp/f.png\r\n"},
          {"text/plain", "/tmp/f.png"},
          {"image/png", png}},
         true},
        {"vector editor",
         {{"image/svg+xml", svgBytes()}, {"text/plain", svgBytes()}, {"image/png", png}},
         true},
        {"text with a picture and a file list",
         {{"text/uri-list", "file:///tmp/f.png\r\n"},
          {"text/plain", "some words"},
          {"image/png", png}},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LogCatcher log;
        EXPECT_EQ(capturesAPicture(c.offers), c.captured);
        EXPECT_EQ(log.count("was not captured: it offers text"), c.captured ? 0 : 1);
    }
}

// Before: a JPEG taken because every lossless format arrived cut off was saved without a
// word.
TEST(ReadClipboard, ALossyPictureTakenForCutLosslessOnesIsSaidOnce) {
    const QByteArray png = encode(fImage(), "PNG"), jpeg = encode(fImage(), "JPEG");
    const struct {
        const char* name;
        Offers offers;
        int lines;
    } cases[] = {
        {"every lossless one cut", {{"image/png", png.left(60)}, {"image/jpeg", jpeg}}, 1},
        {"a whole PNG", {{"image/jpeg", jpeg}, {"image/png", png}}, 0},
        {"only a JPEG offered", {{"image/jpeg", jpeg}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LogCatcher log;
        EXPECT_TRUE(capturesAPicture(c.offers));
        EXPECT_EQ(log.count("read from its lossy image/jpeg"), c.lines);
    }
}
