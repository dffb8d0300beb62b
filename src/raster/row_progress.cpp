/*
 * State changes are made under the mutex and then wake all waiters, which recheck their
 * conditions; once stopped, later started and finished calls change nothing.
 */
#include "raster/row_progress.h"

namespace velamo {

void RowProgress::started(const Rows& rows) {
    std::lock_guard lock(mutex_);
    if (stopped_ || rows_)
        return;
    rows_ = rows;
    changed_.notify_all();
}

void RowProgress::finished(int count) {
    std::lock_guard lock(mutex_);
    if (stopped_ || !rows_ || count <= finished_)
        return;
    finished_ = count;
    changed_.notify_all();
}

void RowProgress::abandon() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    // Zero makes readRow fail for row 0 onwards, whereas stop() keeps the count and so the
    // finished rows.
    finished_ = 0;
    changed_.notify_all();
}

void RowProgress::stop() {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    changed_.notify_all();
}

std::optional<RowProgress::Rows> RowProgress::waitStarted() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return rows_ || stopped_; });
    return rows_;
}

} // namespace velamo
