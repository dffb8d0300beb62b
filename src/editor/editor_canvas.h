#pragma once
// The canvas of the editor window: the scroll box ScrollBox1 showing the picture imgx 1:1,
// with the selection frame Shape1 above it. What the mouse does there goes to the canvas
// tool; the canvas answers where things are.
#include "editor/selection_rules.h"

#include <QScrollArea>

namespace velamo {

class CanvasTool;
class ImageControl;
class Picture;
class ShapeFrame;

class EditorCanvas : public QScrollArea {
    Q_OBJECT
  public:
    // Shows picture, which must outlive the canvas.
    explicit EditorCanvas(Picture& picture, QWidget* parent = nullptr);

    // The mouse on the picture and on the frame goes to tool from now on.
    void useTool(CanvasTool& tool);

    // The scroll positions, the frame's bounds, and the bounds set at once (only when they
    // change: the move handler sets them at every move).
    ScrollPos scrollPos() const;
    FrameBounds frameBounds() const;
    void setFrame(const FrameBounds& bounds);
    // Height, then width to 0.
    void hideFrame();

    // The image control: its size (height first, then width, when set), its repaints,
    // whether it takes the mouse and whether it shows.
    QSize imageSize() const;
    void sizeImage(QSize size);
    void repaintImageNow();
    void repaintImageNextChangeIn(const QRect& area);
    void setImageEnabled(bool enabled);
    void setImageShown(bool shown);

    void nameForScreenReaders();

    // The line the empty canvas shows.
    static const QString kEmptyHint;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    ImageControl* imgx_ = nullptr;
    ShapeFrame* Shape1_ = nullptr;
};

} // namespace velamo
