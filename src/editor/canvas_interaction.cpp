// What the mouse and the keys do on the picture: pen strokes, the rubber band, the trim
// guide lines, colour picking and the read-outs; the crop and the unit menu.
#include "editor/crop.h"
#include "editor/editor_canvas.h"
#include "editor/frm_img_duzenle.h"
#include "editor/image_control.h"
#include "editor/readouts.h"
#include "editor/selection_rules.h"
#include "editor/shape_frame.h"
#include "editor/tag.h"
#include "history/frm_BitmapChache.h"
#include "imaging/format_length.h"
#include "raster/canvas.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include <algorithm>
#include <optional>

namespace velamo {

namespace {

const QString kRemoveSuffix = QStringLiteral(" sil");

// The pixels a line of the pen may touch, with room for its round ends.
QRect strokeArea(QPoint from, QPoint to, int penWidth) {
    const int reach = std::max(penWidth, 1) / 2 + 2;
    return QRect(from, to).normalized().adjusted(-reach, -reach, reach, reach);
}

} // namespace

std::optional<TrimTool> Timg_duzenle::activeTrimTool() const {
    if (btnsecxx2->isChecked())
        return TrimTool::Right;
    if (btnsecxx4->isChecked())
        return TrimTool::Left;
    if (btnsecxx3->isChecked())
        return TrimTool::Bottom;
    if (btnsecxx5->isChecked())
        return TrimTool::Top;
    return std::nullopt;
}

void Timg_duzenle::imgxMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
    selecting = btnsecxx->isChecked();
    drawing = BitBtn4->isChecked();
    if (drawing) {
        Pen& pen = imgx->pen();
        pen.position = QPoint(x, y);
        pen.width = std::max(penWidth(), 1);
        pen.colour = penColour();
    }
    selLeft = x;
    selTop = y;
}

void Timg_duzenle::imgxMouseMove(Qt::KeyboardModifiers, int x, int y) {
    const QPoint p(x, y);
    const QSize image = imgx->size();
    const ScrollPos scroll = ScrollBox1->scrollPos();

    // The guide line of a trim tool follows the cursor, frozen read-outs or not.
    if (const std::optional<TrimTool> trim = activeTrimTool()) {
        ScrollBox1->setFrame(guideLine(*trim, p, scroll, image));
        const bool vertical = *trim == TrimTool::Right || *trim == TrimTool::Left;
        const QString amount =
            FormatLength(guideAmount(*trim, p, image), unitIndex) + kRemoveSuffix;
        if (vertical)
            readouts_->showWidth(amount);
        else
            readouts_->showHeight(amount);
    }

    if (shiftFlag == '0') {
        const Bitmap* bitmap = imgx->picture().heldBitmap();
        const Colour c = bitmap ? bitmap->pixel(x, y) : kInvalidColour;
        readouts_->showCursor(x, y, c, unitIndex);
    }

    if (selecting) {
        selRight = x;
        selBottom = y;
        const FrameBounds band = rubberBand({selLeft, selTop, selRight, selBottom}, scroll);
        ScrollBox1->setFrame(band);
        readouts_->showWidth(FormatLength(band.width, unitIndex));
        readouts_->showHeight(FormatLength(band.height, unitIndex));
    }

    // Left of or above the picture the stroke pauses; it resumes from its last point.
    if (drawing && x > 0 && y > 0) {
        Canvas canvas(imgx->picture().bitmap(), imgx->pen());
        imgx->repaintNextChangeIn(strokeArea(canvas.penPos(), p, canvas.penWidth()));
        canvas.lineTo(x, y);
        imgx->pen() = canvas.pen();
    }
}

// The release's own point is not used: the last move counts.
void Timg_duzenle::imgxMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, int, int) {
    if (selecting) {
        const ScrollPos scroll = ScrollBox1->scrollPos();
        const Released released = releaseSelection({selLeft, selTop, selRight, selBottom},
                                                   ScrollBox1->frameBounds(), scroll, imgx->size());
        selLeft = released.selection.left;
        selTop = released.selection.top;
        selRight = released.selection.right;
        selBottom = released.selection.bottom;
        ScrollBox1->setFrame(released.frame);
        SelectionFromShape();
        readouts_->showWidth(FormatLength(Shape1->shapeWidth(), unitIndex));
        readouts_->showHeight(FormatLength(Shape1->shapeHeight(), unitIndex));
    }
    if (BitBtn4->isChecked())
        AddHistory(QStringLiteral("Çizim"));
    selecting = false;
    drawing = false;
}

// Colour pick at the press point, then back to the pointer tool.
void Timg_duzenle::imgxClick() {
    if (!sprenksec->isChecked())
        return;
    setPenColour(imgx->picture().bitmap().pixel(selLeft, selTop));
    spkalem->setChecked(true);
}

void Timg_duzenle::SelectionFromShape() {
    const SelectionRect s = selectionFromFrame(ScrollBox1->frameBounds(), ScrollBox1->scrollPos());
    selTop = s.top;
    selBottom = s.bottom;
    selLeft = s.left;
    selRight = s.right;
}

// Keys: every key of the window reaches these first; neither consumes it.
void Timg_duzenle::FormKeyDown(int key, Qt::KeyboardModifiers shift) {
    const Qt::KeyboardModifiers counted =
        shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (counted == Qt::ShiftModifier)
        shiftFlag = '1';
    if (key == Qt::Key_Escape) {
        Shape1->setShapeHeight(0);
        Shape1->setShapeWidth(0);
    }
    if (key == Qt::Key_F5)
        historyForm->showInFront();
    // Ctrl+C copies the picture, or the selection when its frame shows; a text field with
    // the focus keeps its own.
    if (key == Qt::Key_C && counted == Qt::ControlModifier &&
        !qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
        const bool framed = Shape1->shapeHeight() > 0 && Shape1->shapeWidth() > 0;
        emit copyAsked(pictureToCopy(imgx->picture().bitmap(),
                                     framed ? std::optional<SelectionRect>(
                                                  {selLeft, selTop, selRight, selBottom})
                                            : std::nullopt));
    }
}

void Timg_duzenle::FormKeyUp(int key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Shift)
        shiftFlag = '0';
}

// Crop and trim ---------------------------------------------------------------------------

void Timg_duzenle::BitBtn3Click() {
    if (Shape1->shapeHeight() > 0 && Shape1->shapeWidth() > 0) {
        // A rectangle reaching outside the picture is clipped to it; one with nothing left
        // is refused.
        Bitmap& picture = imgx->picture().bitmap();
        const std::optional<QRect> area = cropArea({selLeft, selTop, selRight, selBottom},
                                                   QSize(picture.width(), picture.height()));
        if (area) {
            const Bitmap cropped = cropBitmap(picture, *area);
            imgx->picture().clear();
            imgx->resize(imgx->width(), cropped.height());
            imgx->resize(cropped.width(), imgx->height());
            imgx->picture().assign(cropped);
            AddHistory(QStringLiteral("Kırpma"));
        }
    }
    ResetSelection(true);
}

void Timg_duzenle::Shape1MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, int, int) {
    if (button == Qt::MiddleButton) {
        BitBtn3Click();
        return;
    }
    if (const std::optional<TrimTool> trim = activeTrimTool()) {
        // The picture takes no mouse input while it is cut, and gets it back whatever happens.
        struct Disabled {
            QWidget* widget;
            ~Disabled() { widget->setEnabled(true); }
        } disabled{imgx};
        imgx->setEnabled(false);
        ScrollBox1->setFrame(
            trimFrame(*trim, ScrollBox1->frameBounds(), ScrollBox1->scrollPos(), imgx->size()));
        SelectionFromShape();
        btnsecxx->setChecked(true);
        BitBtn3Click();
        return;
    }
    ResetSelection(true);
}

// Units -----------------------------------------------------------------------------------

void Timg_duzenle::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LocaleChange)
        ReadLengthSeparators();
    QWidget::changeEvent(event);
}

void Timg_duzenle::btnpxClick() {
    popUpBelow(mnxyz, btnpx);
}

void Timg_duzenle::Pix1Click(QAction* entry) {
    const int w = imgx->picture().width();
    const int h = imgx->picture().height();
    const int tag = tagOf(entry);
    if (tag >= 1 && tag <= 4)
        unitIndex = std::uint8_t(tag - 1);
    setWindowTitle(captionPrefix() + QStringLiteral("[ ") + FormatLength(w, unitIndex) +
                   QStringLiteral(" x ") + FormatLength(h, unitIndex) + QStringLiteral(" ") +
                   entry->toolTip() + QStringLiteral(" ]"));
    entry->setChecked(true);
}

} // namespace velamo
