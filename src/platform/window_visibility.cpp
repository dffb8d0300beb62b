#include "platform/window_visibility.h"

#include "platform/x11/window_state.h"

#include <QWidget>
#include <QWindow>

namespace velamo {

namespace {

// The toolkit still reads a window as visible after the window manager unmapped it. A
// minimised window, or one on another virtual desktop, is unmapped too, but the window
// manager still keeps it.
bool withdrawnBehindOurBack(const QWidget& window) {
    const QWindow* handle = window.windowHandle();
    if (!handle || handle->isExposed())
        return false;
    if ((window.windowState() & Qt::WindowMinimized) ||
        handle->windowState() == Qt::WindowMinimized)
        return false;
    return !windowManagerKeepsWindow(window);
}

} // namespace

bool isWindowVisible(const QWidget& window) {
    return window.isVisible() && !withdrawnBehindOurBack(window);
}

void showWindowInFront(QWidget& window) {
    // show() maps a withdrawn window only after it has been hidden first.
    if (window.isVisible() && withdrawnBehindOurBack(window))
        window.hide();
    if (window.windowState() & Qt::WindowMinimized)
        window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace velamo
