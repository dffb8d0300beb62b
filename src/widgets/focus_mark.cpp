#include "widgets/focus_mark.h"

#include <QEvent>
#include <QPainter>
#include <QWidget>

namespace velamo {

namespace {

constexpr int kInset = 2;

class FocusMark : public QObject {
  public:
    explicit FocusMark(QWidget* control) : QObject(control) { control->installEventFilter(this); }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* control = static_cast<QWidget*>(watched);
        if (event->type() != QEvent::Paint || !control->hasFocus())
            return false;
        // The control paints itself first; the mark goes on top.
        static_cast<QObject*>(control)->event(event);
        QPainter painter(control);
        painter.setPen(QPen(control->palette().color(QPalette::WindowText), 1, Qt::DotLine));
        painter.drawRect(control->rect().adjusted(kInset, kInset, -kInset - 1, -kInset - 1));
        return true;
    }
};

} // namespace

void showFocusMark(QWidget* control) {
    new FocusMark(control);
}

} // namespace velamo
