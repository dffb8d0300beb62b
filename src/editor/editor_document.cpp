#include "editor/editor_document.h"

namespace velamo {

std::optional<TrimTool> trimToolOf(Tool tool) {
    switch (tool) {
    case Tool::TrimRight:
        return TrimTool::Right;
    case Tool::TrimLeft:
        return TrimTool::Left;
    case Tool::TrimBottom:
        return TrimTool::Bottom;
    case Tool::TrimTop:
        return TrimTool::Top;
    default:
        return std::nullopt;
    }
}

void EditorDocument::setTool(Tool tool) {
    tool_ = tool;
    if (view_)
        view_->showTool(tool);
}

QSize EditorDocument::imageSize() const {
    return view_ ? view_->imageSize() : QSize(picture.width(), picture.height());
}

void EditorDocument::sizeImage(QSize size) {
    if (view_)
        view_->sizeImage(size);
}

void EditorDocument::repaintNow() {
    if (view_)
        view_->repaintNow();
}

void EditorDocument::repaintNextChangeIn(const QRect& area) {
    if (view_)
        view_->repaintNextChangeIn(area);
}

void EditorDocument::recordHistory(const QString& label) {
    history_.add(label, picture.bitmap());
}

void EditorDocument::recordHistoryOf(const QString& label, const std::function<void()>& command) {
    const Bitmap& bitmap = picture.bitmap();
    std::shared_ptr<const CompressedBitmap> taken = history_.take(bitmap);
    command();
    // The command may have given the picture another bitmap.
    history_.addTaken(label, std::move(taken), picture.bitmap());
}

} // namespace velamo
