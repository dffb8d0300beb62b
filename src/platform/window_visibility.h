#pragma once
// A window's "Visible" as the program means it: shown by the program and not hidden by it
// since. A minimised window (or one on another virtual desktop) is still visible; only a
// window the window manager withdrew behind the toolkit's back counts as hidden.
class QWidget;

namespace velamo {

// Whether the top-level window counts as visible.
bool isWindowVisible(const QWidget& window);

// Makes the window visible and brings it to the front; restores it when minimised, and maps
// it again when the window manager withdrew it.
void showWindowInFront(QWidget& window);

} // namespace velamo
