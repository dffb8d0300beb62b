#pragma once
// The frame Shape1: a rectangle lying above the picture, transparent inside, whose dotted
// one-pixel outline inverts whatever lies beneath it, so it shows on any picture. It keeps
// its bounds as set, negative sizes included (a frame dragged backwards reads back its
// negative width); only its shown extent is clipped to zero. Left and top are in the client
// coordinates of the scrolling box around it: when the box scrolls, they change, as the
// children of a box that scrolls by moving them do.
#include <QWidget>

namespace velamo {

class ShapeFrame : public QWidget {
    Q_OBJECT
  public:
    explicit ShapeFrame(QWidget* parent = nullptr);

    int shapeLeft() const;
    int shapeTop() const;
    int shapeWidth() const { return width_; }
    int shapeHeight() const { return height_; }
    void setShapeLeft(int left);
    void setShapeTop(int top);
    void setShapeWidth(int width);
    void setShapeHeight(int height);
    void setShapeBounds(int left, int top, int width, int height);

    // Whether the outline covers pixel (x, y) of the frame's own area: every other pixel
    // along the outline, starting at the top-left corner.
    static bool isOutlineDot(int x, int y, int width, int height);

  signals:
    void mouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

  private:
    // Where the parent's origin lies in the scrolling box's client area.
    QPoint scrollOrigin() const;
    void place(int left, int top);

    int width_ = 0;
    int height_ = 0;
};

} // namespace velamo
