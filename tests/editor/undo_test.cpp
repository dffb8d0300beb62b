// Undo and redo: every picture command undone and redone to the exact pixels, format and
// image size, the history left alone; the stack's memory bound; the keys in the window.
#include "editor/editor_commands.h"
#include "editor/frm_img_duzenle.h"
#include "support/fixtures.h"
#include "widgets/spin_edit.h"

#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <random>
#include <string>

namespace velamo::test {
namespace {

// The F inverted: red and blue become cyan and yellow.
const Colour kCyan = rgb(0, 255, 255);
const Colour kYellow = rgb(255, 255, 0);

class SizedView : public PictureView {
  public:
    QSize image;
    QSize imageSize() const override { return image; }
    void sizeImage(QSize size) override { image = size; }
    void repaintNow() override {}
    void repaintNextChangeIn(const QRect&) override {}
    void showTool(Tool) override {}
};

struct Edit {
    std::string name;
    std::function<void(EditorDocument&)> run;
};

// Its name in the test's log, instead of its bytes.
void PrintTo(const Edit& edit, std::ostream* out) {
    *out << edit.name;
}

void stroke(EditorDocument& d) {
    d.penColour = kGreen;
    d.penWidth = 1;
    d.beginStep();
    beginStroke(d, QPoint(1, 1));
    continueStroke(d, QPoint(4, 3));
    endStroke(d);
    d.endStep();
}

class UndoEdits : public testing::TestWithParam<Edit> {
  protected:
    void SetUp() override {
        document.setView(&view);
        document.picture.assign(makeF());
        view.image = QSize(kFWidth, kFHeight);
        // A first entry to restore: the F turned grey.
        Bitmap grey = makeF(kWhite, kBlack);
        history.add(QStringLiteral("Kırpma"), grey);
    }
    HistoryStore history;
    EditorDocument document{history};
    SizedView view;
};

TEST_P(UndoEdits, UndoneAndRedoneToTheExactPictureAndImageSize) {
    GetParam().run(document);
    const Bitmap after = document.picture.bitmap();
    const QSize afterImage = view.image;
    const int entries = history.count();
    ASSERT_FALSE(after.width() == kFWidth && after.height() == kFHeight &&
                 after.pixelFormat() == makeF().pixelFormat() && sameColours(after, makeF()))
        << "the edit changed nothing";

    ASSERT_TRUE(document.undo());
    EXPECT_TRUE(sameColours(document.picture.bitmap(), makeF()));
    EXPECT_EQ(document.picture.bitmap().pixelFormat(), makeF().pixelFormat());
    EXPECT_EQ(view.image, QSize(kFWidth, kFHeight));
    EXPECT_FALSE(document.undo()); // the capture's picture is the first state

    ASSERT_TRUE(document.redo());
    EXPECT_TRUE(sameColours(document.picture.bitmap(), after));
    EXPECT_EQ(document.picture.bitmap().pixelFormat(), after.pixelFormat());
    EXPECT_EQ(document.picture.bitmap().palette(), after.palette());
    EXPECT_EQ(view.image, afterImage);
    EXPECT_FALSE(document.redo());
    EXPECT_EQ(history.count(), entries); // undo is no history
}

INSTANTIATE_TEST_SUITE_P(
    EveryCommand, UndoEdits,
    testing::Values(
        Edit{"Stroke", stroke},
        Edit{"Crop",
             [](EditorDocument& d) {
                 d.selection = {1, 0, 4, 3};
                 d.edit([&] { cropToSelection(d); });
             }},
        Edit{"Resize", [](EditorDocument& d) { d.edit([&] {
                                                   resizePicture(d, {9, 4});
                                               }); }},
        Edit{"Margins",
             [](EditorDocument& d) { d.edit([&] {
                                         addMargins(d, Margins{1, 2, 3, 0});
                                     }); }},
        Edit{"Invert", [](EditorDocument& d) { d.edit([&] { invertColours(d); }); }},
        Edit{"Grey", [](EditorDocument& d) { d.edit([&] { makeGrey(d); }); }},
        Edit{"Depth4", [](EditorDocument& d) { d.edit([&] { setColourDepth(d, 2); }); }},
        Edit{"Depth1", [](EditorDocument& d) { d.edit([&] { setColourDepth(d, 1); }); }},
        Edit{"Fill",
             [](EditorDocument& d) {
                 d.edit([&] { hideUnderColour(d, QRect(1, 1, 3, 2), kBlack); });
             }},
        Edit{"Pixelate",
             [](EditorDocument& d) { d.edit([&] { hideUnderBlocks(d, QRect(0, 0, 6, 5)); }); }},
        Edit{"Restore", [](EditorDocument& d) { d.edit([&] { restoreHistoryEntry(d, 0); }); }}),
    [](const testing::TestParamInfo<Edit>& info) { return info.param.name; });

class UndoSteps : public UndoEdits {};

TEST_F(UndoSteps, ANewEditDropsWhatCouldBeRedoneAndAnUnchangedOneRecordsNothing) {
    document.edit([&] { invertColours(document); });
    document.edit([&] { makeGrey(document); });
    document.edit([] {}); // changes nothing: no step
    EXPECT_EQ(document.undoStack().count(), 3);
    ASSERT_TRUE(document.undo());
    document.edit([&] { resizePicture(document, {3, 3}); });
    EXPECT_FALSE(document.redo());
    ASSERT_TRUE(document.undo());
    ASSERT_TRUE(document.undo());
    EXPECT_TRUE(sameColours(document.picture.bitmap(), makeF()));
}

TEST_F(UndoSteps, ACommandThatFailsLeavesNoStep) {
    EXPECT_ANY_THROW(document.edit([&] { addMargins(document, Margins{2147483647, 9, 0, 0}); }));
    EXPECT_FALSE(document.undo());
}

TEST_F(UndoSteps, ACaptureStartsAFreshStack) {
    document.edit([&] { invertColours(document); });
    document.startFreshUndo();
    document.picture.assign(makeF(kGreen, kWhite));
    EXPECT_FALSE(document.undo());
    document.edit([&] { invertColours(document); });
    ASSERT_TRUE(document.undo());
    EXPECT_TRUE(sameColours(document.picture.bitmap(), makeF(kGreen, kWhite)));
}

Bitmap noise(int width, int height, unsigned seed) {
    Bitmap bitmap(width, height);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.setPixel(x, y, Colour(random() & 0xFFFFFF));
    return bitmap;
}

TEST(UndoStackBound, PicturesThatShareNothingKeepTheBudgetAndOneStepBack) {
    const Bitmap first = noise(64, 64, 1);
    UndoStack stack(0); // the budget follows the picture alone: two pictures' raw bytes
    stack.start(first, QSize(64, 64));
    for (unsigned i = 2; i < 12; ++i)
        ASSERT_TRUE(stack.record(noise(64, 64, i), QSize(64, 64)));
    const std::size_t raw = first.stride() * 64;
    EXPECT_LE(stack.bytesHeld(), stack.budgetFor(raw) + raw * 2); // at most the two kept
    EXPECT_EQ(stack.count(), 2);
    EXPECT_TRUE(stack.canUndo());
    const UndoStack::State* back = stack.undo();
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(sameColours(back->bitmap->decompress(), noise(64, 64, 10)));
}

TEST(UndoStackBound, SmallChangesShareTheirBandsAndKeepManySteps) {
    Bitmap picture(64, 256); // flat, as most of a screenshot is
    UndoStack stack(0);
    stack.start(picture, QSize(64, 256));
    const std::size_t raw = picture.stride() * 256;
    for (int i = 0; i < 40; ++i) {
        picture.setPixel(i, i * 6, kRed); // one band each, as a short stroke
        ASSERT_TRUE(stack.record(picture, QSize(64, 256)));
    }
    EXPECT_EQ(stack.count(), 41);
    EXPECT_LE(stack.bytesHeld(), stack.budgetFor(raw));
    for (int i = 0; i < 40; ++i)
        ASSERT_NE(stack.undo(), nullptr);
    EXPECT_FALSE(stack.canUndo());
}

class UndoKeysInWindow : public testing::Test {
  protected:
    void SetUp() override {
        document.picture.assign(makeF());
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        document.edit([&] { invertColours(document); });
    }
    HistoryStore history;
    EditorDocument document{history};
    Timg_duzenle window{document};
};

TEST_F(UndoKeysInWindow, CtrlZUndoesCtrlYAndCtrlShiftZRedo) {
    QTest::keyClick(window.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(sameColours(document.picture.bitmap(), makeF()));
    QTest::keyClick(window.windowHandle(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(sameColours(document.picture.bitmap(), makeF(kCyan, kYellow)));
    QTest::keyClick(window.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(window.windowHandle(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(sameColours(document.picture.bitmap(), makeF(kCyan, kYellow)));
}

TEST_F(UndoKeysInWindow, ASpinEditWithFocusKeepsItsOwnCtrlZ) {
    auto* spin = new SpinEdit(&window);
    spin->setGeometry(300, 300, 60, 20);
    spin->show();
    spin->setFocus();
    const QString before = spin->text();
    QTest::keyClicks(spin, QStringLiteral("7"));
    ASSERT_TRUE(spin->canUndo());
    QTest::keyClick(window.windowHandle(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(spin->text(), before);
    EXPECT_TRUE(sameColours(document.picture.bitmap(), makeF(kCyan, kYellow))); // kept
}

} // namespace
} // namespace velamo::test
