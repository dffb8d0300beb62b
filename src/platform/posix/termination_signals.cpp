/*
 * Turns a termination signal into a Qt signal through a pipe. The handler writes the signal's
 * number as one byte, the notifier on the read end wakes the event loop, and readPipe emits
 * requested from there. Handler and object share the pipe through a file-level array, since a
 * plain signal handler gets no object pointer.
 */
#include "platform/termination_signals.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace velamo {
namespace {

int pipeEnds[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

extern "C" void onTerminationSignal(int number) {
    // signal and write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    // Only async-signal-safe calls here. The next such signal takes the default action.
    std::signal(number, SIG_DFL);
    const unsigned char byte = static_cast<unsigned char>(number);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    // Without a pipe no handler is installed and the signals keep their action.
    if (::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::readPipe);
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int number : kSignals)
        sigaction(number, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    // The handlers go first, so that none writes to a closed descriptor.
    for (int number : kSignals)
        std::signal(number, SIG_DFL);
    delete notifier_;
    for (int& end : pipeEnds) {
        if (end >= 0)
            ::close(end);
        end = -1;
    }
}

void TerminationSignals::readPipe() {
    unsigned char byte = 0;
    // The read end is non-blocking: an empty pipe ends the loop instead of stalling the event
    // loop.
    while (::read(pipeEnds[0], &byte, 1) == 1)
        emit requested(byte);
}

} // namespace velamo
