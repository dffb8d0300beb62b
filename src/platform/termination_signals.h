#pragma once
// SIGTERM, SIGINT and SIGHUP (a logout, Ctrl+C, a closed terminal) as a request to end the
// program, delivered from the event loop: the handler itself only writes one byte to a
// pipe, so a file write that runs when the signal comes finishes or is removed first.
#include <QObject>

class QSocketNotifier;

namespace velamo {

class TerminationSignals : public QObject {
    Q_OBJECT
  public:
    // Installs the handlers; one instance at a time. A second signal after the first ends
    // the process at once (the default action), for a program that no longer reacts.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

  signals:
    void requested(int signalNumber);

  private:
    void readPipe();

    QSocketNotifier* notifier_ = nullptr;
};

} // namespace velamo
