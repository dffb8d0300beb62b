/*
 * Two hooks act at different moments: the style answers when Qt asks how long to wait, and the
 * event filter sets the duration as the tooltip event arrives, before the widget handles it.
 */
#include "app/hint_timings.h"

#include <QApplication>
#include <QEvent>
#include <QProxyStyle>
#include <QWidget>

namespace velamo {

namespace {

class HintDelayStyle : public QProxyStyle {
  public:
    using QProxyStyle::QProxyStyle;
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_ToolTip_WakeUpDelay)
            return kHintPauseMs;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

class HintDurationFilter : public QObject {
  public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ToolTip && watched->isWidgetType()) {
            auto* widget = static_cast<QWidget*>(watched);
            // Negative is Qt's mark for no chosen duration, so a widget's own setting survives.
            if (widget->toolTipDuration() < 0)
                widget->setToolTipDuration(kHintHidePauseMs);
        }
        // Returning true would swallow the event and no tooltip would show.
        return false;
    }
};

} // namespace

void installHintTimings(QApplication& app) {
    // The application takes the style over; a proxy keeps the platform's look.
    QApplication::setStyle(new HintDelayStyle);
    // The application, as parent, deletes the filter.
    app.installEventFilter(new HintDurationFilter(&app));
}

} // namespace velamo
