#pragma once
// Keeps a top-level window inside the available area of its screen (the screen less the
// desktop's panels), whatever the screen's size and the scale: a window centred on a screen
// shorter than itself would otherwise put its title bar above the screen.
#include <QRect>

class QWidget;

namespace velamo {

// The outer frame moved, and shrunk where it is larger than the area, so that it lies
// inside available; it moves no further than it must.
QRect fittedFrame(const QRect& frame, const QRect& available);

// Moves and shrinks a top-level window (never below its minimum size) so that its outer
// frame lies inside the available area of its screen.
void keepOnScreen(QWidget& window);

} // namespace velamo
