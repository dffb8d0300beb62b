#include "widgets/message_boxes.h"

#include "raster/error.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <exception>
#include <new>

namespace velamo {

QString errorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.')
        return message + QLatin1Char('.');
    return message;
}

void showErrorBox(const QString& message) {
    QMessageBox box(QMessageBox::Critical, kApplicationTitle, errorBoxText(message),
                    QMessageBox::Ok);
    box.exec();
}

namespace {

QMessageBox* repeatedBox = nullptr;
int repeatedCount = 0;

} // namespace

QString repeatedErrorText(const QString& message, int count) {
    if (count <= 1)
        return errorBoxText(message);
    return errorBoxText(message) +
           QStringLiteral("\n\nOtomatik kayıt %1 kez başarısız oldu.").arg(count);
}

void showRepeatedErrorBox(const QString& message) {
    if (repeatedBox) {
        repeatedBox->setText(repeatedErrorText(message, ++repeatedCount));
        return;
    }
    QMessageBox box(QMessageBox::Critical, kApplicationTitle, errorBoxText(message),
                    QMessageBox::Ok);
    repeatedBox = &box;
    repeatedCount = 1;
    box.exec();
    repeatedBox = nullptr;
    repeatedCount = 0;
}

namespace {

QString currentExceptionText() {
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return QStringLiteral("Bilinmeyen hata");
    try {
        std::rethrow_exception(current);
    } catch (const Error& e) {
        return e.message();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Bellek yetersiz");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Bilinmeyen hata");
    }
}

} // namespace

void showCurrentException() noexcept {
    try {
        showErrorBox(currentExceptionText());
    } catch (...) {
        // Nothing sensible is left to do when even the box cannot be shown.
    }
}

namespace {

// Centred on the screen by its outer frame. Left to itself the box would be placed over
// its parent, or, without one, over the toolkit's hidden group-leader window in the
// screen's corner. The size is known only once the box lays itself out at its showing.
class WarningBox : public QMessageBox {
  public:
    using QMessageBox::QMessageBox;

  protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event); // sizes the box
        const QScreen* screen = parentWidget() ? parentWidget()->screen() : nullptr;
        if (!screen)
            screen = QGuiApplication::primaryScreen();
        if (!screen)
            return;
        const QRect frame = frameGeometry();
        const QMargins border(geometry().left() - frame.left(), geometry().top() - frame.top(),
                              frame.right() - geometry().right(),
                              frame.bottom() - geometry().bottom());
        QRect placed(QPoint(), size().grownBy(border));
        placed.moveCenter(screen->geometry().center());
        move(placed.topLeft());
    }
};

void showWarningBox(const QString& caption, const QString& button, const QString& text,
                    QWidget* parent) {
    WarningBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, parent);
    // The button's text is ours, whatever language the toolkit's own texts speak.
    box.button(QMessageBox::Ok)->setText(button);
    box.exec();
}

} // namespace

void showWarningBox(const QString& text, QWidget* parent) {
    showWarningBox(QStringLiteral("Warning"), QStringLiteral("OK"), text, parent);
}

void showTurkishWarningBox(const QString& text, QWidget* parent) {
    showWarningBox(QStringLiteral("Uyarı"), QStringLiteral("Tamam"), text, parent);
}

} // namespace velamo
