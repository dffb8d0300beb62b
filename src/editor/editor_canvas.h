#pragma once
// The canvas of the editor window: the scroll box ScrollBox1 showing the picture imgx 1:1,
// with the selection frame Shape1 above it. What the mouse does there is the window's (its
// tools decide); the canvas answers where things are.
#include "editor/selection_rules.h"

#include <QScrollArea>

namespace velamo {

class ImageControl;
class ShapeFrame;

class EditorCanvas : public QScrollArea {
    Q_OBJECT
  public:
    explicit EditorCanvas(QWidget* parent = nullptr);

    ImageControl* imgx() const { return imgx_; }
    ShapeFrame* Shape1() const { return Shape1_; }

    // The scroll positions, the frame's bounds, and the bounds set at once (only when they
    // change: the move handler sets them at every move).
    ScrollPos scrollPos() const;
    FrameBounds frameBounds() const;
    void setFrame(const FrameBounds& bounds);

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
