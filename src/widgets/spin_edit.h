#pragma once
// src/widgets holds the controls the windows are built from, with the toolkit behaviour the
// program relies on: this spin edit, the message boxes, the design font.
//
// A whole-number edit with up and down arrows, with the behaviour the dialogs rely on: the
// value is read from the text as it stands (unclamped), kept in range only when written or
// when the focus leaves; one level of undo for the user's last edit; a numeric Tag.
#include <QLineEdit>

#include <cstdint>

class QToolButton;

namespace velamo {

class SpinEdit : public QLineEdit {
    Q_OBJECT
  public:
    explicit SpinEdit(QWidget* parent = nullptr);

    int MinValue() const { return min_; }
    int MaxValue() const { return max_; }
    void setRange(int minValue, int maxValue);

    // The text's whole number, or MinValue when the text holds none (an empty text, a
    // sign alone, other characters). Not clamped; a number past the 32-bit range reads
    // as the nearest end of that range.
    int Value() const;
    // The value as the box will hold it when the focus leaves.
    int heldValue() const;
    // Writes the value held within MinValue..MaxValue (no limits when they are equal). A
    // value whose text is already shown changes nothing and signals no change.
    void setValue(std::int64_t value);

    // The value held within the range (as a write would hold it).
    std::int64_t checkValue(std::int64_t value) const;

    int Tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

    // One level: brings back the text from before the user's last edit (a run of typed
    // characters, or of deletions, counts as one edit); undoing again redoes. Ctrl+Z and
    // the context menu's Undo do the same. A text
    // written by code leaves nothing to undo.
    bool canUndo() const { return canUndo_; }
    void undo();

  signals:
    // Every change of the text, by the user or by code.
    void changed();
    // The focus moved to another control of the same window. Right after the handlers of
    // this signal have run, the text is rewritten to the held value when it shows another.
    void exited();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    enum class EditKind { None, Typing, Backspace, Delete, Other };

    void step(int delta);
    void textWasEdited();
    void textWasChanged();
    void placeArrows();

    int min_ = 0;
    int max_ = 100;
    int tag_ = 0;
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;

    // Undo: the text to bring back, and where the last user edit left the text and caret,
    // so that the next keystroke of the same kind continues that edit.
    QString undoText_;
    bool canUndo_ = false;
    QString shownText_;
    EditKind keyKind_ = EditKind::None; // kind of the key being handled
    int caretBefore_ = -1;              // caret when that key came
    bool selectionBefore_ = false;      // text selected when that key came
    EditKind lastKind_ = EditKind::None;
    QString textAfterLast_;
    int caretAfterLast_ = -1;
    bool editPending_ = false; // textEdited came; its textChanged not yet
};

} // namespace velamo
