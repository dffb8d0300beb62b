#pragma once
// The undo and redo of the editor: the picture's states, oldest first, kept coded as the
// history store codes its entries, each sharing the bands it did not change with the state
// before it. Separate from the history window: it never adds or removes a history entry.
#include "history/history_store.h"

#include <QSize>

#include <cstddef>
#include <memory>
#include <vector>

namespace velamo {

class UndoStack {
  public:
    struct State {
        std::shared_ptr<const CompressedBitmap> bitmap;
        QSize image; // the image control's size, which a margin may set apart from the picture
    };

    // Coded bytes the states may hold, as a multiple of the current picture's raw bytes:
    // with the picture itself and the history entries, an edited picture stays within a
    // few pictures of memory. Never less than the minimum budget (kMinimumBudget unless
    // given), so small pictures keep many steps.
    static constexpr std::size_t kBudgetPictures = 2;
    static constexpr std::size_t kMinimumBudget = std::size_t(16) << 20;

    explicit UndoStack(std::size_t minimumBudget = kMinimumBudget)
        : minimumBudget_(minimumBudget) {}

    // Forgets every state (a new capture): the next start() begins a fresh stack.
    void clear();
    bool isStarted() const { return !states_.empty(); }
    // The state the steps start from (an empty bitmap holds none).
    void start(const Bitmap& bitmap, QSize image);

    // The state after a step; recorded only when it differs from the current one, and then
    // the states that could be redone are dropped. The oldest states go while the stack
    // holds more than its budget; the current one and the one before it always stay.
    bool record(const Bitmap& bitmap, QSize image);

    bool canUndo() const { return current_ > 0; }
    bool canRedo() const { return current_ + 1 < states_.size(); }
    // Steps back or forward; the state to show, or null when there is none.
    const State* undo();
    const State* redo();

    int count() const { return int(states_.size()); }
    int currentIndex() const { return int(current_); }
    // Coded bytes held, each shared band counted once.
    std::size_t bytesHeld() const;
    // What the states may hold for a picture of these raw bytes.
    std::size_t budgetFor(std::size_t pictureBytes) const;

  private:
    std::size_t minimumBudget_;
    std::vector<State> states_;
    std::size_t current_ = 0;
};

} // namespace velamo
