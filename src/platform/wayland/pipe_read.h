#pragma once
// The bytes a source writes into a pipe, read as they come from the event loop, so that a
// source that stalls or sends without end costs nothing but its own content.
#include "platform/transfer_limits.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace velamo {

class PipeRead {
  public:
    enum class State { Reading, Done, Failed };

    // Takes the read end (non-blocking) and closes it when finished.
    PipeRead(int fd, TransferLimits limits, std::int64_t nowMs);
    ~PipeRead();
    PipeRead(const PipeRead&) = delete;
    PipeRead& operator=(const PipeRead&) = delete;

    int fd() const { return fd_; }
    // Takes what is in the pipe now; the end of the pipe finishes the read.
    void readAvailable(std::int64_t nowMs);
    // A newer selection replaced the source's: from now on it has only the grace of a
    // replaced one.
    void replaced(std::int64_t nowMs);
    // Gives up a source that has written nothing for too long: the owner's wait while it
    // is the selection, the grace from the replacement or its last bytes once replaced.
    void tick(std::int64_t nowMs);

    State state() const { return state_; }
    const QByteArray& bytes() const { return bytes_; }
    // Why the read failed, for the log.
    const QString& failure() const { return failure_; }

  private:
    void fail(const QString& why);
    void closeFd();

    int fd_;
    TransferLimits limits_;
    std::int64_t lastProgressMs_;
    std::optional<std::int64_t> replacedMs_;
    State state_ = State::Reading;
    QByteArray bytes_;
    QString failure_;
};

} // namespace velamo
