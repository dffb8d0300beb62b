#pragma once
// The crop: the picture cut down to the selection rectangle (the command is cropToSelection).
#include "editor/selection_rules.h"
#include "raster/bitmap.h"

#include <QRect>
#include <QSize>

#include <optional>

namespace velamo {

// The part of the picture a crop keeps: the rectangle clipped to the picture first, so the
// picture is never read outside its bounds; none when no positive width and height remain
// (the crop is then refused).
std::optional<QRect> cropArea(const SelectionRect& selection, QSize picture);

// A new bitmap, device format, holding the area of the source pixel for pixel.
Bitmap cropBitmap(const Bitmap& source, const QRect& area);

// What Ctrl+C puts on the clipboard: with a selection frame shown, the part of the picture
// a crop would keep (empty when none is left); else the whole picture, in its own format.
Bitmap pictureToCopy(const Bitmap& picture, const std::optional<SelectionRect>& shownSelection);

} // namespace velamo
