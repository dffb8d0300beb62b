/*
 * Paints a one-pixel, two-colour frame set in from the widget's edge, and reports the area left
 * inside it for children.
 */
#include "editor/bevel_panel.h"

#include <QPainter>

namespace velamo {

namespace {
constexpr int kBevelWidth = 1;
}

BevelPanel::BevelPanel(Bevel inner, int borderWidth, QWidget* parent)
    : QWidget(parent), inner_(inner), borderWidth_(borderWidth) {}

QRect BevelPanel::clientRect() const {
    // Border plus bevel line on each side: with a border of 2, a 100 x 40 panel leaves 94 x 34 at
    // (3, 3).
    const int inset = borderWidth_ + kBevelWidth;
    return rect().adjusted(inset, inset, -inset, -inset);
}

void BevelPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect r = rect().adjusted(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_);
    // Under two pixels, opposite edges would coincide or cross.
    if (r.width() < 2 || r.height() < 2)
        return;
    const QColor light = palette().color(QPalette::Light);
    const QColor dark = palette().color(QPalette::Dark);
    const QColor& topLeft = inner_ == Bevel::Raised ? light : dark;
    const QColor& bottomRight = inner_ == Bevel::Raised ? dark : light;
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    // Drawn second, so the shared top-right and bottom-left corner pixels take this colour.
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

} // namespace velamo
