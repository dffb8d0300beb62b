#pragma once
// `velamo --show`: a second start asks the running copy to do what Ctrl+F12 does, through
// a local socket in the single-instance claim's private folder; `velamo --status` asks it
// for its status the same way. Only a process of the same user is heard, and only the
// messages below; anything else is dropped.
#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>

class QSocketNotifier;
class QTimer;

namespace velamo {

// Whether the first argument asks to show the running copy: exactly "--show".
bool isShowRequest(int argc, const char* const* argv);

// Sends the request to the copy whose claim is in folder, with the caller's activation
// token (may be empty). False when no copy listens there.
bool sendShowRequest(const std::string& folder, const QByteArray& activationToken);

// Whether the first argument asks for the running copy's status: exactly "--status".
bool isStatusRequest(int argc, const char* const* argv);

// The status of the copy whose claim is in folder, as it told it; nothing when no copy
// answers there.
std::optional<QByteArray> askStatus(const std::string& folder);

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

    // What a status request is answered with, asked when one comes; without it the
    // request is dropped.
    void setStatusSource(std::function<QByteArray()> source) { status_ = std::move(source); }

    // At most this many connections are read at a time; any further one is closed at once,
    // so that a flood of connections holds only a handful of the process's descriptors.
    static constexpr int kMaxConversations = 4;
    int conversations() const { return conversations_; }
    // Accepting stopped for a while: the process ran out of descriptors.
    bool paused() const;

  signals:
    // A request came; token is the caller's activation token, empty when it had none.
    void showRequested(const QByteArray& token);

  private:
    void accept();
    void pause();
    void resume();

    std::string path_;
    int fd_ = -1;
    ino_t inode_ = 0; // of our socket at path_
    QSocketNotifier* notifier_ = nullptr;
    // Held while listening and given back when the descriptors run out, so that the rest
    // of the program has some: one for a save, one for what the display connection
    // receives. Both ends of a pipe, taken in one call.
    int reserve_[2] = {-1, -1};
    void takeReserve();
    void giveReserveBack();
    QTimer* resumeTimer_ = nullptr;
    int conversations_ = 0;
    std::function<QByteArray()> status_;
};

} // namespace velamo
