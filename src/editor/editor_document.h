#pragma once
// The editor's document: the picture and the editing state around it, with the history it
// records into. The window is a view of it; the commands (crop, resize, margins, the format
// menu, the pen, restoring a history entry) are plain functions over it, each changing the
// picture in one place and recording its history entry itself. Whoever runs a command runs
// it as a step of the undo stack (edit, or beginStep and endStep around a pen stroke).
#include "editor/selection_rules.h"
#include "editor/undo_stack.h"
#include "history/history_store.h"
#include "raster/canvas.h"
#include "raster/colour.h"
#include "raster/picture.h"

#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace velamo {

// The tools of the tool group; exactly one is active.
enum class Tool { Pointer, Pen, ColourPick, TrimTop, TrimLeft, TrimRight, TrimBottom, Select };

// The trim tool a tool is, if it is one.
std::optional<TrimTool> trimToolOf(Tool tool);

// What the document needs of whoever shows its picture: the image control's size (which a
// command sets once the picture has its new size) and its repaints.
class PictureView {
  public:
    virtual ~PictureView() = default;
    virtual QSize imageSize() const = 0;
    // Height first, then width, as the image control is sized everywhere.
    virtual void sizeImage(QSize size) = 0;
    // For pixel writes that signal no change.
    virtual void repaintNow() = 0;
    // The next change the picture signals repaints only this area.
    virtual void repaintNextChangeIn(const QRect& area) = 0;
    // The tool group follows a tool a command makes active.
    virtual void showTool(Tool tool) = 0;
};

class EditorDocument {
  public:
    explicit EditorDocument(HistoryStore& history) : history_(history) {}
    EditorDocument(const EditorDocument&) = delete;
    EditorDocument& operator=(const EditorDocument&) = delete;

    Picture picture;
    SelectionRect selection;    // right and bottom exclusive
    bool selecting = false;     // a drag of the selection tool is under way
    bool drawing = false;       // a stroke of the pen is under way
    char shiftFlag = 0;         // '1' while Shift is down: the cursor's read-outs stay
    std::uint8_t unitIndex = 0; // of the read-outs: 0 pixels, 1 inches, 2 cm, 3 mm
    int penWidth = 1;           // 1..10
    Colour penColour = 0;
    Pen stroke; // the pen of the stroke under way: width, colour and its last point

    Tool tool() const { return tool_; }
    // Makes a tool active; the view's tool group follows.
    void setTool(Tool tool);

    HistoryStore& history() { return history_; }
    const HistoryStore& history() const { return history_; }

    // Shown by view from now on; without one the image is as large as the picture.
    void setView(PictureView* view) { view_ = view; }
    QSize imageSize() const;
    void sizeImage(QSize size);
    void repaintNow();
    void repaintNextChangeIn(const QRect& area);

    // A labelled copy of the picture as it is now (nothing for an empty picture).
    void recordHistory(const QString& label);
    // Runs a command that changes the picture; the picture as it was before is recorded
    // under label only when the command ran to its end and changed it.
    void recordHistoryOf(const QString& label, const std::function<void()>& command);

    // A command of the user's, as one step: edit runs it whole, or beginStep and endStep
    // stand around a pen stroke. A step starts from the picture as it is and ends with it
    // recorded for undo, when it changed; a command that raises still ends its step. A step
    // that changed the picture and did not raise is told to the edit handler, and so is
    // an undo or a redo.
    void beginStep();
    void endStep();
    void edit(const std::function<void()>& command);
    // The picture and the image's size put back as they were before the last step, or
    // after the step undone last; false when there is none.
    bool undo();
    bool redo();
    // A new picture (a capture): the steps before it are forgotten.
    void startFreshUndo() { undo_.clear(); }
    const UndoStack& undoStack() const { return undo_; }
    // Who follows the edits (none: the steps cost nothing more).
    void setEditHandler(std::function<void()> handler);

  private:
    void showState(const UndoStack::State& state);
    std::uint64_t stateDigest() const;

    HistoryStore& history_;
    UndoStack undo_;
    PictureView* view_ = nullptr;
    Tool tool_ = Tool::Pointer;
    std::function<void()> onEdited_;
    std::optional<std::uint64_t> stepStart_; // the picture's digest where the step began
};

} // namespace velamo
