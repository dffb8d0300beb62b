#include "editor/editor_commands.h"
#include "raster/canvas.h"

#include <algorithm>

namespace velamo {

namespace {

// The pixels a line of the pen may touch, with room for its round ends.
QRect strokeArea(QPoint from, QPoint to, int penWidth) {
    const int reach = std::max(penWidth, 1) / 2 + 2;
    return QRect(from, to).normalized().adjusted(-reach, -reach, reach, reach);
}

} // namespace

void beginStroke(EditorDocument& document, QPoint at) {
    Pen& pen = document.stroke;
    pen.position = at;
    pen.width = std::max(document.penWidth, 1);
    pen.colour = document.penColour;
}

void continueStroke(EditorDocument& document, QPoint to) {
    if (to.x() <= 0 || to.y() <= 0)
        return;
    Canvas canvas(document.picture.bitmap(), document.stroke);
    document.repaintNextChangeIn(strokeArea(canvas.penPos(), to, canvas.penWidth()));
    canvas.lineTo(to.x(), to.y());
    document.stroke = canvas.pen();
}

void endStroke(EditorDocument& document) {
    document.recordHistory(QStringLiteral("Çizim"));
}

} // namespace velamo
