#pragma once
// The selection rectangle and the frame that shows it, as plain values: the rubber band
// while the selection tool drags, its normalisation and clipping at the release, and the
// guide lines of the four trim tools. The frame's bounds are in the scroll box's client
// coordinates; a picture point (x, y) lies at (x - hPos, y - vPos) there.
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>

namespace velamo {

// Columns left up to right, rows top up to bottom; right and bottom exclusive.
struct SelectionRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    bool operator==(const SelectionRect&) const = default;
};

// The frame's bounds; width and height may be zero or negative (then it shows nothing).
struct FrameBounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool operator==(const FrameBounds&) const = default;
};

// Scroll positions of the box: hPos horizontal, vPos vertical.
struct ScrollPos {
    int h = 0;
    int v = 0;
};

// The frame recomputed from the rectangle: frame = rectangle shifted by the scroll.
SelectionRect selectionFromFrame(const FrameBounds& frame, ScrollPos scroll);

// The rubber band at a move: the frame from the press point up to one pixel short of the
// move point (zero or negative when dragged backwards or by less than two pixels).
FrameBounds rubberBand(const SelectionRect& selection, ScrollPos scroll);

// The release: a backwards drag is turned round (from one pixel before the last move point
// up to the press point), then the frame is clipped against the image's size taken in the
// box's client coordinates without the scroll: the picture's edges only while not
// scrolled. Returns the frame; the rectangle then follows from selectionFromFrame.
struct Released {
    SelectionRect selection; // after the exchanges, before the clipping
    FrameBounds frame;
};
Released releaseSelection(const SelectionRect& selection, const FrameBounds& frame,
                          ScrollPos scroll, QSize image);

// The trim tools.
enum class TrimTool { Right, Left, Bottom, Top };

// The guide line at a move to picture point p: a two-pixel line across the image at p.
FrameBounds guideLine(TrimTool tool, QPoint p, ScrollPos scroll, QSize image);
// What the W (vertical line) or H read-out shows for the guide line at p, in pixels.
int guideAmount(TrimTool tool, QPoint p, QSize image);

// The frame a press on the guide line turns into: the part of the picture to keep (the right
// and bottom trims keep the line; the left and top trims start at it and drop the last
// column or row).
FrameBounds trimFrame(TrimTool tool, const FrameBounds& guide, ScrollPos scroll, QSize image);

} // namespace velamo
