#pragma once
// Answers the modal dialogs a command opens, from the event loop the dialog runs: a file
// dialog goes to a handler (called again each time it is on top once more), a message box
// is recorded and closed with the chosen button.
#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <vector>

namespace velamo::test {

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon;
    QStringList buttons;
};

class ModalDriver {
  public:
    using FileDialogHandler = std::function<void(QFileDialog&, int call)>;

    explicit ModalDriver(FileDialogHandler onFileDialog,
                         QMessageBox::StandardButton answer = QMessageBox::Ok)
        : onFileDialog_(std::move(onFileDialog)), answer_(answer) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        timer_.start();
    }

    void setAnswer(QMessageBox::StandardButton answer) { answer_ = answer; }
    int fileDialogCalls() const { return fileDialogCalls_; }
    const std::vector<SeenBox>& boxes() const { return boxes_; }

    // Types a name into the dialog's file name field and presses its Save button.
    static void typeAndSave(QFileDialog& dialog, const QString& folder, const QString& name) {
        dialog.setDirectory(folder);
        auto* edit = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (edit)
            edit->setText(name);
        else
            dialog.selectFile(name);
        static_cast<QDialog&>(dialog).accept(); // the Save button's slot
    }

  private:
    void tick() {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            QStringList buttons;
            for (const QAbstractButton* b : box->buttons())
                buttons << b->text();
            boxes_.push_back({box->windowTitle(), box->text(), box->icon(), buttons});
            if (QAbstractButton* button = box->button(answer_))
                button->click();
            else
                box->done(0);
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        // Inside the handler only boxes are answered (its accept() may open one).
        if (!dialog || insideHandler_)
            return;
        // Called from a timer of its own: a timer does not fire again inside its own slot,
        // and this one must go on answering boxes inside the handler's nested loops.
        insideHandler_ = true;
        const QPointer<QFileDialog> guard(dialog);
        QTimer::singleShot(0, &timer_, [this, guard] {
            if (guard)
                onFileDialog_(*guard, fileDialogCalls_++);
            insideHandler_ = false;
            if (guard && guard->isVisible() && fileDialogCalls_ > 10)
                guard->reject(); // a handler that never closes it must not hang the test
        });
    }

    FileDialogHandler onFileDialog_;
    QMessageBox::StandardButton answer_;
    QTimer timer_;
    bool insideHandler_ = false;
    int fileDialogCalls_ = 0;
    std::vector<SeenBox> boxes_;
};

} // namespace velamo::test
