#include "editor/undo_stack.h"

#include <algorithm>
#include <unordered_set>

namespace velamo {

namespace {

std::size_t rawBytes(const Bitmap& bitmap) {
    return bitmap.stride() * std::size_t(std::max(bitmap.height(), 0));
}

// Coded bytes of the states from first on, each shared band counted once.
std::size_t bytesFrom(const std::vector<UndoStack::State>& states, std::size_t first) {
    std::unordered_set<const void*> seen;
    std::size_t total = 0;
    for (std::size_t i = first; i < states.size(); ++i)
        for (const CompressedBitmap::Band& band : states[i].bitmap->bands())
            if (seen.insert(band.get()).second)
                total += band->size();
    return total;
}

} // namespace

void UndoStack::clear() {
    states_.clear();
    current_ = 0;
}

void UndoStack::start(const Bitmap& bitmap, QSize image) {
    clear();
    states_.push_back({std::make_shared<const CompressedBitmap>(bitmap), image});
}

bool UndoStack::record(const Bitmap& bitmap, QSize image) {
    if (states_.empty()) {
        start(bitmap, image);
        return false;
    }
    const State& now = states_[current_];
    auto coded = std::make_shared<const CompressedBitmap>(bitmap, now.bitmap.get());
    const bool same = now.image == image && coded->width() == now.bitmap->width() &&
                      coded->height() == now.bitmap->height() &&
                      coded->pixelFormat() == now.bitmap->pixelFormat() &&
                      coded->palette() == now.bitmap->palette() &&
                      coded->bands() == now.bitmap->bands();
    if (same)
        return false;
    states_.resize(current_ + 1);
    states_.push_back({std::move(coded), image});
    current_ = states_.size() - 1;

    const std::size_t budget = budgetFor(rawBytes(bitmap));
    std::size_t dropped = 0;
    while (dropped + 1 < current_ && bytesFrom(states_, dropped) > budget)
        ++dropped;
    if (dropped > 0) {
        states_.erase(states_.begin(), states_.begin() + std::ptrdiff_t(dropped));
        current_ -= dropped;
    }
    return true;
}

const UndoStack::State* UndoStack::undo() {
    if (!canUndo())
        return nullptr;
    return &states_[--current_];
}

const UndoStack::State* UndoStack::redo() {
    if (!canRedo())
        return nullptr;
    return &states_[++current_];
}

std::size_t UndoStack::bytesHeld() const {
    return bytesFrom(states_, 0);
}

std::size_t UndoStack::budgetFor(std::size_t pictureBytes) const {
    return std::max(minimumBudget_, kBudgetPictures * pictureBytes);
}

} // namespace velamo
