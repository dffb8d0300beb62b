#pragma once
// A picture being decoded on one thread and read on another as its rows are finished, so
// that an encoder can work on the top of a picture while the rest is still being decoded.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

namespace velamo {

class RowProgress {
  public:
    // Device-format rows (B, G, R, X), top first.
    struct Rows {
        const std::uint8_t* first = nullptr;
        std::size_t stride = 0;
        int width = 0;
        int height = 0;
    };

    // Decoder: the rows exist and stay where they are until the decoding is over; they are
    // then finished from the top down. Ignored once stopped.
    void started(const Rows& rows);
    // Decoder: rows [0, count) hold their final pixels.
    void finished(int count);
    // Decoder: the rows are about to be freed (the decoding failed); waits for a row being
    // read, and no row is read from then on.
    void abandon();
    // Nothing more will be finished (the decoding is over, or took another way); the rows
    // finished so far stay readable. Idempotent.
    void stop();

    // Reader: waits until the rows exist; nothing when stopped first.
    std::optional<Rows> waitStarted();
    // Reader: waits until row y is final and hands it to use(), during which the rows are
    // not given up; false when stopped or abandoned before.
    template <class Use> bool readRow(int y, Use&& use) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return y < finished_ || stopped_; });
        if (y >= finished_)
            return false;
        use(rows_->first + std::size_t(y) * rows_->stride);
        return true;
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<Rows> rows_;
    int finished_ = 0;
    bool stopped_ = false;
};

} // namespace velamo
