// The editing commands against the document alone: no window and no dialog, the picture
// the asymmetric "F" (red on blue), and a view that writes down what it is told.
#include "editor/editor_commands.h"
#include "raster/error.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace velamo::test {
namespace {

class RecordingView : public PictureView {
  public:
    QSize image;
    mutable std::vector<std::string> log;

    QSize imageSize() const override { return image; }
    void sizeImage(QSize size) override {
        image = size;
        log.push_back("size " + std::to_string(size.width()) + "x" + std::to_string(size.height()));
    }
    void repaintNow() override { log.push_back("repaint"); }
    void repaintNextChangeIn(const QRect& area) override {
        log.push_back("repaint in " + std::to_string(area.width()) + "x" +
                      std::to_string(area.height()));
    }
    void showTool(Tool) override { log.push_back("tool"); }
};

class DocumentCommands : public testing::Test {
  protected:
    void SetUp() override {
        document.setView(&view);
        show(makeF());
    }
    // The picture as a capture leaves it: the image sized to it.
    void show(const Bitmap& bitmap) {
        document.picture.assign(bitmap);
        view.image = QSize(bitmap.width(), bitmap.height());
    }
    const Bitmap& picture() { return document.picture.bitmap(); }
    QString label(int entry) const { return history.at(entry).label; }
    Bitmap entry(int index) const { return history.at(index).bitmap->decompress(); }

    HistoryStore history;
    EditorDocument document{history};
    RecordingView view;
};

using Log = std::vector<std::string>;

TEST_F(DocumentCommands, Resize_StretchesAndRecordsThePictureBefore) {
    resizePicture(document, {12, 10});
    Bitmap expected(12, 10);
    const Bitmap f = makeF();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x)
            expected.setPixel(x, y, f.pixel(x / 2, y / 2));
    EXPECT_TRUE(sameColours(picture(), expected));
    EXPECT_EQ(view.log, Log{"size 12x10"});
    ASSERT_EQ(history.count(), 1);
    EXPECT_EQ(label(0), QStringLiteral("Kırpma"));
    EXPECT_TRUE(sameColours(entry(0), f));
}

TEST_F(DocumentCommands, Resize_ThatCannotBeDoneLeavesPictureImageAndHistory) {
    try {
        resizePicture(document, {9999999, 9999999});
        ADD_FAILURE() << "no error raised";
    } catch (const Error& e) {
        EXPECT_TRUE(e.message().startsWith(
            QStringLiteral("Resim 9999999 x 9999999 piksele boyutlandırılamadı: ")))
            << e.what();
    }
    EXPECT_TRUE(sameColours(picture(), makeF()));
    EXPECT_TRUE(view.log.empty());
    EXPECT_EQ(history.count(), 0);
}

TEST_F(DocumentCommands, Crop_KeepsTheSelectionClippedToThePictureAndRecordsTheResult) {
    // Reaching below the picture: only its rows are kept.
    document.selection = {1, 1, 4, 9};
    ASSERT_TRUE(cropToSelection(document));
    const Bitmap f = makeF();
    ASSERT_EQ(picture().width(), 3);
    ASSERT_EQ(picture().height(), 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(picture().pixel(x, y), f.pixel(x + 1, y + 1)) << x << "," << y;
    EXPECT_EQ(view.log, Log{"size 3x4"});
    ASSERT_EQ(history.count(), 1);
    EXPECT_EQ(label(0), QStringLiteral("Kırpma"));
    EXPECT_TRUE(sameColours(entry(0), picture())); // the picture after the crop
}

TEST_F(DocumentCommands, Crop_WithNothingOfThePictureLeftIsRefused) {
    for (const SelectionRect selection :
         {SelectionRect{7, 0, 9, 3}, SelectionRect{2, 2, 2, 4}, SelectionRect{4, 3, 1, 1}}) {
        document.selection = selection;
        EXPECT_FALSE(cropToSelection(document));
    }
    EXPECT_TRUE(sameColours(picture(), makeF()));
    EXPECT_TRUE(view.log.empty());
    EXPECT_EQ(history.count(), 0);
}

TEST_F(DocumentCommands, PenStroke_DrawsFromThePressAndRecordsAtTheRelease) {
    show(bitmapFromRows({{kBlue, kBlue, kBlue, kBlue, kBlue, kBlue},
                         {kBlue, kBlue, kBlue, kBlue, kBlue, kBlue},
                         {kBlue, kBlue, kBlue, kBlue, kBlue, kBlue},
                         {kBlue, kBlue, kBlue, kBlue, kBlue, kBlue}}));
    document.penColour = kGreen;
    beginStroke(document, QPoint(1, 1));
    document.penColour = kRed; // too late for this stroke
    continueStroke(document, QPoint(4, 1));
    continueStroke(document, QPoint(0, 3)); // left of the picture: the stroke pauses
    continueStroke(document, QPoint(4, 3));
    EXPECT_EQ(history.count(), 0);
    endStroke(document);

    const Colour B = kBlue, G = kGreen;
    // A thin pen leaves out each line's end pixel; the pause leaves no line behind.
    EXPECT_TRUE(hasColours(
        picture(),
        {{B, B, B, B, B, B}, {B, G, G, G, G, B}, {B, B, B, B, G, B}, {B, B, B, B, B, B}}));
    ASSERT_EQ(history.count(), 1);
    EXPECT_EQ(label(0), QStringLiteral("Çizim"));
    EXPECT_TRUE(sameColours(entry(0), picture()));
    EXPECT_EQ(view.log.size(), 2u); // one repaint area for each line drawn
}

TEST_F(DocumentCommands, Margins_FrameTheImageOnWhiteAndRecordThePictureBefore) {
    // The image shows one column less than the picture has: that column is not framed.
    view.image = QSize(5, 5);
    addMargins(document, {1, 2, 3, 0});
    ASSERT_EQ(picture().width(), 8);
    ASSERT_EQ(picture().height(), 8);
    const Bitmap f = makeF();
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            const bool inside = x >= 1 && x < 6 && y >= 3;
            EXPECT_EQ(picture().pixel(x, y), inside ? f.pixel(x - 1, y - 3) : kWhite)
                << x << "," << y;
        }
    EXPECT_EQ(view.log, Log{"size 8x8"});
    ASSERT_EQ(history.count(), 1);
    EXPECT_EQ(label(0), QStringLiteral("Marj ayarı"));
    EXPECT_TRUE(sameColours(entry(0), f));
}

TEST_F(DocumentCommands, Margins_TooLargeToHoldLeavePictureAndHistory) {
    EXPECT_THROW(addMargins(document, {0, 2147483647, 0, 0}), Error);
    EXPECT_TRUE(sameColours(picture(), makeF()));
    EXPECT_EQ(history.count(), 0);
}

TEST_F(DocumentCommands, Restore_SizesTheImageFirstAndKeepsThePicturesDepth) {
    const Bitmap f = makeF();
    history.add(QStringLiteral("Kırpma"), f);
    Bitmap lowered = makeCoordinateBitmap(9, 7);
    lowered.setPixelFormat(PixelFormat::Bits4);
    show(lowered);
    document.picture.setChangeHandler([this] { view.log.push_back("picture"); });
    restoreHistoryEntry(document, 0);
    ASSERT_FALSE(view.log.empty());
    EXPECT_EQ(view.log.front(), "size 6x5");
    EXPECT_EQ(view.log.back(), "picture");
    Bitmap expected = f;
    expected.setPixelFormat(PixelFormat::Bits4);
    EXPECT_EQ(picture().pixelFormat(), PixelFormat::Bits4);
    EXPECT_TRUE(sameColours(picture(), expected));

    view.log.clear();
    restoreHistoryEntry(document, 1); // not held: nothing
    EXPECT_TRUE(view.log.empty());
}

TEST_F(DocumentCommands, FormatCommandsRecordNoHistory) {
    invertColours(document);
    EXPECT_EQ(picture().pixel(0, 0), rgb(0, 255, 255)); // red inverted
    makeGrey(document);
    EXPECT_EQ(picture().pixelFormat(), PixelFormat::Bits24);
    setColourDepth(document, 1);
    EXPECT_EQ(picture().pixelFormat(), PixelFormat::Bits1);
    setColourDepth(document, 8); // not a depth of the menu
    EXPECT_EQ(picture().pixelFormat(), PixelFormat::Bits1);
    EXPECT_EQ(history.count(), 0);
}

// The steps a watcher of the edits is told of: those that changed the picture, each once,
// a pen stroke at its release.
TEST_F(DocumentCommands, EditHandler_ToldOfEveryStepThatChangedThePictureOnce) {
    int told = 0;
    document.setEditHandler([&] { ++told; });
    const struct {
        const char* name;
        std::function<void()> step;
        int told;
    } cases[] = {
        {"invert", [&] { document.edit([&] { invertColours(document); }); }, 1},
        {"another depth", [&] { document.edit([&] { setColourDepth(document, 1); }); }, 1},
        {"the same depth", [&] { document.edit([&] { setColourDepth(document, 1); }); }, 0},
        {"a refused crop",
         [&] {
             document.selection = {40, 40, 50, 50};
             document.edit([&] { cropToSelection(document); });
         },
         0},
        {"a crop",
         [&] {
             document.selection = {1, 1, 4, 3};
             document.edit([&] { cropToSelection(document); });
         },
         1},
        {"margins that cannot be held",
         [&] {
             const Margins tooWide{0, 0, 0x7FFFFFFF, 0};
             EXPECT_THROW(document.edit([&] { addMargins(document, tooWide); }), Error);
         },
         0},
        {"a pen stroke",
         [&] {
             document.beginStep();
             beginStroke(document, {1, 1});
             continueStroke(document, {2, 2});
             EXPECT_EQ(told, 0); // not while it is drawn
             endStroke(document);
             document.endStep();
         },
         1},
    };
    for (const auto& c : cases) {
        told = 0;
        c.step();
        EXPECT_EQ(told, c.told) << c.name;
    }
    // Without a handler the steps are told to no one.
    document.setEditHandler({});
    told = 0;
    document.edit([&] { invertColours(document); });
    EXPECT_EQ(told, 0);
}

TEST(DocumentWithoutView, TheImageIsAsLargeAsThePicture) {
    HistoryStore history;
    EditorDocument document(history);
    document.picture.assign(makeF());
    addMargins(document, {1, 1, 1, 1});
    EXPECT_EQ(document.picture.width(), kFWidth + 2);
    EXPECT_EQ(document.picture.height(), kFHeight + 2);
    EXPECT_EQ(document.picture.bitmap().pixel(1, 1), kRed);
}

} // namespace
} // namespace velamo::test
