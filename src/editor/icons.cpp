#include "editor/icons.h"

#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <utility>

namespace velamo {

namespace {

constexpr int kSize = 16;
// The design's dark ink; what it fills (graphite, the black square) stays dark on any palette.
const QColor kBlack(0x20, 0x20, 0x20);

// The colours of an icon's line work: the design's dark ink on a light palette, the
// palette's own text colour on a dark one, where the dark ink would vanish.
struct Inks {
    QColor line;
    QColor soft; // the trim tools' dashed frames
};

bool isDark(const QPalette& palette) {
    return palette.color(QPalette::WindowText).lightness() >
           palette.color(QPalette::Window).lightness();
}

QColor mixed(const QColor& a, const QColor& b, double share) {
    return QColor::fromRgbF(float(a.redF() * share + b.redF() * (1 - share)),
                            float(a.greenF() * share + b.greenF() * (1 - share)),
                            float(a.blueF() * share + b.blueF() * (1 - share)));
}

Inks inksFor(const QPalette& palette) {
    if (!isDark(palette))
        return {kBlack, QColor(0x50, 0x50, 0x50)};
    const QColor text = palette.color(QPalette::WindowText);
    return {text, mixed(text, palette.color(QPalette::Window), 0.75)};
}

void drawArrow(QPainter& p, const Inks& ink) {
    const QPolygonF arrow(
        {{3.5, 1.5}, {3.5, 13.5}, {6.5, 10.5}, {8.5, 14.5}, {10.5, 13.5}, {8.5, 9.5}, {12.5, 9.5}});
    p.setPen(QPen(ink.line, 1));
    p.setBrush(Qt::white);
    p.drawPolygon(arrow);
}

void drawPencil(QPainter& p, const Inks& ink) {
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(8, 8);
    p.rotate(-45);
    p.setPen(QPen(ink.line, 0.8));
    // Wood cone with its graphite point at the lower left.
    p.setBrush(QColor(0xF0, 0xD0, 0xA0));
    p.drawPolygon(QPolygonF({{-8, 0}, {-4, -2.5}, {-4, 2.5}}));
    p.setBrush(kBlack);
    p.drawPolygon(QPolygonF({{-8, 0}, {-6.4, -1}, {-6.4, 1}}));
    p.setBrush(QColor(0xF5, 0xC0, 0x10)); // body
    p.drawRect(QRectF(-4, -2.5, 7.5, 5));
    p.setBrush(QColor(0xB0, 0xB0, 0xB8)); // metal band
    p.drawRect(QRectF(3.5, -2.5, 1.5, 5));
    p.setBrush(QColor(0xF0, 0x80, 0x90)); // eraser
    p.drawRoundedRect(QRectF(5, -2.5, 2.8, 5), 1, 1);
}

void drawSlantedLine(QPainter& p, const Inks& ink) {
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(ink.line, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(3, 13), QPointF(13, 3));
}

void drawEyedropper(QPainter& p, const Inks& ink) {
    p.setRenderHint(QPainter::Antialiasing);
    p.save();
    p.translate(8, 8);
    p.rotate(-45);
    p.setPen(QPen(ink.line, 0.8));
    p.setBrush(QColor(0xC8, 0xE8, 0xFF)); // glass tube
    p.drawRect(QRectF(-5.5, -1.3, 7.5, 2.6));
    p.setBrush(kBlack); // tip
    p.drawPolygon(QPolygonF({{-8, 0}, {-5.5, -1.3}, {-5.5, 1.3}}));
    p.setBrush(QColor(0x60, 0x60, 0x68)); // collar
    p.drawRect(QRectF(2, -2.5, 1.6, 5));
    p.setBrush(QColor(0x30, 0x30, 0x30)); // bulb
    p.drawRoundedRect(QRectF(3.6, -2, 4.4, 4), 2, 2);
    p.restore();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x60, 0xE0)); // drop
    p.drawEllipse(QRectF(1, 12.5, 2.5, 3));
}

void drawColourSquares(QPainter& p, const Inks& ink) {
    p.setPen(QPen(ink.line, 1));
    p.setBrush(kBlack);
    p.drawRect(QRectF(1.5, 1.5, 8, 8));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6.5, 6.5, 8, 8));
}

// A dashed frame with the side that a trim cuts at drawn solid and red.
void drawTrim(QPainter& p, const Inks& ink, Qt::Edge side) {
    const QRectF frame(2.5, 2.5, 11, 11);
    QPen dashed(ink.soft, 1, Qt::CustomDashLine);
    dashed.setDashPattern({2, 2});
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    p.drawRect(frame);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xD0, 0x20, 0x20));
    switch (side) {
    case Qt::TopEdge:
        p.drawRect(QRect(1, 2, 14, 2));
        break;
    case Qt::LeftEdge:
        p.drawRect(QRect(2, 1, 2, 14));
        break;
    case Qt::RightEdge:
        p.drawRect(QRect(12, 1, 2, 14));
        break;
    case Qt::BottomEdge:
        p.drawRect(QRect(1, 12, 14, 2));
        break;
    }
}

void drawDashedRect(QPainter& p, const Inks& ink) {
    QPen dashed(ink.line, 1, Qt::CustomDashLine);
    dashed.setDashPattern({2, 2});
    p.setPen(dashed);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(1.5, 3.5, 12, 9));
}

void drawCropMarks(QPainter& p, const Inks& ink) {
    p.setPen(Qt::NoPen);
    p.setBrush(ink.line);
    // The lower left corner mark.
    p.drawRect(QRect(3, 0, 2, 12));
    p.drawRect(QRect(3, 10, 13, 2));
    // The upper right corner mark.
    p.drawRect(QRect(0, 4, 12, 2));
    p.drawRect(QRect(10, 4, 2, 12));
}

void drawLightning(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    // The mitre join keeps the corners of the bolt pointed.
    p.setPen(QPen(QColor(0x90, 0x50, 0x00), 0.9, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(QColor(0xFF, 0xD0, 0x20));
    p.drawPolygon(QPolygonF({{9.5, 0.5}, {3, 9}, {7, 9}, {5, 15.5}, {13, 6}, {9, 6}, {11.5, 0.5}}));
}

void drawBackArrow(QPainter& p) {
    p.setRenderHint(QPainter::Antialiasing);
    const QColor blue(0x20, 0x50, 0xB0);
    QPainterPath curve;
    curve.moveTo(5, 5);
    curve.lineTo(9, 5);
    curve.cubicTo(15, 5, 15, 14, 9, 14);
    curve.lineTo(5, 14);
    // The flat cap stops the shaft at x = 5, where the head, drawn afterwards and reaching to 6,
    // hides its end.
    p.setPen(QPen(blue, 2, Qt::SolidLine, Qt::FlatCap));
    p.setBrush(Qt::NoBrush);
    p.drawPath(curve);
    p.setPen(Qt::NoPen);
    p.setBrush(blue);
    p.drawPolygon(QPolygonF({{0.5, 5}, {6, 0.5}, {6, 9.5}}));
}

void drawPlus(QPainter& p, const Inks& ink) {
    p.setPen(Qt::NoPen);
    p.setBrush(ink.line);
    p.drawRect(QRect(1, 4, 7, 1));
    p.drawRect(QRect(4, 1, 1, 7));
}

void drawLandscape(QPainter& p, const Inks& ink) {
    const QRect frame(1, 2, 14, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x9C, 0xD0, 0xF5));
    p.drawRect(frame);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0xFF, 0xC8, 0x20)); // sun
    p.drawEllipse(QPointF(11, 5.5), 1.8, 1.8);
    p.setBrush(QColor(0x80, 0x70, 0x60)); // mountain
    p.drawPolygon(QPolygonF({{1, 12}, {5.5, 5.5}, {10, 12}}));
    p.setBrush(QColor(0x30, 0xA0, 0x40)); // meadow
    QPainterPath hill;
    hill.moveTo(1, 14);
    hill.lineTo(1, 11);
    hill.quadTo(8, 7.5, 15, 11);
    hill.lineTo(15, 14);
    hill.closeSubpath();
    p.drawPath(hill);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(ink.line, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(0.5, 1.5, 14, 12));
}

void drawCross(QPainter& p, bool disabled) {
    p.setRenderHint(QPainter::Antialiasing);
    auto strokes = [&](const QColor& colour, QPointF offset) {
        p.setPen(QPen(colour, 2.6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(3.5, 3.5) + offset, QPointF(12.5, 12.5) + offset);
        p.drawLine(QPointF(12.5, 3.5) + offset, QPointF(3.5, 12.5) + offset);
    };
    if (disabled) {
        // The white copy, one pixel right and down, goes first; the grey cross then covers most of
        // it and leaves a light edge that looks engraved.
        strokes(Qt::white, {1, 1});
        strokes(QColor(0x90, 0x90, 0x90), {0, 0});
    } else {
        strokes(QColor(0xD0, 0x18, 0x18), {0, 0});
    }
}

void drawFloppy(QPainter& p, const Inks& ink) {
    p.setPen(QPen(ink.line, 1));
    p.setBrush(QColor(0x30, 0x50, 0xA0));
    p.drawPolygon(QPolygonF({{1.5, 1.5}, {12.5, 1.5}, {14.5, 3.5}, {14.5, 14.5}, {1.5, 14.5}}));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC8, 0xC8, 0xD0)); // shutter
    p.drawRect(QRect(4, 2, 8, 5));
    p.setBrush(QColor(0x30, 0x50, 0xA0));
    p.drawRect(QRect(9, 3, 2, 3));
    p.setBrush(Qt::white); // label
    p.drawRect(QRect(3, 9, 10, 5));
    p.setBrush(QColor(0xA0, 0xA0, 0xA0));
    p.drawRect(QRect(4, 10, 8, 1));
    p.drawRect(QRect(4, 12, 8, 1));
}

void drawPageMargins(QPainter& p, const Inks& ink) {
    p.setPen(QPen(ink.line, 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 0.5, 11, 15));
    QPen dashed(QColor(0x20, 0x60, 0xE0), 1, Qt::CustomDashLine);
    dashed.setDashPattern({1, 1});
    p.setPen(dashed);
    p.drawLine(QPointF(5.5, 1), QPointF(5.5, 15));
    p.drawLine(QPointF(10.5, 1), QPointF(10.5, 15));
    p.drawLine(QPointF(3, 3.5), QPointF(13, 3.5));
    p.drawLine(QPointF(3, 12.5), QPointF(13, 12.5));
}

void drawHandlesRect(QPainter& p, const Inks& ink) {
    p.setPen(QPen(ink.line, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(3.5, 3.5, 9, 9));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x20, 0x40, 0xA0));
    for (const QPoint corner : {QPoint(2, 2), QPoint(11, 2), QPoint(2, 11), QPoint(11, 11)})
        p.drawRect(QRect(corner, QSize(3, 3)));
}

// A clipboard with a small landscape on its sheet: the picture goes to the clipboard.
void drawClipboard(QPainter& p, const Inks& ink) {
    p.setPen(QPen(ink.line, 1));
    p.setBrush(QColor(0xB0, 0x80, 0x50)); // board
    p.drawRect(QRectF(2.5, 2.5, 11, 13));
    p.setBrush(Qt::white); // sheet
    p.drawRect(QRectF(4.5, 4.5, 7, 9));
    p.setBrush(QColor(0xA0, 0xA0, 0xA8)); // clip
    p.drawRect(QRectF(5.5, 0.5, 5, 3));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x40, 0x90, 0xE0)); // sky
    p.drawRect(QRect(5, 5, 7, 4));
    p.setBrush(QColor(0x30, 0xA0, 0x40)); // hill
    p.drawPolygon(QPolygon({{5, 13}, {5, 10}, {8, 8}, {12, 11}, {12, 13}}));
}

void draw(QPainter& p, const Inks& ink, ToolIcon icon, bool disabled) {
    switch (icon) {
    case ToolIcon::Arrow:
        drawArrow(p, ink);
        break;
    case ToolIcon::Pencil:
        drawPencil(p, ink);
        break;
    case ToolIcon::SlantedLine:
        drawSlantedLine(p, ink);
        break;
    case ToolIcon::Eyedropper:
        drawEyedropper(p, ink);
        break;
    case ToolIcon::ColourSquares:
        drawColourSquares(p, ink);
        break;
    case ToolIcon::TrimTop:
        drawTrim(p, ink, Qt::TopEdge);
        break;
    case ToolIcon::TrimLeft:
        drawTrim(p, ink, Qt::LeftEdge);
        break;
    case ToolIcon::TrimRight:
        drawTrim(p, ink, Qt::RightEdge);
        break;
    case ToolIcon::TrimBottom:
        drawTrim(p, ink, Qt::BottomEdge);
        break;
    case ToolIcon::DashedRect:
        drawDashedRect(p, ink);
        break;
    case ToolIcon::CropMarks:
        drawCropMarks(p, ink);
        break;
    case ToolIcon::Lightning:
        drawLightning(p);
        break;
    case ToolIcon::BackArrow:
        drawBackArrow(p);
        break;
    case ToolIcon::Plus:
        drawPlus(p, ink);
        break;
    case ToolIcon::Landscape:
        drawLandscape(p, ink);
        break;
    case ToolIcon::Cross:
        drawCross(p, disabled);
        break;
    case ToolIcon::Floppy:
        drawFloppy(p, ink);
        break;
    case ToolIcon::PageMargins:
        drawPageMargins(p, ink);
        break;
    case ToolIcon::HandlesRect:
        drawHandlesRect(p, ink);
        break;
    case ToolIcon::Clipboard:
        drawClipboard(p, ink);
        break;
    }
}

// Grey of the same lightness, for the icons without a drawn disabled form.
QPixmap greyed(const QPixmap& pixmap) {
    // In this format the colours are not multiplied by alpha, so qGray reads the true colour of
    // half transparent edge pixels too.
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // Squeezes the greys into 128 to 213: the ink's 32 becomes 138 and white becomes 213.
            // Halving alpha then lets the background show through.
            const int v = 128 + qGray(row[x]) / 3;
            row[x] = qRgba(v, v, v, qAlpha(row[x]) / 2);
        }
    }
    return QPixmap::fromImage(image);
}

double luminance(QRgb colour) {
    auto linear = [](int value) {
        const double v = value / 255.0;
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(qRed(colour)) + 0.7152 * linear(qGreen(colour)) +
           0.0722 * linear(qBlue(colour));
}

double contrast(QRgb a, QRgb b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A pixel of the icon as it shows over an opaque background.
QRgb over(QRgb pixel, QRgb background) {
    const int alpha = qAlpha(pixel);
    auto channel = [&](int top, int bottom) {
        return (top * alpha + bottom * (255 - alpha)) / 255;
    };
    return qRgb(channel(qRed(pixel), qRed(background)), channel(qGreen(pixel), qGreen(background)),
                channel(qBlue(pixel), qBlue(background)));
}

// Outlines, in a light tone, the parts whose own colour hardly differs from a dark
// palette's column (the blue back arrow, the red marks and cross), so that their shape
// shows. 3:1 is the contrast that graphical objects are asked to keep.
QPixmap outlined(const QPixmap& pixmap, const QPalette& palette) {
    constexpr double kMinContrast = 3.0;
    constexpr int kShown = 128;
    const QImage drawn = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb background = palette.color(QPalette::Window).rgb();
    const QRgb halo =
        mixed(palette.color(QPalette::WindowText), palette.color(QPalette::Window), 0.65).rgb();
    auto faint = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= drawn.width() || y >= drawn.height())
            return false;
        const QRgb pixel = drawn.pixel(x, y);
        return qAlpha(pixel) >= kShown &&
               contrast(over(pixel, background), background) < kMinContrast;
    };
    QImage result = drawn;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QRgb pixel = drawn.pixel(x, y);
            if (qAlpha(pixel) >= kShown)
                continue;
            bool besideFaint = false;
            for (int dy = -1; dy <= 1 && !besideFaint; ++dy)
                for (int dx = -1; dx <= 1 && !besideFaint; ++dx)
                    besideFaint = faint(x + dx, y + dy);
            if (besideFaint)
                result.setPixel(x, y, over(pixel, halo));
        }
    }
    return QPixmap::fromImage(result);
}

} // namespace

QPixmap iconPixmap(ToolIcon icon, bool disabled, const QPalette& palette) {
    const int size = icon == ToolIcon::Plus ? 9 : kSize;
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    {
        QPainter painter(&pixmap);
        draw(painter, inksFor(palette), icon, disabled);
    }
    if (isDark(palette))
        pixmap = outlined(pixmap, palette);
    if (disabled && icon != ToolIcon::Cross)
        return greyed(pixmap);
    return pixmap;
}

QPixmap iconPixmap(ToolIcon icon, bool disabled) {
    return iconPixmap(icon, disabled, QGuiApplication::palette());
}

namespace {

// Draws its picture when first shown, so a copy waiting hidden draws none.
class DrawnIconEngine : public QIconEngine {
  public:
    explicit DrawnIconEngine(ToolIcon icon) : icon_(icon) {}

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        // Shrinks but does not enlarge: a request for 32 by 32 gives 16 by 16, one for 20 by 10
        // gives 16 by 10.
        return naturalSize().boundedTo(size);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const QPixmap& drawn = picture(mode);
        const QSize wanted = actualSize(size, mode, state);
        if (wanted == drawn.size())
            return drawn;
        // The proportions are kept, so a wanted size of 16 by 10 yields a picture of 10 by 10.
        return drawn.scaled(wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const QPixmap shown = pixmap(rect.size(), mode, state);
        QRect target(QPoint(), shown.size());
        // A picture smaller than the rectangle is centred: 16 by 16 in 24 by 24 leaves about 4
        // pixels on every side.
        target.moveCenter(rect.center());
        painter->drawPixmap(target, shown);
    }
    // The copy takes along the pictures drawn so far; the caller owns the new engine.
    QIconEngine* clone() const override { return new DrawnIconEngine(*this); }

  private:
    QSize naturalSize() const {
        return icon_ == ToolIcon::Plus ? QSize(9, 9) : QSize(kSize, kSize);
    }
    // Drawn again when the application's palette has changed since.
    const QPixmap& picture(QIcon::Mode mode) {
        const QPalette palette = QGuiApplication::palette();
        const std::pair<QRgb, QRgb> colours(palette.color(QPalette::Window).rgba(),
                                            palette.color(QPalette::WindowText).rgba());
        if (colours != drawnFor_) {
            normal_ = disabled_ = QPixmap();
            drawnFor_ = colours;
        }
        const bool disabled = mode == QIcon::Disabled;
        QPixmap& cached = disabled ? disabled_ : normal_;
        if (cached.isNull())
            cached = iconPixmap(icon_, disabled, palette);
        return cached;
    }

    ToolIcon icon_;
    std::pair<QRgb, QRgb> drawnFor_{};
    QPixmap normal_;
    QPixmap disabled_;
};

} // namespace

QIcon toolIcon(ToolIcon icon) {
    // The QIcon takes ownership of the engine and deletes it with its last copy.
    return QIcon(new DrawnIconEngine(icon));
}

} // namespace velamo
