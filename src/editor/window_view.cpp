#include "editor/window_view.h"

#include "editor/editor_canvas.h"
#include "editor/readouts.h"

#include <QAbstractButton>
#include <QButtonGroup>

namespace velamo {

QSize WindowView::imageSize() const {
    return canvas_.imageSize();
}
void WindowView::sizeImage(QSize size) {
    canvas_.sizeImage(size);
}
void WindowView::repaintNow() {
    canvas_.repaintImageNow();
}
void WindowView::repaintNextChangeIn(const QRect& area) {
    canvas_.repaintImageNextChangeIn(area);
}
void WindowView::showTool(Tool tool) {
    // The exclusive group refuses to raise its down button: a tool shown is never lost.
    if (QAbstractButton* button = tools_.button(int(tool)))
        button->setChecked(true);
}

ScrollPos WindowView::scrollPos() const {
    return canvas_.scrollPos();
}
FrameBounds WindowView::frameBounds() const {
    return canvas_.frameBounds();
}
void WindowView::setFrame(const FrameBounds& bounds) {
    canvas_.setFrame(bounds);
}
void WindowView::hideFrame() {
    canvas_.hideFrame();
}
void WindowView::showCursor(int x, int y, Colour colour, std::uint8_t unit) {
    readouts_.showCursor(x, y, colour, unit);
}
void WindowView::showWidth(const QString& text) {
    readouts_.showWidth(text);
}
void WindowView::showHeight(const QString& text) {
    readouts_.showHeight(text);
}
void WindowView::clearSize() {
    readouts_.clearSize();
}
void WindowView::showPenColour(Colour colour) {
    readouts_.setPenColour(colour);
}
void WindowView::setImageEnabled(bool enabled) {
    canvas_.setImageEnabled(enabled);
}

} // namespace velamo
