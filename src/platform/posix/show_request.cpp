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
// A request is one short line; a longer one is no request of ours.
constexpr int kMaxMessage = 1024;
constexpr int kReadTimeoutMs = 2000;

bool addressOf(const std::string& path, sockaddr_un& address) {
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

bool peerIsUs(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid();
}

// "show" alone, or "show TOKEN": the token is what the caller's launcher handed it.
std::optional<QByteArray> parse(const QByteArray& message) {
    if (!message.endsWith('\n'))
        return std::nullopt;
    const QByteArray line = message.chopped(1);
    if (line == kVerb)
        return QByteArray();
    if (line.startsWith(kVerb + ' ')) {
        const QByteArray token = line.mid(kVerb.size() + 1);
        const bool plain = !token.isEmpty() && std::all_of(token.begin(), token.end(), [](char c) {
            return c > ' ' && c < 127;
        });
        if (plain)
            return token;
    }
    return std::nullopt;
}

// One connection: read its line as it comes, without ever waiting on the sender.
class Conversation : public QObject {
  public:
    Conversation(int fd, ShowRequests* owner, std::function<void(QByteArray)> heard)
        : QObject(owner), fd_(fd), notifier_(fd, QSocketNotifier::Read), heard_(std::move(heard)) {
        connect(&notifier_, &QSocketNotifier::activated, this, &Conversation::read);
        QTimer::singleShot(kReadTimeoutMs, this, [this] { end(); });
    }
    ~Conversation() override { ::close(fd_); }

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
        if (const std::optional<QByteArray> token = parse(message_))
            heard_(*token);
        end();
    }
    void end() {
        notifier_.setEnabled(false);
        deleteLater();
    }

    int fd_;
    QSocketNotifier notifier_;
    QByteArray message_;
    std::function<void(QByteArray)> heard_;
};

} // namespace

bool isShowRequest(int argc, const char* const* argv) {
    return argc > 1 && argv[1] && std::strcmp(argv[1], "--show") == 0;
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
}

ShowRequests::~ShowRequests() {
    stop();
}

void ShowRequests::stop() {
    if (fd_ < 0)
        return;
    delete notifier_;
    notifier_ = nullptr;
    ::close(fd_);
    fd_ = -1;
    // A copy started once our claim was given up has put its own socket at the name.
    struct stat info {};
    if (::lstat(path_.c_str(), &info) == 0 && S_ISSOCK(info.st_mode) && info.st_ino == inode_)
        ::unlink(path_.c_str());
}

void ShowRequests::accept() {
    for (;;) {
        const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0)
            return;
        if (!peerIsUs(client)) {
            ::close(client);
            continue;
        }
        new Conversation(client, this,
                         [this](const QByteArray& token) { emit showRequested(token); });
    }
}

} // namespace velamo
