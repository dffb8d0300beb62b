/*
 * Builds a sans-serif font sized in pixels, independent of the screen's DPI.
 */
#include "widgets/design_font.h"

namespace velamo {

QFont designFont(int pixelHeight) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    return font;
}

} // namespace velamo
