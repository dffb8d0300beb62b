#include "editor/editor_canvas.h"

#include "editor/canvas_tool.h"
#include "editor/image_control.h"
#include "editor/scroll_content.h"
#include "editor/shape_frame.h"
#include "widgets/accessible_names.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace velamo {

EditorCanvas::EditorCanvas(Picture& picture, QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("ScrollBox1"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The picture follows the thumb while it is dragged.
    horizontalScrollBar()->setTracking(true);
    verticalScrollBar()->setTracking(true);

    auto* content = new ScrollContent;
    content->setObjectName(QStringLiteral("ScrollBox1Content"));
    imgx_ = new ImageControl(picture, content);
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

void EditorCanvas::hideFrame() {
    Shape1_->setShapeHeight(0);
    Shape1_->setShapeWidth(0);
}

void EditorCanvas::useTool(CanvasTool& tool) {
    // The picture and the frame guard their own signals.
    CanvasTool* t = &tool;
    connect(imgx_, &ImageControl::clicked, this, [t] { t->click(); });
    connect(imgx_, &ImageControl::doubleClicked, this, [t] { t->doubleClick(); });
    connect(imgx_, &ImageControl::mouseDown, this,
            [t](Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) { t->mouseDown(x, y); });
    connect(imgx_, &ImageControl::mouseMove, this,
            [t](Qt::KeyboardModifiers, int x, int y) { t->mouseMove(x, y); });
    connect(imgx_, &ImageControl::mouseUp, this,
            [t](Qt::MouseButton, Qt::KeyboardModifiers, int, int) { t->mouseUp(); });
    connect(Shape1_, &ShapeFrame::mouseDown, this,
            [t](Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
                t->frameMouseDown(button);
            });
}

QSize EditorCanvas::imageSize() const {
    return imgx_->size();
}

void EditorCanvas::sizeImage(QSize size) {
    imgx_->resize(imgx_->width(), size.height());
    imgx_->resize(size.width(), imgx_->height());
}

void EditorCanvas::repaintImageNow() {
    imgx_->repaintNow();
}

void EditorCanvas::repaintImageNextChangeIn(const QRect& area) {
    imgx_->repaintNextChangeIn(area);
}

void EditorCanvas::setImageEnabled(bool enabled) {
    imgx_->setEnabled(enabled);
}

void EditorCanvas::setImageShown(bool shown) {
    imgx_->setVisible(shown);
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
