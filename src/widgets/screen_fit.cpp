#include "widgets/screen_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace velamo {

QRect fittedFrame(const QRect& frame, const QRect& available) {
    if (available.isEmpty())
        return frame;
    const QSize size = frame.size().boundedTo(available.size());
    const int left =
        std::clamp(frame.left(), available.left(), available.right() - size.width() + 1);
    const int top =
        std::clamp(frame.top(), available.top(), available.bottom() - size.height() + 1);
    return {QPoint(left, top), size};
}

void keepOnScreen(QWidget& window) {
    const QScreen* screen = window.screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect frame = window.frameGeometry();
    const QRect fitted = fittedFrame(frame, screen->availableGeometry());
    if (fitted == frame)
        return;
    const QSize border = frame.size() - window.size();
    window.resize((fitted.size() - border).expandedTo(window.minimumSize()));
    window.move(fitted.topLeft()); // a top-level window's position is its frame's
}

} // namespace velamo
