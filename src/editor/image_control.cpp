#include "editor/image_control.h"

#include "widgets/message_boxes.h"
#include "raster/pixel_convert.h"

#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>
#include <exception>
#include <utility>

namespace velamo {

namespace {

QPoint picturePoint(const QMouseEvent* event) {
    const QPointF p = event->position();
    return {int(std::floor(p.x())), int(std::floor(p.y()))};
}

// The part r of a bitmap as an image for drawing. Device and 32-bit rows are already in the
// toolkit's RGB32 layout and are shown in place; the others are decoded row by row.
QImage imageOf(const Bitmap& bitmap, const QRect& r) {
    const PixelFormat format = bitmap.pixelFormat();
    if (format == PixelFormat::Device || format == PixelFormat::Bits32) {
        const uchar* first = bitmap.scanLine(r.top()) + std::size_t(r.left()) * 4;
        return QImage(first, r.width(), r.height(), qsizetype(bitmap.stride()),
                      QImage::Format_RGB32);
    }
    QImage image(r.size(), QImage::Format_RGB32);
    const RowCodec codec(format);
    for (int y = 0; y < r.height(); ++y)
        codec.decode(bitmap.scanLine(r.top() + y), r.left(), r.width(),
                     reinterpret_cast<Bgrx*>(image.scanLine(y)));
    return image;
}

} // namespace

ImageControl::ImageControl(QWidget* parent) : QWidget(parent) {
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
    picture_.setChangeHandler([this] { pictureChanged(); });
}

void ImageControl::pictureChanged() {
    const std::optional<QRect> area = std::exchange(nextChangeArea_, std::nullopt);
    if (area && picture_.holdsBitmap()) {
        update(*area);
        return;
    }
    renderedVector_ = Bitmap();
    if (picture_.holdsVector()) {
        try {
            renderedVector_ = picture_.vector()->render();
        } catch (const std::exception&) {
            // A vector picture too big to draw shows nothing; the picture itself stays.
        }
    }
    update();
}

void ImageControl::repaintNow() {
    repaint();
}

const Bitmap* ImageControl::shownBitmap() const {
    if (picture_.holdsVector())
        return &renderedVector_;
    if (picture_.holdsBitmap())
        return &const_cast<Picture&>(picture_).bitmap();
    return nullptr;
}

void ImageControl::paintEvent(QPaintEvent* event) {
    const Bitmap* bitmap = shownBitmap();
    if (!bitmap || bitmap->isEmpty())
        return;
    const QRect area = event->rect().intersected(QRect(0, 0, bitmap->width(), bitmap->height()));
    if (area.isEmpty())
        return;
    QPainter painter(this);
    painter.drawImage(area.topLeft(), imageOf(*bitmap, area));
}

bool ImageControl::reaches(const QPoint& local) const {
    if (captured_)
        return true;
    if (!rect().contains(local))
        return false;
    const QWidget* top = window();
    if (top == this)
        return true;
    // The frame above the picture, a scroll bar or the box's edge may lie under the cursor.
    return top->childAt(mapTo(top, local)) == this;
}

void ImageControl::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        leftPressedHere_ = captured_ = true;
    const QPoint p = picturePoint(event);
    runGuarded([&] { emit mouseDown(event->button(), event->modifiers(), p.x(), p.y()); });
}

void ImageControl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = picturePoint(event);
    if (!(event->buttons() & Qt::LeftButton))
        captured_ = leftPressedHere_ = false; // a release we never saw
    // The toolkit holds the mouse for every button; only the left one captures it here.
    if (!reaches(p))
        return;
    runGuarded([&] { emit mouseMove(event->modifiers(), p.x(), p.y()); });
}

void ImageControl::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = picturePoint(event);
    if (!reaches(p))
        return;
    const bool click = event->button() == Qt::LeftButton && leftPressedHere_ && rect().contains(p);
    if (event->button() == Qt::LeftButton)
        leftPressedHere_ = captured_ = false;
    if (click)
        runGuarded([&] { emit clicked(); });
    runGuarded([&] { emit mouseUp(event->button(), event->modifiers(), p.x(), p.y()); });
}

// The second press of a double click: no click follows its release.
void ImageControl::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        captured_ = true;
        runGuarded([&] { emit doubleClicked(); });
    }
    const QPoint p = picturePoint(event);
    runGuarded([&] { emit mouseDown(event->button(), event->modifiers(), p.x(), p.y()); });
}

} // namespace velamo
