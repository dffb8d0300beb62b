#pragma once
// `velamo --show`: a second start asks the running copy to do what Ctrl+F12 does, through
// a local socket in the single-instance claim's private folder. Only a process of the same
// user is heard, and only the one message below; anything else is dropped.
#include <QObject>
#include <QString>

#include <string>
#include <sys/types.h>

class QSocketNotifier;

namespace velamo {

// Whether the first argument asks to show the running copy: exactly "--show".
bool isShowRequest(int argc, const char* const* argv);

// Sends the request to the copy whose claim is in folder, with the caller's activation
// token (may be empty). False when no copy listens there.
bool sendShowRequest(const std::string& folder, const QByteArray& activationToken);

// Whether a copy listens in folder, asking nothing of it. A copy stops listening as it
// ends, before it gives up its claim.
bool showRequestsHeard(const std::string& folder);

class ShowRequests : public QObject {
    Q_OBJECT
  public:
    // Listens in folder (the claim's private folder), replacing a socket left by a copy
    // that died. Nothing is heard when the socket cannot be made.
    explicit ShowRequests(const std::string& folder, QObject* parent = nullptr);
    ~ShowRequests() override;

    bool listening() const { return fd_ >= 0; }
    // Listens no more and takes its socket away (unless another copy's has replaced it).
    void stop();

  signals:
    // A request came; token is the caller's activation token, empty when it had none.
    void showRequested(const QByteArray& token);

  private:
    void accept();

    std::string path_;
    int fd_ = -1;
    ino_t inode_ = 0; // of our socket at path_
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace velamo
