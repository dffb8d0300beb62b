#include "widgets/spin_edit.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <limits>

namespace velamo {

namespace {

constexpr int kArrowWidth = 15;

// The whole number of a text: leading blanks, an optional sign, decimal digits and nothing
// else. A number past the 32-bit range is held at its nearest end, so that it still counts
// as past the box's range rather than as no number.
bool parseWholeNumber(const QString& text, int& value) {
    int i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i == text.size())
        return false;
    constexpr std::int64_t kPast = std::int64_t(std::numeric_limits<int>::max()) + 2;
    std::int64_t number = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        number = std::min(number * 10 + (c - u'0'), kPast);
    }
    if (negative)
        number = -number;
    number = std::clamp<std::int64_t>(number, std::numeric_limits<int>::min(),
                                      std::numeric_limits<int>::max());
    value = int(number);
    return true;
}

// Keys that type into the edit: digits and signs only; others are refused.
bool isAcceptedCharacter(const QString& text) {
    for (const QChar c : text)
        if (!c.isDigit() && c != QLatin1Char('+') && c != QLatin1Char('-'))
            return false;
    return true;
}

// Whether the action was connected to the edit's slot (by name or by pointer, as the
// toolkit's versions differ); the connection is gone afterwards.
bool disconnectedFrom(QAction* action, QLineEdit* edit, void (QLineEdit::*slot)(),
                      const char* slotName) {
    const bool byName = QObject::disconnect(action, SIGNAL(triggered()), edit, slotName);
    const bool byPointer = QObject::disconnect(action, &QAction::triggered, edit, slot);
    return byName || byPointer;
}

QToolButton* arrowButton(QWidget* parent, Qt::ArrowType arrow) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRepeat(true);
    button->setCursor(Qt::ArrowCursor);
    button->setIconSize(QSize(7, 7));
    return button;
}

} // namespace

SpinEdit::SpinEdit(QWidget* parent) : QLineEdit(parent) {
    up_ = arrowButton(this, Qt::UpArrow);
    up_->setAccessibleName(QStringLiteral("Artır"));
    down_ = arrowButton(this, Qt::DownArrow);
    down_->setAccessibleName(QStringLiteral("Azalt"));
    setTextMargins(0, 0, kArrowWidth, 0);
    // A held arrow repeats its press.
    connect(up_, &QToolButton::pressed, this, [this] { step(+1); });
    connect(down_, &QToolButton::pressed, this, [this] { step(-1); });
    // The toolkit reports a user's edit before the text change it belongs to.
    connect(this, &QLineEdit::textEdited, this, &SpinEdit::textWasEdited);
    connect(this, &QLineEdit::textChanged, this, &SpinEdit::textWasChanged);
    setText(QStringLiteral("0"));
}

void SpinEdit::setRange(int minValue, int maxValue) {
    min_ = minValue;
    max_ = maxValue;
}

int SpinEdit::Value() const {
    int value = 0;
    return parseWholeNumber(text(), value) ? value : min_;
}

int SpinEdit::heldValue() const {
    return int(checkValue(Value()));
}

std::int64_t SpinEdit::checkValue(std::int64_t value) const {
    if (max_ == min_)
        return value;
    if (value < min_)
        return min_;
    if (value > max_)
        return max_;
    return value;
}

void SpinEdit::setValue(std::int64_t value) {
    const QString shown = QString::number(checkValue(value));
    if (shown != text())
        setText(shown);
}

void SpinEdit::undo() {
    if (!canUndo_)
        return;
    const QString current = text();
    setText(undoText_); // a change like any other: its handlers run
    undoText_ = current;
    canUndo_ = true;
}

void SpinEdit::textWasEdited() {
    // A keystroke continues the last edit when it is of the same kind and comes where
    // that edit left the caret, with nothing selected.
    const bool continues = keyKind_ != EditKind::None && keyKind_ != EditKind::Other &&
                           !selectionBefore_ && keyKind_ == lastKind_ &&
                           shownText_ == textAfterLast_ && caretBefore_ == caretAfterLast_;
    if (!continues) {
        undoText_ = shownText_;
        canUndo_ = true;
    }
    lastKind_ = keyKind_ == EditKind::None ? EditKind::Other : keyKind_;
    editPending_ = true;
}

void SpinEdit::textWasChanged() {
    if (editPending_) {
        editPending_ = false;
        textAfterLast_ = text();
        caretAfterLast_ = cursorPosition();
    } else {
        // Written by code: nothing left to undo.
        canUndo_ = false;
        lastKind_ = EditKind::None;
    }
    shownText_ = text();
    emit changed();
}

void SpinEdit::step(int delta) {
    if (isReadOnly())
        return;
    // The arrows belong to the edit: using them puts the focus there first.
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    setValue(std::int64_t(Value()) + delta);
}

void SpinEdit::keyPressEvent(QKeyEvent* event) {
    // The field's own undo is one level; the line edit's deeper history is never used.
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        undo();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        step(event->key() == Qt::Key_Up ? +1 : -1);
        event->accept();
        return;
    }
    const QString typed = event->text();
    const bool printable = !typed.isEmpty() && typed[0].isPrint() &&
                           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (printable && !isAcceptedCharacter(typed)) {
        event->accept(); // refused, as a number field does
        return;
    }
    if (printable)
        keyKind_ = EditKind::Typing;
    else if (event->key() == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier)
        keyKind_ = EditKind::Backspace;
    else if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier)
        keyKind_ = EditKind::Delete;
    else
        keyKind_ = EditKind::Other;
    selectionBefore_ = hasSelectedText();
    caretBefore_ = cursorPosition();
    QLineEdit::keyPressEvent(event);
    keyKind_ = EditKind::None;
}

void SpinEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    // Entering the field selects its text, except by a click (which places the caret) or
    // when a popup menu of the field closes.
    if (event->reason() != Qt::MouseFocusReason && event->reason() != Qt::PopupFocusReason)
        selectAll();
}

void SpinEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Only a move to another control of the window is an exit; the window losing the
    // focus, or a popup menu opening, is not.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason)
        return;
    emit exited();
    // The text shows the value that will be used: a number past the range is held at its
    // bound, a text without a number gets the value it reads as.
    int value = 0;
    if (!parseWholeNumber(text(), value) || checkValue(value) != value)
        setValue(Value());
}

void SpinEdit::contextMenuEvent(QContextMenuEvent* event) {
    // The line edit's own menu, with its Undo turned to the field's one level and its Redo
    // taken away (undoing again already redoes).
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    for (QAction* action : menu->actions()) {
        if (disconnectedFrom(action, this, &QLineEdit::redo, SLOT(redo()))) {
            menu->removeAction(action);
            action->deleteLater();
        } else if (disconnectedFrom(action, this, &QLineEdit::undo, SLOT(undo()))) {
            connect(action, &QAction::triggered, this, &SpinEdit::undo);
            action->setEnabled(canUndo_);
        }
    }
    menu->popup(event->globalPos());
}

void SpinEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    placeArrows();
}

void SpinEdit::placeArrows() {
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    const int inner = height() - 2 * frame;
    const int upHeight = (inner + 1) / 2;
    const int x = width() - frame - kArrowWidth;
    up_->setGeometry(x, frame, kArrowWidth, upHeight);
    down_->setGeometry(x, frame + upHeight, kArrowWidth, inner - upHeight);
}

} // namespace velamo
