#include "widgets/program_icon.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace velamo {

namespace {

const QString kIconFile = QStringLiteral(":/velamo/velamo.svg");

// Drawn here rather than through Qt's SVG icon plug-in, which a system may lack, and only
// when a size is asked for: a program that waits hidden never draws it.
class DrawnIcon : public QIconEngine {
  public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override {
        QSvgRenderer renderer(kIconFile);
        renderer.render(painter, rect);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paint(&painter, image.rect(), mode, state);
        painter.end();
        return QPixmap::fromImage(image);
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override {
        QList<QSize> sizes;
        for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
            sizes.append(QSize(size, size));
        return sizes;
    }
    QIconEngine* clone() const override { return new DrawnIcon; }
    QString key() const override { return QStringLiteral("velamo-drawn"); }
};

} // namespace

QIcon programIcon() {
    return QIcon(new DrawnIcon);
}

} // namespace velamo
