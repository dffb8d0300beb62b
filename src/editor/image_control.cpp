#include "editor/image_control.h"

#include "raster/pixel_convert.h"
#include "widgets/message_boxes.h"

#include <QBackingStore>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>

#include <cmath>
#include <exception>
#include <utility>
#include <vector>

namespace velamo {

namespace {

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

int picturePixelAt(qreal deviceCentre) {
    // The small margin keeps a centre that lies on a pixel edge, apart from rounding, with
    // the pixel before it.
    return int(std::ceil(deviceCentre - 1e-6)) - 1;
}

namespace {

// The picture pixel shown in a device column or row, counted from the picture's corner.
int pixelOfDevice(int device, qreal ratio) {
    return picturePixelAt((device + 0.5) / ratio);
}

// The device columns (or rows) [first, end) that show the picture pixels [from, to).
std::pair<int, int> devicesOf(int from, int to, qreal ratio) {
    int first = int(std::floor(from * ratio)) - 1;
    while (pixelOfDevice(first, ratio) < from)
        ++first;
    int end = int(std::floor(to * ratio)) + 1;
    while (end > first && pixelOfDevice(end - 1, ratio) >= to)
        --end;
    return {first, end};
}

} // namespace

QPoint ImageControl::pictureAt(const QMouseEvent* event) const {
    // The toolkit rounds a widget's event position to whole logical pixels, which at a
    // fractional scale are not whole device pixels: the position is taken from the window's,
    // whose device pixels are the backing store's.
    const qreal ratio = devicePixelRatioF();
    const QPointF device = event->scenePosition() * ratio;
    const QPoint corner = deviceCorner(paintedTransform());
    return {pixelOfDevice(int(std::floor(device.x() + 1e-6)) - corner.x(), ratio),
            pixelOfDevice(int(std::floor(device.y() + 1e-6)) - corner.y(), ratio)};
}

QPoint ImageControl::deviceCorner(const QTransform& device) {
    // The first device pixel wholly inside the control: the cursor on any pixel drawn is on
    // the control, whose edges the toolkit finds in logical pixels.
    return {int(std::ceil(device.dx() - 1e-6)), int(std::ceil(device.dy() - 1e-6))};
}

QTransform ImageControl::paintedTransform() const {
    const qreal ratio = devicePixelRatioF();
    const QPoint offset = mapTo(window(), QPoint(0, 0));
    if (painted_ && painted_->ratio == ratio && painted_->offset == offset)
        return painted_->transform;
    // Not painted yet where it stands: the logical place scaled, as older toolkits draw it.
    return QTransform::fromTranslate(offset.x(), offset.y()) * QTransform::fromScale(ratio, ratio);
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
    QPainter painter(this);
    // The transform of a paint into the window (not of a grab into a pixmap) is the one the
    // picture is seen through: the toolkit may have moved the control to a whole device pixel.
    QBackingStore* store = window()->backingStore();
    if (store && painter.paintEngine() &&
        painter.paintEngine()->paintDevice() == store->paintDevice())
        painted_ =
            Painted{painter.deviceTransform(), devicePixelRatioF(), mapTo(window(), QPoint(0, 0))};
    const Bitmap* bitmap = shownBitmap();
    if (!bitmap || bitmap->isEmpty())
        return;
    const QRect area = event->rect().intersected(QRect(0, 0, bitmap->width(), bitmap->height()));
    if (area.isEmpty())
        return;
    const QImage image = imageOf(*bitmap, area);
    const QTransform device = painter.deviceTransform();
    const qreal ratio = device.m11();
    if (ratio == std::floor(ratio) || device.m12() != 0 || device.m21() != 0) {
        painter.drawImage(area.topLeft(), image);
        return;
    }
    // At a fractional scale the toolkit's own scaling rounds where it starts differently in
    // each version (Qt 6.8 moves it to a whole device pixel), so the picture is scaled here,
    // from a whole device pixel, by the rule the cursor is read with (pictureAt).
    const auto [left, right] = devicesOf(area.left(), area.right() + 1, ratio);
    const auto [top, bottom] = devicesOf(area.top(), area.bottom() + 1, ratio);
    if (right <= left || bottom <= top)
        return;
    QImage scaled(right - left, bottom - top, QImage::Format_RGB32);
    std::vector<int> columns(std::size_t(right - left));
    for (int x = left; x < right; ++x)
        columns[std::size_t(x - left)] = pixelOfDevice(x, ratio) - area.left();
    for (int y = top; y < bottom; ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(
            image.constScanLine(pixelOfDevice(y, ratio) - area.top()));
        auto* to = reinterpret_cast<QRgb*>(scaled.scanLine(y - top));
        for (std::size_t x = 0; x < columns.size(); ++x)
            to[x] = from[columns[x]];
    }
    const QPoint corner = deviceCorner(device);
    painter.setWorldTransform(QTransform::fromTranslate(corner.x() + left, corner.y() + top) *
                              device.inverted());
    painter.drawImage(QPoint(0, 0), scaled);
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
    const QPoint p = pictureAt(event);
    runGuarded([&] { emit mouseDown(event->button(), event->modifiers(), p.x(), p.y()); });
}

void ImageControl::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = pictureAt(event);
    if (!(event->buttons() & Qt::LeftButton))
        captured_ = leftPressedHere_ = false; // a release we never saw
    // The toolkit holds the mouse for every button; only the left one captures it here.
    if (!reaches(p))
        return;
    runGuarded([&] { emit mouseMove(event->modifiers(), p.x(), p.y()); });
}

void ImageControl::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint p = pictureAt(event);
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
    const QPoint p = pictureAt(event);
    runGuarded([&] { emit mouseDown(event->button(), event->modifiers(), p.x(), p.y()); });
}

} // namespace velamo
