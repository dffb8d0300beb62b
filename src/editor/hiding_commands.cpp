#include "editor/editor_commands.h"
#include "imaging/redaction.h"

namespace velamo {

void hideUnderColour(EditorDocument& document, const QRect& area, Colour colour) {
    FillArea(document.picture.bitmap(), area, colour);
}

void hideUnderBlocks(EditorDocument& document, const QRect& area) {
    PixelateArea(document.picture.bitmap(), area);
}

} // namespace velamo
