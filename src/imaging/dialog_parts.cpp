#include "imaging/dialog_parts.h"

#include "widgets/design_font.h"
#include "widgets/dialog_frame.h"
#include "widgets/spin_edit.h"

#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace velamo {

namespace {

constexpr int kMinValue = 1;
constexpr int kMaxValue = 9999999;

// Neither a default nor an auto-default button, so Return in a spin edit presses nothing;
// Return on the button itself does, as on any focused button.
class DialogButton : public QPushButton {
  public:
    using QPushButton::QPushButton;

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
        if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            click();
            return;
        }
        QPushButton::keyPressEvent(event);
    }
};

} // namespace

// Call this before adding children: they inherit the dialog's font, and addLabel and fitWidth
// measure text with it.
void setUpDialog(QDialog& dialog, const char* name, const QString& caption, int clientWidth,
                 int clientHeight) {
    // A tool window: small caption bar with a close box, fixed size.
    giveCloseBoxOnly(dialog, Qt::Tool);
    dialog.setObjectName(QLatin1String(name));
    dialog.setWindowTitle(caption);
    dialog.setFont(designFont(11));
    dialog.setFixedSize(clientWidth, clientHeight);
}

// Centres on the whole primary screen, task bar area included. With no screen the dialog stays
// where it is.
void centreOnScreen(QDialog& dialog) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), dialog.frameGeometry().size());
        frame.moveCenter(screen->geometry().center());
        dialog.move(frame.topLeft());
    }
}

QLabel* addLabel(QWidget* parent, const char* name, const QString& text, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->move(left, top);
    label->adjustSize(); // sized to its text, as the design's auto-sized labels are
    return label;
}

SpinEdit* addSpinEdit(QWidget* parent, const char* name, QRect geometry, int value) {
    auto* edit = new SpinEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setRange(kMinValue, kMaxValue);
    edit->setValue(value);
    edit->setGeometry(geometry);
    return edit;
}

QPushButton* addButton(QDialog& dialog, const char* name, const QString& text, QRect geometry,
                       bool ok) {
    auto* button = new DialogButton(text, &dialog);
    button->setObjectName(QLatin1String(name));
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setGeometry(geometry);
    QObject::connect(button, &QPushButton::clicked, &dialog,
                     ok ? &QDialog::accept : &QDialog::reject);
    return button;
}

// Only ever widens: a control 73 wide with a hint of 90 becomes 90, with a hint of 60 it stays 73.
// The left edge and height are kept.
void fitWidth(QWidget* control) {
    const int wanted = control->sizeHint().width();
    if (wanted > control->width())
        control->resize(wanted, control->height());
}

} // namespace velamo
