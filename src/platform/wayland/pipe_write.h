#pragma once
// Answers to the requests of a source of ours, each written on a thread of its own, so that
// a slow reader never holds up the window: a bounded number at once, each given up after a
// while without progress.
#include <QByteArray>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace velamo {

class PipeWriters {
  public:
    PipeWriters() = default;
    // Writes under way are given up (their readers get a cut answer), and waited for.
    ~PipeWriters();
    PipeWriters(const PipeWriters&) = delete;
    PipeWriters& operator=(const PipeWriters&) = delete;

    // Writes what bytes() gives (made on the writer's thread) into fd, then closes fd; fd is
    // closed at once when too many writes are under way.
    void start(int fd, std::function<QByteArray()> bytes);

    // Writes under way or finished and not yet joined.
    std::size_t count() const { return writers_.size(); }

    static constexpr std::size_t kMaxWriters = 8;
    static constexpr int kStallMs = 30000;

  private:
    struct Writer {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    void reap();

    std::vector<Writer> writers_;
    std::atomic<bool> stop_{false};
};

} // namespace velamo
