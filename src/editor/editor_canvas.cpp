#include "editor/editor_canvas.h"

#include "editor/image_control.h"
#include "editor/scroll_content.h"
#include "editor/shape_frame.h"
#include "widgets/accessible_names.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace velamo {

EditorCanvas::EditorCanvas(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("ScrollBox1"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The picture follows the thumb while it is dragged.
    horizontalScrollBar()->setTracking(true);
    verticalScrollBar()->setTracking(true);

    auto* content = new ScrollContent;
    content->setObjectName(QStringLiteral("ScrollBox1Content"));
    imgx_ = new ImageControl(content);
    imgx_->setObjectName(QStringLiteral("imgx"));
    imgx_->setGeometry(0, 0, 169, 174);
    // Created after imgx, so it lies above the picture.
    Shape1_ = new ShapeFrame(content);
    Shape1_->setObjectName(QStringLiteral("Shape1"));
    setWidget(content);
    // The box's own background shows through, and with it the line of an empty canvas,
    // which the content's fill would hide where the empty picture control lies.
    content->setAutoFillBackground(false);
    Shape1_->setShapeBounds(29, 29, 35, 27);
    connect(imgx_, &ImageControl::emptinessChanged, viewport(), qOverload<>(&QWidget::update));
}

const QString EditorCanvas::kEmptyHint =
    QStringLiteral("Resim yok: bir resim kopyalayın ya da Print Screen tuşuna basın");

void EditorCanvas::paintEvent(QPaintEvent*) {
    // Drawn on the box behind the picture, never into it, and only while there is none.
    if (!imgx_->showsNothing())
        return;
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::PlaceholderText));
    const QFontMetrics metrics(font());
    constexpr int kMargin = 8;
    const int width = metrics.horizontalAdvance(kEmptyHint);
    // Centred, or from the left margin where the box is narrower than the line.
    const int left = std::max(kMargin, (viewport()->width() - width) / 2);
    painter.drawText(left, kMargin + metrics.ascent(), kEmptyHint);
}

ScrollPos EditorCanvas::scrollPos() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

FrameBounds EditorCanvas::frameBounds() const {
    return {Shape1_->shapeLeft(), Shape1_->shapeTop(), Shape1_->shapeWidth(),
            Shape1_->shapeHeight()};
}

void EditorCanvas::setFrame(const FrameBounds& f) {
    if (frameBounds() != f)
        Shape1_->setShapeBounds(f.left, f.top, f.width, f.height);
}

void EditorCanvas::nameForScreenReaders() {
    setAccessibleName(QStringLiteral("Resim alanı"));
    setAccessibleDescription(
        QStringLiteral("Resmi gerçek boyutunda gösterir; büyük bir resim kaydırılır"));
    setAccessibleRole(imgx_, QAccessible::Canvas);
    imgx_->setAccessibleName(QStringLiteral("Resim"));
    imgx_->setAccessibleDescription(
        QStringLiteral("Panodan okunan resim: seçili araçla üzerine çizilir, rengi alınır ya "
                       "da bir alanı seçilip kırpılır"));
    Shape1_->setAccessibleName(QStringLiteral("Seçim çerçevesi"));
}

} // namespace velamo
