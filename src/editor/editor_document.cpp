#include "editor/editor_document.h"
#include "raster/pixel_digest.h"

#include <utility>

namespace velamo {

namespace {

const Bitmap& heldOrEmpty(const Picture& picture) {
    static const Bitmap empty;
    const Bitmap* held = picture.heldBitmap();
    return held ? *held : empty;
}

} // namespace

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

std::uint64_t EditorDocument::stateDigest() const {
    const Bitmap* held = picture.heldBitmap();
    return held ? pixelDigest(*held) : 0;
}

void EditorDocument::beginStep() {
    if (onEdited_ && !stepStart_)
        stepStart_ = stateDigest();
    if (undo_.isStarted())
        return;
    undo_.start(heldOrEmpty(picture), imageSize());
}

void EditorDocument::endStep() {
    undo_.record(heldOrEmpty(picture), imageSize());
    const std::optional<std::uint64_t> start = std::exchange(stepStart_, std::nullopt);
    if (onEdited_ && start && *start != stateDigest())
        onEdited_();
}

void EditorDocument::edit(const std::function<void()>& command) {
    beginStep();
    try {
        command();
    } catch (...) {
        stepStart_.reset(); // a command that raises leaves the picture as it was
        endStep();
        throw;
    }
    endStep();
}

bool EditorDocument::undo() {
    const UndoStack::State* state = undo_.undo();
    if (state)
        showState(*state);
    return state;
}

bool EditorDocument::redo() {
    const UndoStack::State* state = undo_.redo();
    if (state)
        showState(*state);
    return state;
}

void EditorDocument::showState(const UndoStack::State& state) {
    // Held here, so the state outlives anything the view does while it is drawn.
    const std::shared_ptr<const CompressedBitmap> coded = state.bitmap;
    sizeImage(state.image);
    if (coded->width() <= 0 || coded->height() <= 0) {
        picture.clear();
    } else {
        const Bitmap* held = picture.heldBitmap();
        if (held && held->width() == coded->width() && held->height() == coded->height() &&
            held->pixelFormat() == coded->pixelFormat() && held->palette() == coded->palette())
            coded->drawOnto(picture.bitmap()); // straight into the rows, nothing allocated
        else
            picture.assign(coded->decompress());
    }
    if (onEdited_)
        onEdited_();
}

void EditorDocument::setEditHandler(std::function<void()> handler) {
    onEdited_ = std::move(handler);
    stepStart_.reset();
}

} // namespace velamo
