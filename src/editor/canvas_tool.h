#pragma once
// What the mouse and the keys do on the picture, by the active tool: pen strokes, the rubber
// band, the trim guide lines, colour picking and the cursor's read-outs; the crop by the
// frame. It changes the document through its commands and shows the rest on a narrow view.
#include "editor/editor_document.h"
#include "editor/selection_rules.h"

#include <QString>
#include <Qt>

#include <cstdint>

namespace velamo {

// What the tools need of the window: the frame over the picture and the read-outs.
class CanvasView {
  public:
    virtual ~CanvasView() = default;
    virtual ScrollPos scrollPos() const = 0;
    virtual FrameBounds frameBounds() const = 0;
    virtual void setFrame(const FrameBounds& bounds) = 0;
    // The frame hidden: its height, then its width set to 0.
    virtual void hideFrame() = 0;
    // The cursor's place (in unit) and the colour under it, an invalid colour off the picture.
    virtual void showCursor(int x, int y, Colour colour, std::uint8_t unit) = 0;
    // The W and H read-outs; each may be set alone (a trim tool's guide sets one).
    virtual void showWidth(const QString& text) = 0;
    virtual void showHeight(const QString& text) = 0;
    virtual void clearSize() = 0;
    virtual void showPenColour(Colour colour) = 0;
    // The picture takes mouse input or not.
    virtual void setImageEnabled(bool enabled) = 0;
};

class CanvasTool {
  public:
    CanvasTool(EditorDocument& document, CanvasView& view) : document_(document), view_(view) {}

    // Hides the frame, empties the W and H read-outs and, with selectPointer, makes the
    // pointer tool active (false never changes the tool).
    void resetSelection(bool selectPointer);

    // The picture's mouse, in picture pixels.
    void mouseDown(int x, int y);
    void mouseMove(int x, int y);
    // The release's own point is not used: the last move counts.
    void mouseUp();
    // Colour pick at the press point, then back to the pointer tool.
    void click();
    void doubleClick();
    // A press on the frame: the middle button crops; a trim tool cuts at its guide line.
    void frameMouseDown(Qt::MouseButton button);

    // The crop button: the picture cut down to the selection while the frame shows it.
    void crop();
    // What the hiding commands work on: the selection while the frame shows one (empty when
    // it holds nothing of the picture), else (a trim tool's guide line too) the whole picture.
    QRect hidingArea() const;

    // Every key of the window reaches these first; neither consumes it.
    void keyDown(int key, Qt::KeyboardModifiers shift);
    void keyUp(int key);

  private:
    // The selection rectangle recomputed from the frame's bounds and the scroll positions.
    void selectionFromFrame();

    EditorDocument& document_;
    CanvasView& view_;
};

} // namespace velamo
