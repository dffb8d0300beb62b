#include "platform/wayland/pipe_read.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace velamo {

PipeRead::PipeRead(int fd, TransferLimits limits, std::int64_t nowMs)
    : fd_(fd), limits_(limits), lastProgressMs_(nowMs) {
    if (fd_ < 0)
        fail(QStringLiteral("no pipe"));
}

PipeRead::~PipeRead() {
    closeFd();
}

void PipeRead::closeFd() {
    if (fd_ >= 0)
        ::close(fd_);
    // Set to -1 so that the destructor does not close a number the system may have given out
    // again.
    fd_ = -1;
}

void PipeRead::fail(const QString& why) {
    state_ = State::Failed;
    failure_ = why;
    bytes_.clear();
    closeFd();
}

void PipeRead::readAvailable(std::int64_t nowMs) {
    char chunk[64 * 1024];
    while (state_ == State::Reading) {
        const ssize_t got = ::read(fd_, chunk, sizeof chunk);
        if (got > 0) {
            lastProgressMs_ = nowMs;
            // Tested before the append: with a limit of 100 and 60 held, 40 more pass and 41 fail.
            if (bytes_.size() + got > limits_.maxBytes)
                return fail(QStringLiteral("more than %1 bytes").arg(limits_.maxBytes));
            bytes_.append(chunk, got);
        } else if (got == 0) {
            state_ = State::Done;
            closeFd();
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            return;
        } else if (errno != EINTR) {
            return fail(QString::fromLocal8Bit(std::strerror(errno)));
        }
    }
}

void PipeRead::tick(std::int64_t nowMs) {
    if (state_ == State::Reading && nowMs - lastProgressMs_ > limits_.replacedGraceMs)
        fail(QStringLiteral("the source sent nothing for %1 ms").arg(nowMs - lastProgressMs_));
}

} // namespace velamo
