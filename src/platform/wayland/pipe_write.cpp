#include "platform/wayland/pipe_write.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <unistd.h>

namespace velamo {
namespace {

constexpr int kPollMs = 100;

void writeAll(int fd, const QByteArray& bytes, const std::atomic<bool>& stop) {
    // A reader that goes away makes the write fail, not the program end.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    // Our side only waits in poll, where it can be stopped.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    qsizetype written = 0;
    int idleMs = 0;
    while (written < bytes.size() && !stop.load() && idleMs < PipeWriters::kStallMs) {
        pollfd p{fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, kPollMs);
        if (ready < 0 && errno != EINTR)
            break;
        if (ready <= 0) {
            idleMs += kPollMs;
            continue;
        }
        const ssize_t n =
            ::write(fd, bytes.constData() + written, std::size_t(bytes.size() - written));
        if (n > 0) {
            written += n;
            idleMs = 0;
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            break; // the reader closed its end
        }
    }
    ::close(fd);
}

} // namespace

PipeWriters::~PipeWriters() {
    stop_ = true;
    for (Writer& w : writers_)
        w.thread.join();
}

void PipeWriters::reap() {
    std::erase_if(writers_, [](Writer& w) {
        if (!w.done->load())
            return false;
        w.thread.join();
        return true;
    });
}

void PipeWriters::start(int fd, std::function<QByteArray()> bytes) {
    reap();
    if (writers_.size() >= kMaxWriters) {
        ::close(fd); // the reader gets nothing rather than the window a new thread
        return;
    }
    auto done = std::make_shared<std::atomic<bool>>(false);
    try {
        std::thread thread([fd, bytes = std::move(bytes), done, this] {
            writeAll(fd, bytes(), stop_);
            done->store(true);
        });
        writers_.push_back({std::move(thread), std::move(done)});
    } catch (const std::system_error&) {
        ::close(fd);
    }
}

} // namespace velamo
