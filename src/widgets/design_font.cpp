#include "widgets/design_font.h"

#include <QApplication>
#include <QEvent>

namespace velamo {

namespace {

// A theme may set its own font once the program runs (qt6ct does, from the event loop): the
// design's is set again after it.
class FontKeeper : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == qApp && event->type() == QEvent::ApplicationFontChange &&
            QApplication::font() != designFont(11))
            QMetaObject::invokeMethod(
                this, [] { QApplication::setFont(designFont(11)); }, Qt::QueuedConnection);
        return false;
    }
};

} // namespace

QFont designFont(int pixelHeight) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    return font;
}

void useDesignFontThroughout() {
    // Without a class name this also drops the fonts the theme gave single classes (the
    // tooltips', the menus', the message boxes').
    QApplication::setFont(designFont(11));
    static FontKeeper* keeper = nullptr;
    if (!keeper) {
        keeper = new FontKeeper(qApp);
        qApp->installEventFilter(keeper);
    }
}

} // namespace velamo
