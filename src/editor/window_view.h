#pragma once
// What the document and the canvas tool see of the editor window: the canvas, the read-outs
// and the tool group.
#include "editor/canvas_tool.h"
#include "editor/editor_document.h"

class QButtonGroup;

namespace velamo {

class EditorCanvas;
class Readouts;

class WindowView final : public PictureView, public CanvasView {
  public:
    // The tool group's buttons have their tool as their id.
    WindowView(EditorCanvas& canvas, Readouts& readouts, QButtonGroup& tools)
        : canvas_(canvas), readouts_(readouts), tools_(tools) {}

    // PictureView
    QSize imageSize() const override;
    void sizeImage(QSize size) override;
    void repaintNow() override;
    void repaintNextChangeIn(const QRect& area) override;
    void showTool(Tool tool) override;

    // CanvasView
    ScrollPos scrollPos() const override;
    FrameBounds frameBounds() const override;
    void setFrame(const FrameBounds& bounds) override;
    void hideFrame() override;
    void showCursor(int x, int y, Colour colour, std::uint8_t unit) override;
    void showWidth(const QString& text) override;
    void showHeight(const QString& text) override;
    void clearSize() override;
    void showPenColour(Colour colour) override;
    void setImageEnabled(bool enabled) override;

  private:
    EditorCanvas& canvas_;
    Readouts& readouts_;
    QButtonGroup& tools_;
};

} // namespace velamo
