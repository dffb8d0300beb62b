#include "platform/show_request.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace velamo {
namespace {

const char kSocketName[] = "/Velamo.show";
const QByteArray kVerb = "show";
const QByteArray kStatusVerb = "status";
// A request is one short line; a longer one is no request of ours.
constexpr int kMaxMessage = 1024;
// A request is sent whole as soon as the connection is made, so a connection that has
// said nothing by then is no request of ours.
constexpr int kReadTimeoutMs = 1000;
// How long accepting rests once the process has run out of descriptors.
constexpr int kPauseMs = 1000;
// How long `velamo --status` waits for the running copy's answer.
constexpr int kStatusWaitMs = 5000;
// A status is a screenful of lines.
constexpr qsizetype kMaxStatus = 64 * 1024;

bool addressOf(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    // The terminating zero must fit too: sun_path has 108 bytes on Linux, so a path of 107 is
    // taken and one of 108 refused instead of being cut short.
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// The kernel supplies these credentials, so the other side cannot simply claim a user id. A failed
// query counts as a stranger.
bool peerIsUs(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

struct Request {
    bool status = false;
    QByteArray token; // of a show request
};

// "show" alone, "show TOKEN" (the token is what the caller's launcher handed it), or
// "status".
std::optional<Request> parse(const QByteArray& message) {
    if (!message.endsWith('\n'))
        return std::nullopt;
    const QByteArray line = message.chopped(1);
    if (line == kVerb)
        return Request{};
    if (line == kStatusVerb)
        return Request{true, {}};
    if (line.startsWith(kVerb + ' ')) {
        const QByteArray token = line.mid(kVerb.size() + 1);
        const bool plain = !token.isEmpty() && std::all_of(token.begin(), token.end(), [](char c) {
            return c > ' ' && c < 127;
        });
        if (plain)
            return Request{false, token};
    }
    return std::nullopt;
}

// Writes as much of bytes as the socket takes now, never waiting on the reader.
void sendWithoutWaiting(int fd, const QByteArray& bytes) {
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + sent, std::size_t(bytes.size() - sent),
                                 MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        sent += n;
    }
}

// One connection: read its line as it comes, without ever waiting on the sender.
class Conversation : public QObject {
  public:
    using Heard = std::function<void(int fd, const Request&)>;
    Conversation(int fd, QObject* owner, int& count, Heard heard)
        : QObject(owner), fd_(fd), notifier_(fd, QSocketNotifier::Read), count_(count),
          heard_(std::move(heard)) {
        ++count_;
        connect(&notifier_, &QSocketNotifier::activated, this, &Conversation::read);
        QTimer::singleShot(kReadTimeoutMs, this, [this] { end(); });
    }
    ~Conversation() override {
        ::close(fd_);
        if (!ended_)
            --count_;
    }

  private:
    void read() {
        char chunk[256];
        const ssize_t got = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
        if (got < 0 && (errno == EAGAIN || errno == EINTR))
            return;
        if (got > 0)
            message_.append(chunk, got);
        if (message_.size() > kMaxMessage)
            return end();
        if (got > 0 && !message_.endsWith('\n'))
            return;
        if (const std::optional<Request> request = parse(message_))
            heard_(fd_, *request);
        end();
    }
    // The slot is free at once; the descriptor goes with the object, soon after.
    void end() {
        if (ended_)
            return;
        ended_ = true;
        --count_;
        notifier_.setEnabled(false);
        ::shutdown(fd_, SHUT_RDWR);
        deleteLater();
    }

    int fd_;
    QSocketNotifier notifier_;
    int& count_;
    Heard heard_;
    QByteArray message_;
    bool ended_ = false;
};

} // namespace

bool isShowRequest(int argc, const char* const* argv) {
    // Only the first argument counts; --show further along is not recognised.
    return argc > 1 && argv[1] && std::strcmp(argv[1], "--show") == 0;
}

bool isStatusRequest(int argc, const char* const* argv) {
    return argc > 1 && argv[1] && std::strcmp(argv[1], "--status") == 0;
}

namespace {

// A connection to the copy listening in folder, or -1.
int connectTo(const std::string& folder) {
    sockaddr_un address;
    if (!addressOf(folder + kSocketName, address))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

bool showRequestsHeard(const std::string& folder) {
    const int fd = connectTo(folder);
    if (fd < 0)
        return false;
    ::close(fd); // the copy reads an empty message and drops it
    return true;
}

bool sendShowRequest(const std::string& folder, const QByteArray& activationToken) {
    const int fd = connectTo(folder);
    if (fd < 0)
        return false;
    QByteArray message = kVerb;
    if (!activationToken.isEmpty())
        message += ' ' + activationToken;
    message += '\n';
    // Only the user's own copy is told the token.
    bool sent = peerIsUs(fd) &&
                ::send(fd, message.constData(), message.size(), MSG_NOSIGNAL) == message.size();
    ::close(fd);
    return sent;
}

std::optional<QByteArray> askStatus(const std::string& folder) {
    const int fd = connectTo(folder);
    if (fd < 0)
        return std::nullopt;
    const QByteArray message = kStatusVerb + '\n';
    // Only the user's own copy is asked: another could answer anything.
    if (!peerIsUs(fd) ||
        ::send(fd, message.constData(), message.size(), MSG_NOSIGNAL) != message.size()) {
        ::close(fd);
        return std::nullopt;
    }
    ::shutdown(fd, SHUT_WR);
    QByteArray answer;
    for (;;) {
        pollfd wait{fd, POLLIN, 0};
        const int ready = ::poll(&wait, 1, kStatusWaitMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            break;
        char chunk[4096];
        const ssize_t got = ::recv(fd, chunk, sizeof chunk, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0 || answer.size() + got > kMaxStatus)
            break;
        answer.append(chunk, got);
    }
    ::close(fd);
    // A copy that heard no such request (an older one) closes without a word.
    if (answer.isEmpty())
        return std::nullopt;
    return answer;
}

ShowRequests::ShowRequests(const std::string& folder, QObject* parent)
    : QObject(parent), path_(folder + kSocketName) {
    sockaddr_un address;
    if (folder.empty() || !addressOf(path_, address))
        return;
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0)
        return;
    // We hold the claim: a socket at the name is a dead copy's. The folder is private, so
    // nobody else can have put anything there.
    ::unlink(path_.c_str());
    const mode_t oldMask = ::umask(0177);
    const bool bound = ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::umask(oldMask);
    if (!bound || ::listen(fd_, 8) != 0) {
        ::close(fd_);
        fd_ = -1;
        return;
    }
    // The file bound, told from a later copy's by its inode.
    struct stat info {};
    if (::lstat(path_.c_str(), &info) == 0)
        inode_ = info.st_ino;
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ShowRequests::accept);
    takeReserve();
    resumeTimer_ = new QTimer(this);
    resumeTimer_->setSingleShot(true);
    resumeTimer_->setInterval(kPauseMs);
    connect(resumeTimer_, &QTimer::timeout, this, &ShowRequests::resume);
}

ShowRequests::~ShowRequests() {
    stop();
    // The conversations count themselves here: they go while this is still whole.
    const QObjectList conversations = children();
    qDeleteAll(conversations);
}

void ShowRequests::stop() {
    if (fd_ < 0)
        return;
    delete notifier_;
    notifier_ = nullptr;
    delete resumeTimer_;
    resumeTimer_ = nullptr;
    ::close(fd_);
    fd_ = -1;
    giveReserveBack();
    // A copy started once our claim was given up has put its own socket at the name.
    struct stat info {};
    if (::lstat(path_.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_ino == inode_)
        ::unlink(path_.c_str());
}

bool ShowRequests::paused() const {
    return resumeTimer_ && resumeTimer_->isActive();
}

void ShowRequests::accept() {
    for (;;) {
        const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) {
            // The connection stays waiting and the socket readable: accepting again at
            // once would only spin.
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM)
                pause();
            return;
        }
        if (conversations_ >= kMaxConversations || !peerIsUs(client)) {
            ::close(client);
            continue;
        }
        new Conversation(client, this, conversations_, [this](int fd, const Request& request) {
            if (!request.status) {
                emit showRequested(request.token);
            } else if (status_) {
                sendWithoutWaiting(fd, status_());
            }
        });
    }
}

void ShowRequests::takeReserve() {
    if (reserve_[0] < 0 && ::pipe2(reserve_, O_CLOEXEC) != 0)
        reserve_[0] = reserve_[1] = -1;
}

void ShowRequests::giveReserveBack() {
    for (int& fd : reserve_) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void ShowRequests::pause() {
    giveReserveBack(); // first: nothing else may go without them
    notifier_->setEnabled(false);
    resumeTimer_->start();
}

void ShowRequests::resume() {
    takeReserve();
    // Still none to spare: the program needs what there is more than a caller does.
    if (reserve_[0] < 0) {
        resumeTimer_->start();
        return;
    }
    notifier_->setEnabled(true);
}

} // namespace velamo
