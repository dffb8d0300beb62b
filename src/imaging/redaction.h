#pragma once
// Hiding part of a picture before it is shared: both leave nothing of what was under the
// area, in the saved file as on screen. Each changes the area clipped to the bitmap, and
// nothing outside it, and signals the change.
#include "raster/bitmap.h"

#include <QRect>
#include <QSize>

namespace velamo {

// Every pixel of the area gets the colour (the format's nearest to it).
void FillArea(Bitmap& bitmap, const QRect& area, Colour colour);

// The side of the blocks an area (as clipped to the bitmap) is pixelated in: at least 16 pixels,
// which is more than the height of a line of ordinary screen text, so no stroke of a letter keeps a
// block of its own; a sixteenth of the shorter side of larger areas, so text set larger is covered
// alike.
int PixelBlockSize(QSize area);

// The area cut into square blocks from its top-left corner (those at its right and bottom
// edges cut short), each block filled with the mean of its own pixels, rounded: one flat
// colour, nothing of what varied inside it kept.
void PixelateArea(Bitmap& bitmap, const QRect& area);

} // namespace velamo
