// The format menu: invert, grey, colour depth.
#include "editor/editor_commands.h"
#include "imaging/var_global.h"

namespace velamo {

void invertColours(EditorDocument& document) {
    InvertImage(document.picture.bitmap());
    document.repaintNow(); // the inversion signals no change
}

void makeGrey(EditorDocument& document) {
    GrayscaleImage(document.picture.bitmap());
    document.repaintNow();
}

void setColourDepth(EditorDocument& document, int code) {
    if (code < 1 || code > 7)
        return;
    document.picture.bitmap().setPixelFormat(static_cast<PixelFormat>(code));
}

} // namespace velamo
