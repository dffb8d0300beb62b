// The canvas tool's state machine against the document and a view that only writes down what
// it is shown: no window. The picture is one whose every pixel tells its place.
#include "editor/canvas_tool.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velamo::test {
namespace {

class RecordingCanvas : public CanvasView {
  public:
    FrameBounds frame;
    QString width, height;
    std::vector<std::string> log;

    ScrollPos scrollPos() const override { return {}; }
    FrameBounds frameBounds() const override { return frame; }
    void setFrame(const FrameBounds& bounds) override { frame = bounds; }
    void hideFrame() override {
        frame.height = 0;
        frame.width = 0;
    }
    void showCursor(int, int, Colour, std::uint8_t) override {}
    void showWidth(const QString& text) override { width = text; }
    void showHeight(const QString& text) override { height = text; }
    void clearSize() override { width = height = QString(); }
    void showPenColour(Colour) override { log.push_back("pen colour"); }
    void setImageEnabled(bool enabled) override {
        log.push_back(enabled ? "image enabled" : "image disabled");
    }
};

class CanvasToolTest : public testing::Test {
  protected:
    void SetUp() override {
        document.shiftFlag = '0';
        freshPicture();
    }
    void freshPicture() { document.picture.assign(makeCoordinateBitmap(100, 80)); }
    QSize pictureSize() const { return {document.picture.width(), document.picture.height()}; }

    HistoryStore history;
    EditorDocument document{history};
    RecordingCanvas view;
    CanvasTool tool{document, view};
};

TEST_F(CanvasToolTest, TrimAtTheGuideLineCutsTheDocument) {
    struct Case {
        Tool trim;
        QString shown;
        bool vertical;
        QSize left;
        QPoint firstKept;
    } cases[] = {
        {Tool::TrimRight, "70 sil", true, {31, 80}, {0, 0}},
        {Tool::TrimLeft, "30 sil", true, {69, 80}, {30, 0}},
        {Tool::TrimBottom, "60 sil", false, {100, 21}, {0, 0}},
        {Tool::TrimTop, "20 sil", false, {100, 59}, {0, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown.toStdString());
        freshPicture();
        view.log.clear();
        document.setTool(c.trim);
        tool.mouseMove(31, 21);
        tool.mouseMove(30, 20);
        EXPECT_EQ(c.vertical ? view.width : view.height, c.shown);
        tool.frameMouseDown(Qt::RightButton);
        EXPECT_EQ(pictureSize(), c.left);
        EXPECT_EQ(document.picture.bitmap().pixel(0, 0),
                  coordinateColour(c.firstKept.x(), c.firstKept.y()));
        EXPECT_EQ(history.at(history.count() - 1).label, QStringLiteral("Kırpma"));
        EXPECT_EQ(document.tool(), Tool::Pointer);
        EXPECT_EQ(view.log, (std::vector<std::string>{"image disabled", "image enabled"}));
    }
}

TEST_F(CanvasToolTest, DragThenCropKeepsTheSelectionUpToTheLastMove) {
    document.setTool(Tool::Select);
    tool.mouseDown(10, 10);
    tool.mouseMove(25, 20);
    tool.mouseMove(20, 30);
    EXPECT_TRUE(document.selecting);
    tool.mouseUp();
    EXPECT_FALSE(document.selecting);
    EXPECT_EQ(view.width, QStringLiteral("9"));
    EXPECT_EQ(view.height, QStringLiteral("19"));
    tool.crop();
    EXPECT_EQ(pictureSize(), QSize(9, 19));
    EXPECT_EQ(document.picture.bitmap().pixel(0, 0), coordinateColour(10, 10));
    EXPECT_EQ(history.count(), 1);
    EXPECT_EQ(view.frame.width, 0);
    EXPECT_TRUE(view.width.isEmpty());
    EXPECT_EQ(document.tool(), Tool::Pointer);
}

TEST_F(CanvasToolTest, ColourPickTakesThePressPointAndGoesBackToThePointer) {
    document.setTool(Tool::ColourPick);
    tool.mouseDown(3, 4);
    tool.click();
    EXPECT_EQ(document.penColour, coordinateColour(3, 4));
    EXPECT_EQ(view.log, std::vector<std::string>{"pen colour"});
    EXPECT_EQ(document.tool(), Tool::Pointer);
}

} // namespace
} // namespace velamo::test

namespace velamo::test {
namespace {

TEST_F(CanvasToolTest, HidingAreaIsTheShownSelectionClippedElseTheWholePicture) {
    EXPECT_EQ(tool.hidingArea(), QRect(0, 0, 100, 80)); // no frame
    document.selection = {90, -5, 130, 30};
    view.frame = {90, 0, 40, 30};
    document.setTool(Tool::Select);
    EXPECT_EQ(tool.hidingArea(), QRect(90, 0, 10, 30));
    document.selection = {120, 0, 130, 30}; // nothing of the picture: nothing to hide
    EXPECT_TRUE(tool.hidingArea().isEmpty());
    document.setTool(Tool::TrimRight); // the frame is its guide line
    EXPECT_EQ(tool.hidingArea(), QRect(0, 0, 100, 80));
}

} // namespace
} // namespace velamo::test
