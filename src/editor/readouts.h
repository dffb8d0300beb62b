#pragma once
// The read-outs of the tool column: the pen colour's swatch, the colour under the cursor with
// its red, green and blue values, the cursor's X and Y, and the selection's W and H. The
// labels sit on the column's panel at their design places and keep their names.
#include "raster/colour.h"

#include <QString>

#include <cstdint>

class QLabel;
class QWidget;

namespace velamo {

class Readouts {
  public:
    // Builds the labels on panel; the length values start at lengthValueLeft and every
    // value ends one pixel short of the panel's width.
    Readouts(QWidget& panel, int panelWidth, int lengthValueLeft);

    // The swatch lblcizgi_rengi shows the pen's colour.
    void setPenColour(Colour colour);

    // The cursor's place (in unit) and the colour under it, an invalid colour off the
    // picture. Labels are written only when their text changes: this runs for every move.
    void showCursor(int x, int y, Colour colour, std::uint8_t unit);
    // The W and H read-outs; each may be set alone (a trim tool's guide sets one).
    void showWidth(const QString& text);
    void showHeight(const QString& text);
    void clearSize();

    // Names and descriptions for screen readers; each letter is tied to its value.
    void nameForScreenReaders();

  private:
    QLabel* lblcizgi_rengi = nullptr; // pen colour
    QLabel* xC_ = nullptr;            // colour under the cursor
    QLabel* oncolorRx = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* oncolorR = nullptr;
    QLabel* oncolorGx = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* oncolorG = nullptr;
    QLabel* oncolorBx = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* oncolorB = nullptr;
    QLabel* lblx = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* xxx_ = nullptr;
    QLabel* lbly = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* yyy_ = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label16 = nullptr;
    QLabel* xxx_2 = nullptr; // selection width
    QLabel* Label13 = nullptr;
    QLabel* Label17 = nullptr;
    QLabel* yyy_2 = nullptr; // selection height
};

} // namespace velamo
