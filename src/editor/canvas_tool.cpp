#include "editor/canvas_tool.h"

#include "editor/editor_commands.h"
#include "imaging/format_length.h"

#include <optional>

namespace velamo {

namespace {

const QString kRemoveSuffix = QStringLiteral(" sil");

} // namespace

void CanvasTool::resetSelection(bool selectPointer) {
    view_.hideFrame();
    view_.clearSize();
    if (selectPointer)
        document_.setTool(Tool::Pointer);
}

void CanvasTool::mouseDown(int x, int y) {
    document_.selecting = document_.tool() == Tool::Select;
    document_.drawing = document_.tool() == Tool::Pen;
    if (document_.drawing) {
        document_.beginStep(); // one stroke, press to release, is one step
        beginStroke(document_, QPoint(x, y));
    }
    document_.selection.left = x;
    document_.selection.top = y;
}

void CanvasTool::mouseMove(int x, int y) {
    const QPoint p(x, y);
    const QSize image = document_.imageSize();
    const ScrollPos scroll = view_.scrollPos();
    const std::uint8_t unit = document_.unitIndex;

    // The guide line of a trim tool follows the cursor, frozen read-outs or not.
    if (const std::optional<TrimTool> trim = trimToolOf(document_.tool())) {
        view_.setFrame(guideLine(*trim, p, scroll, image));
        const bool vertical = *trim == TrimTool::Right || *trim == TrimTool::Left;
        const QString amount = FormatLength(guideAmount(*trim, p, image), unit) + kRemoveSuffix;
        if (vertical)
            view_.showWidth(amount);
        else
            view_.showHeight(amount);
    }

    if (document_.shiftFlag == '0') {
        const Bitmap* bitmap = document_.picture.heldBitmap();
        view_.showCursor(x, y, bitmap ? bitmap->pixel(x, y) : kInvalidColour, unit);
    }

    if (document_.selecting) {
        document_.selection.right = x;
        document_.selection.bottom = y;
        const FrameBounds band = rubberBand(document_.selection, scroll);
        view_.setFrame(band);
        view_.showWidth(FormatLength(band.width, unit));
        view_.showHeight(FormatLength(band.height, unit));
    }

    if (document_.drawing)
        continueStroke(document_, p);
}

void CanvasTool::mouseUp() {
    if (document_.selecting) {
        const Released released = releaseSelection(document_.selection, view_.frameBounds(),
                                                   view_.scrollPos(), document_.imageSize());
        document_.selection = released.selection;
        view_.setFrame(released.frame);
        selectionFromFrame();
        const FrameBounds frame = view_.frameBounds();
        view_.showWidth(FormatLength(frame.width, document_.unitIndex));
        view_.showHeight(FormatLength(frame.height, document_.unitIndex));
    }
    if (document_.tool() == Tool::Pen) {
        endStroke(document_);
        document_.endStep();
    }
    document_.selecting = false;
    document_.drawing = false;
}

void CanvasTool::click() {
    if (document_.tool() != Tool::ColourPick)
        return;
    document_.penColour =
        document_.picture.bitmap().pixel(document_.selection.left, document_.selection.top);
    view_.showPenColour(document_.penColour);
    document_.setTool(Tool::Pointer);
}

void CanvasTool::doubleClick() {
    resetSelection(true);
}

void CanvasTool::selectionFromFrame() {
    document_.selection = velamo::selectionFromFrame(view_.frameBounds(), view_.scrollPos());
}

void CanvasTool::crop() {
    const FrameBounds frame = view_.frameBounds();
    if (frame.height > 0 && frame.width > 0)
        document_.edit([&] { cropToSelection(document_); }); // nothing of the picture: refused
    resetSelection(true);
}

void CanvasTool::frameMouseDown(Qt::MouseButton button) {
    if (button == Qt::MiddleButton) {
        crop();
        return;
    }
    if (const std::optional<TrimTool> trim = trimToolOf(document_.tool())) {
        // The picture takes no mouse input while it is cut, and gets it back whatever happens.
        struct Disabled {
            CanvasView& view;
            ~Disabled() { view.setImageEnabled(true); }
        } disabled{view_};
        view_.setImageEnabled(false);
        view_.setFrame(
            trimFrame(*trim, view_.frameBounds(), view_.scrollPos(), document_.imageSize()));
        selectionFromFrame();
        document_.setTool(Tool::Select);
        crop();
        return;
    }
    resetSelection(true);
}

void CanvasTool::keyDown(int key, Qt::KeyboardModifiers shift) {
    const Qt::KeyboardModifiers counted =
        shift & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if (counted == Qt::ShiftModifier)
        document_.shiftFlag = '1';
    if (key == Qt::Key_Escape)
        view_.hideFrame();
}

void CanvasTool::keyUp(int key) {
    if (key == Qt::Key_Shift)
        document_.shiftFlag = '0';
}

} // namespace velamo
