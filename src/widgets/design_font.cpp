#include "widgets/design_font.h"

#include <QApplication>

namespace velamo {

QFont designFont(int pixelHeight) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    return font;
}

void useDesignFontThroughout() {
    // Without a class name this also drops the fonts the theme gave single classes (the
    // tooltips', the menus', the message boxes').
    QApplication::setFont(designFont(11));
}

} // namespace velamo
