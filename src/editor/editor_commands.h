#pragma once
// The editing commands: each takes the document and plain values, changes the picture in
// one place and records its history entry itself. A command that cannot be done raises an
// Error and leaves the picture, the image's size and the history as they were.
#include "editor/editor_document.h"
#include "imaging/frm_bmp_resize.h"
#include "imaging/frm_resim_bosluklari.h"

#include <QPoint>
#include <QRect>

namespace velamo {

// The picture stretched to the request's size, in device format; the picture before is
// recorded as "Kırpma". The image takes the new size only once the picture has it.
void resizePicture(EditorDocument& document, const ResizeRequest& request);

// The picture on a white bitmap grown by the margins, placed at the left and top ones; the
// picture before is recorded as "Marj ayarı". The image's size, not the picture's, is what
// is framed.
void addMargins(EditorDocument& document, const Margins& margins);

// The picture cut down to the selection, clipped to the picture first, then recorded as
// "Kırpma". False (nothing changes) when no positive width and height remain.
bool cropToSelection(EditorDocument& document);

// The format menu; none of these records history. Invert and grey repaint the image at once.
void invertColours(EditorDocument& document);
void makeGrey(EditorDocument& document);
// Colour depth by its code, 1 to 7 (others do nothing).
void setColourDepth(EditorDocument& document, int code);

// Hiding what must not be seen, on an area of the picture (clipped to it): a flat colour
// over it, or coarse blocks each of one flat colour. Neither records history, as the format
// menu records none.
void hideUnderColour(EditorDocument& document, const QRect& area, Colour colour);
void hideUnderBlocks(EditorDocument& document, const QRect& area);

// A pen stroke: started at a press, drawn on at each move, recorded as "Çizim" at the
// release. Left of or above the picture the stroke pauses; it resumes from its last point.
void beginStroke(EditorDocument& document, QPoint at);
void continueStroke(EditorDocument& document, QPoint to);
void endStroke(EditorDocument& document);

// History entry `index` put back into the picture, the image sized to it first. An index
// the history does not hold does nothing.
void restoreHistoryEntry(EditorDocument& document, int index);

} // namespace velamo
