#include "widgets/spin_edit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QStyle>
#include <QToolButton>

#include <limits>

namespace velamo {

namespace {

constexpr int kArrowWidth = 15;

// The whole number of a text: leading blanks, an optional sign, decimal digits and nothing
// else, within the 32-bit range.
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
    std::int64_t number = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        number = number * 10 + (c - u'0');
        if (number > std::int64_t(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative)
        number = -number;
    if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max())
        return false;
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
    down_ = arrowButton(this, Qt::DownArrow);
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
    const int value = Value();
    if (checkValue(value) != value)
        setValue(value);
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
