/*
 * Keeps a frame's bounds in the scroll box's coordinates while the widget itself lives in its
 * parent's. The setters store sizes in width_ and height_ and pass through place, which converts
 * the position. Reading the position converts it back from the widget, so it follows the parent
 * when that is scrolled.
 */
#include "editor/shape_frame.h"

#include "widgets/message_boxes.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace velamo {

ShapeFrame::ShapeFrame(QWidget* parent) : QWidget(parent) {
    resize(0, 0);
}

QPoint ShapeFrame::scrollOrigin() const {
    // With the parent scrolled to x -10, a frame at x 40 inside it reads back as 30.
    return parentWidget() ? parentWidget()->pos() : QPoint();
}

int ShapeFrame::shapeLeft() const {
    return x() + scrollOrigin().x();
}
int ShapeFrame::shapeTop() const {
    return y() + scrollOrigin().y();
}

void ShapeFrame::place(int left, int top) {
    // The widget gets sizes of at least zero, while width_ and height_ keep the negative ones.
    setGeometry(QRect(QPoint(left, top) - scrollOrigin(),
                      QSize(std::max(0, width_), std::max(0, height_))));
}

void ShapeFrame::setShapeLeft(int left) {
    place(left, shapeTop());
}
void ShapeFrame::setShapeTop(int top) {
    place(shapeLeft(), top);
}
void ShapeFrame::setShapeWidth(int width) {
    // The size is stored first, since place reads it.
    width_ = width;
    place(shapeLeft(), shapeTop());
}
void ShapeFrame::setShapeHeight(int height) {
    height_ = height;
    place(shapeLeft(), shapeTop());
}
void ShapeFrame::setShapeBounds(int left, int top, int width, int height) {
    width_ = width;
    height_ = height;
    place(left, top);
}

bool ShapeFrame::isOutlineDot(int x, int y, int width, int height) {
    if (x < 0 || y < 0 || x >= width || y >= height)
        return false;
    const bool onOutline = x == 0 || y == 0 || x == width - 1 || y == height - 1;
    // A 4 by 3 frame has dots at (0,0), (2,0), (3,1), (0,2) and (2,2).
    return onOutline && (x + y) % 2 == 0;
}

void ShapeFrame::paintEvent(QPaintEvent* event) {
    const int w = width();
    const int h = height();
    if (w <= 0 || h <= 0)
        return;
    // Each outline pixel is listed once, so no dot is inverted twice at the corners.
    QPolygon dots;
    const QRect area = event->rect();
    auto add = [&](int x, int y) {
        if (isOutlineDot(x, y, w, h) && area.contains(x, y))
            dots << QPoint(x, y);
    };
    for (int x = 0; x < w; ++x) {
        add(x, 0);
        if (h > 1)
            add(x, h - 1);
    }
    for (int y = 1; y < h - 1; ++y) {
        add(0, y);
        if (w > 1)
            add(w - 1, y);
    }
    QPainter painter(this);
    // This mode inverts the destination and ignores the pen's colour.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawPoints(dots);
}

void ShapeFrame::mousePressEvent(QMouseEvent* event) {
    const QPointF p = event->position();
    // floor sends -0.5 to -1, where a plain cast would give 0.
    const int x = int(std::floor(p.x()));
    const int y = int(std::floor(p.y()));
    runGuarded([&] { emit mouseDown(event->button(), event->modifiers(), x, y); });
}

} // namespace velamo
