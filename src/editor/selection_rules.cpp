/*
 * Turns points in the picture and bounds in the scroll box into one another, by adding the scroll
 * position one way and subtracting it the other. A drag goes through rubberBand at its moves and
 * releaseSelection at its end. A trim goes through guideLine, whose result trimFrame takes as its
 * guide. The functions keep no state.
 */
#include "editor/selection_rules.h"

#include <utility>

namespace velamo {

SelectionRect selectionFromFrame(const FrameBounds& frame, ScrollPos scroll) {
    SelectionRect s;
    s.top = frame.top + scroll.v;
    s.bottom = s.top + frame.height;
    s.left = frame.left + scroll.h;
    s.right = s.left + frame.width;
    return s;
}

FrameBounds rubberBand(const SelectionRect& s, ScrollPos scroll) {
    // Dragging from column 10 to 50 without scroll gives width 39, so the frame covers columns 10
    // to 48.
    return {s.left - scroll.h, s.top - scroll.v, s.right - s.left - 1, s.bottom - s.top - 1};
}

Released releaseSelection(const SelectionRect& selection, const FrameBounds& frame,
                          ScrollPos scroll, QSize image) {
    SelectionRect s = selection;
    FrameBounds f = frame;
    if (s.right < s.left) {
        std::swap(s.left, s.right);
        // From 50 back to 20, the exchange gives left 20 and right 50, then a frame at 19 with
        // width 31.
        f.left = s.left - scroll.h - 1;
        f.width = s.right - s.left + 1;
    }
    if (s.bottom < s.top) {
        std::swap(s.top, s.bottom);
        f.top = s.top - scroll.v - 1;
        f.height = s.bottom - s.top + 1;
    }
    // Both overhangs come from the frame before any of it is clipped.
    const int dy = image.height() - f.height - f.top;
    const int dx = image.width() - f.width - f.left;
    // A frame at 90 with width 30 on a 100 pixel image gives dx -20 and keeps width 10.
    if (dy < 0)
        f.height += dy;
    if (dx < 0)
        f.width += dx;
    if (f.top < 0) {
        f.height += f.top;
        f.top = 0;
    }
    if (f.left < 0) {
        f.width += f.left;
        f.left = 0;
    }
    return {s, f};
}

FrameBounds guideLine(TrimTool tool, QPoint p, ScrollPos scroll, QSize image) {
    if (tool == TrimTool::Right || tool == TrimTool::Left)
        return {p.x() - scroll.h, 0, 2, image.height()};
    return {0, p.y() - scroll.v, image.width(), 2};
}

int guideAmount(TrimTool tool, QPoint p, QSize image) {
    switch (tool) {
    case TrimTool::Right:
        return image.width() - p.x();
    case TrimTool::Left:
        return p.x();
    case TrimTool::Bottom:
        return image.height() - p.y();
    case TrimTool::Top:
        return p.y();
    }
    return 0;
}

FrameBounds trimFrame(TrimTool tool, const FrameBounds& guide, ScrollPos scroll, QSize image) {
    // With a guide at picture column 30 of 100, gx is 31: Right keeps columns 0 to 30, Left
    // columns 30 to 98.
    const int gx = guide.left + scroll.h + 1;
    const int gy = guide.top + scroll.v + 1;
    const int w = image.width();
    const int h = image.height();
    switch (tool) {
    case TrimTool::Right:
        return {-scroll.h, -scroll.v, gx, h};
    case TrimTool::Left:
        return {guide.left, -scroll.v, w - gx, h};
    case TrimTool::Bottom:
        return {-scroll.h, -scroll.v, w, gy};
    case TrimTool::Top:
        return {-scroll.h, guide.top, w, h - gy};
    }
    return guide;
}

} // namespace velamo
