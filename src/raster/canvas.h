#pragma once
// Drawing on a bitmap: pixels, pen lines, drawing and stretching graphics, rectangle
// copies and inversion. A view over a Bitmap it must not outlive; the pen is the canvas's
// own and can be carried over to another canvas.
#include "raster/bitmap.h"
#include "raster/colour.h"
#include "raster/picture.h"

#include <QPoint>
#include <QRect>

namespace velamo {

struct Pen {
    int width = 1;     // 1 draws thin lines without their end pixel; wider ones are round
    Colour colour = 0; // 0x00BBGGRR; the palette-relative flag is ignored
    QPoint position;   // where the next lineTo starts
};

class Canvas {
  public:
    explicit Canvas(Bitmap& bitmap) : bitmap_(bitmap) {}
    Canvas(Bitmap& bitmap, const Pen& pen) : bitmap_(bitmap), pen_(pen) {}

    Bitmap& bitmap() { return bitmap_; }
    // Every operation is clipped to the whole bitmap.
    QRect clipRect() const { return QRect(0, 0, bitmap_.width(), bitmap_.height()); }

    // kInvalidColour outside the bitmap.
    Colour pixel(int x, int y) const { return bitmap_.pixel(x, y); }
    // Writes a colour (palette formats take the nearest entry); signals a change.
    void setPixel(int x, int y, Colour colour);

    const Pen& pen() const { return pen_; }
    int penWidth() const { return pen_.width; }
    void setPenWidth(int width) { pen_.width = width < 1 ? 1 : width; }
    Colour penColour() const { return pen_.colour; }
    void setPenColour(Colour colour) { pen_.colour = colour; }
    QPoint penPos() const { return pen_.position; }
    void moveTo(int x, int y) { pen_.position = QPoint(x, y); }
    // A line from the pen position to (x, y), which becomes the pen position. Width 1:
    // the start pixel is painted, the end pixel not (a line to the start paints nothing).
    // Wider pens paint round ends and so round joins between lines; a line to the start
    // paints a round dot. Signals a change.
    void lineTo(int x, int y);

    // The graphic unscaled with its top-left at (0, 0); signals a change. A vector graphic
    // is drawn over what is there.
    void draw(const Bitmap& graphic);
    void draw(const VectorPicture& graphic);
    void draw(const Picture& picture);

    // The whole graphic into rect, rows and columns repeated or dropped (no smoothing):
    // destination column x takes source column floor((x - rect.x) * srcW / rect.width).
    // Signals a change. A rect without positive size draws nothing.
    void stretchDraw(const QRect& rect, const Bitmap& graphic);
    void stretchDraw(const QRect& rect, const VectorPicture& graphic);

    // Copies sourceRect of source into destRect, stretched as above when the sizes differ.
    // Destination pixels whose source lies outside the source bitmap keep their colour.
    // Source may be this canvas's own bitmap. Signals a change.
    void copyRect(const QRect& destRect, const Bitmap& source, const QRect& sourceRect);

    // Inverts the stored values inside rect: 255 minus each channel in true colour, the
    // index bits in palette formats. Signals no change.
    void invertRect(const QRect& rect);

  private:
    Bitmap& bitmap_;
    Pen pen_;
};

} // namespace velamo
