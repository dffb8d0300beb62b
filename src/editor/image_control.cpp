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

// The toolkit rounds a widget's event position to whole logical pixels, which at a
// fractional scale are not whole device pixels: the position is taken from the window's.
QPoint picturePoint(const QWidget& control, const QMouseEvent* event) {
    const QPointF local = control.mapFrom(control.window(), event->scenePosition());
    const qreal ratio = control.devicePixelRatioF();
    return {picturePixelAt(local.x(), ratio), picturePixelAt(local.y(), ratio)};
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

int picturePixelAt(qreal position, qreal devicePixelRatio) {
    // The centre of the device pixel whose edge the position is; the small margin keeps a
    // centre that lies on a pixel edge, apart from rounding, with the pixel before it.
    const qreal centre = position + 0.5 / devicePixelRatio;
    return int(std::ceil(centre - 1e-6)) - 1;
}

ImageControl::ImageControl(Picture& picture, QWidget* parent) : QWidget(parent), picture_(picture) {
    setCursor(Qt::CrossCursor);
    setMouseTracking(true);
    picture_.setChangeHandler([this] { pictureChanged(); });
    // A picture that already holds a graphic is shown as it is.
    pictureChanged();
}

ImageControl::~ImageControl() {
    picture_.setChangeHandler({});
}

void ImageControl::pictureChanged() {
    if (showsNothing() != showedNothing_) {
        showedNothing_ = !showedNothing_;
        emit emptinessChanged();
    }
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
    const QPoint p = picturePoint(*this, event);
    runGuarded([&] { emit mouseDown(event->button(), event->modifiers(), p.x(), p.y()); });
}

void ImageControl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = picturePoint(*this, event);
    if (!(event->buttons() & Qt::LeftButton))
        captured_ = leftPressedHere_ = false; // a release we never saw
    // The toolkit holds the mouse for every button; only the left one captures it here.
    if (!reaches(p))
        return;
    runGuarded([&] { emit mouseMove(event->modifiers(), p.x(), p.y()); });
}

void ImageControl::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = picturePoint(*this, event);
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
    const QPoint p = picturePoint(*this, event);
    runGuarded([&] { emit mouseDown(event->button(), event->modifiers(), p.x(), p.y()); });
}

} // namespace velamo
