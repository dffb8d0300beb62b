// `velamo --show` as the running copy hears it: the line with or without an activation
// token, nothing else, and only from the user's own processes.
#include "platform/show_request.h"
#include "support/unprivileged.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <future>
#include <memory>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using velamo::ShowRequests;

namespace {

class ShowRequestTest : public testing::Test {
  protected:
    std::string folder() const { return QFile::encodeName(dir_.path()).toStdString(); }
    QString socketPath() const { return dir_.path() + "/Velamo.show"; }

    // Writes raw bytes to the socket, as a sender that is not `velamo --show` would.
    void sendRaw(const QByteArray& bytes) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, QFile::encodeName(socketPath()).constData());
        ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::send(fd, bytes.constData(), bytes.size(), MSG_NOSIGNAL), bytes.size());
        ::close(fd);
    }

    // A connection that says nothing, or -1.
    int connectSilently() {
        // Never waits: a full backlog refuses at once.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strcpy(address.sun_path, QFile::encodeName(socketPath()).constData());
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    QTemporaryDir dir_;
};

// Waits for f run beside the event loop, which answers it meanwhile.
template <class T> T answeredBeside(std::function<T()> f) {
    std::future<T> result = std::async(std::launch::async, std::move(f));
    while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        QTest::qWait(10);
    return result.get();
}

TEST_F(ShowRequestTest, TheRunningCopyHearsTheRequestWithTheCallersToken) {
    ShowRequests requests(folder());
    ASSERT_TRUE(requests.listening());
    QSignalSpy heard(&requests, &ShowRequests::showRequested);

    ASSERT_TRUE(velamo::sendShowRequest(folder(), "launcher-token_42"));
    ASSERT_TRUE(heard.wait(5000));
    EXPECT_EQ(heard.takeFirst().at(0).toByteArray(), QByteArray("launcher-token_42"));

    ASSERT_TRUE(velamo::sendShowRequest(folder(), {}));
    ASSERT_TRUE(heard.wait(5000));
    EXPECT_EQ(heard.takeFirst().at(0).toByteArray(), QByteArray());
}

TEST_F(ShowRequestTest, TheSocketIsTheOwnersAlone) {
    ShowRequests requests(folder());
    ASSERT_TRUE(requests.listening());
    struct stat info {};
    ASSERT_EQ(::lstat(QFile::encodeName(socketPath()).constData(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_uid, ::geteuid());
}

TEST_F(ShowRequestTest, AnyOtherMessageIsIgnored) {
    ShowRequests requests(folder());
    QSignalSpy heard(&requests, &ShowRequests::showRequested);
    const QByteArray others[] = {
        "show",                                 // no end of line: cut off
        "SHOW\n",                               // another word
        "show me\tthe window\n",                // a token with control characters
        "show  \n",                             // an empty token
        "shows\n",                              // only begins with the word
        "show " + QByteArray(2000, 'a') + "\n", // too long for a request
        QByteArray("show\0x\n", 7),
    };
    for (const QByteArray& message : others)
        sendRaw(message);
    QTest::qWait(500);
    EXPECT_EQ(heard.count(), 0);

    // The listener still answers a real request afterwards.
    ASSERT_TRUE(velamo::sendShowRequest(folder(), "t"));
    EXPECT_TRUE(heard.wait(5000));
}

TEST_F(ShowRequestTest, AnotherUsersProcessIsNotHeard) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    ShowRequests requests(folder());
    QSignalSpy heard(&requests, &ShowRequests::showRequested);
    // Opened to everyone here, so that only the peer check stands in the other user's way.
    ::chmod(QFile::encodeName(dir_.path()).constData(), 0755);
    ::chmod(QFile::encodeName(socketPath()).constData(), 0666);
    const std::string where = folder();
    velamo::test::runAsUnprivileged({}, [&] {
        // The connection may go through; the request must not be heard.
        velamo::sendShowRequest(where, "stolen");
    });
    QTest::qWait(500);
    EXPECT_EQ(heard.count(), 0);
}

TEST_F(ShowRequestTest, NoCopyListeningMeansNotSent) {
    EXPECT_FALSE(velamo::sendShowRequest(folder(), "t"));
    EXPECT_FALSE(velamo::sendShowRequest(folder() + "/missing", {}));
}

TEST_F(ShowRequestTest, ASocketLeftByADeadCopyIsReplaced) {
    {
        ShowRequests first(folder());
        ASSERT_TRUE(first.listening());
        // A killed copy leaves its socket behind: left here by hand.
        ::link(QFile::encodeName(socketPath()).constData(),
               QFile::encodeName(dir_.path() + "/kept").constData());
    }
    ::rename(QFile::encodeName(dir_.path() + "/kept").constData(),
             QFile::encodeName(socketPath()).constData());
    ASSERT_TRUE(QFileInfo::exists(socketPath()));
    ShowRequests second(folder());
    ASSERT_TRUE(second.listening());
    QSignalSpy heard(&second, &ShowRequests::showRequested);
    ASSERT_TRUE(velamo::sendShowRequest(folder(), {}));
    EXPECT_TRUE(heard.wait(5000));
}

// An ending copy stops listening before it gives up its claim; the next copy may start
// while it is still going and make its own socket. Before: the old copy's end took that
// socket away, and `velamo --show` found no one to ask.
TEST_F(ShowRequestTest, AnEndingCopyLeavesTheNextCopysSocket) {
    auto ending = std::make_unique<ShowRequests>(folder());
    ASSERT_TRUE(ending->listening());
    EXPECT_TRUE(velamo::showRequestsHeard(folder()));
    ending->stop();
    EXPECT_FALSE(ending->listening());
    EXPECT_FALSE(velamo::showRequestsHeard(folder()));
    EXPECT_FALSE(velamo::sendShowRequest(folder(), {}));

    ShowRequests next(folder());
    ASSERT_TRUE(next.listening());
    QSignalSpy heard(&next, &ShowRequests::showRequested);
    ending.reset();
    ASSERT_TRUE(velamo::sendShowRequest(folder(), {}));
    EXPECT_TRUE(heard.wait(5000));

    // Also when the old copy ends without having stopped first.
    auto late = std::make_unique<ShowRequests>(folder());
    ShowRequests last(folder());
    QSignalSpy lastHeard(&last, &ShowRequests::showRequested);
    late.reset();
    ASSERT_TRUE(velamo::sendShowRequest(folder(), {}));
    EXPECT_TRUE(lastHeard.wait(5000));
}

TEST_F(ShowRequestTest, AStatusRequestIsAnsweredWithTheSourcesText) {
    ShowRequests requests(folder());
    const std::string where = folder();
    const auto ask = [where] { return velamo::askStatus(where); };
    // Without a source the request is dropped, and the caller hears nothing.
    EXPECT_FALSE(answeredBeside<std::optional<QByteArray>>(ask));

    int asked = 0;
    requests.setStatusSource([&] {
        ++asked;
        return QByteArray("session: X11\n") + QByteArray(20000, 'x') + '\n';
    });
    const std::optional<QByteArray> status = answeredBeside<std::optional<QByteArray>>(ask);
    ASSERT_TRUE(status);
    EXPECT_TRUE(status->startsWith("session: X11\n"));
    EXPECT_EQ(status->size(), 13 + 20001);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(velamo::askStatus(folder() + "/missing"));
}

TEST_F(ShowRequestTest, AFloodOfSilentConnectionsHoldsOnlyAHandfulOfDescriptors) {
    ShowRequests requests(folder());
    QSignalSpy heard(&requests, &ShowRequests::showRequested);
    std::vector<int> flood;
    for (int i = 0; i < 200; ++i) {
        const int fd = connectSilently();
        if (fd >= 0)
            flood.push_back(fd);
        if (i % 8 == 0)
            QCoreApplication::processEvents();
        EXPECT_LE(requests.conversations(), ShowRequests::kMaxConversations);
    }
    ASSERT_GT(flood.size(), std::size_t(ShowRequests::kMaxConversations));
    // The silent ones are given up soon after; the flood still holds its ends meanwhile.
    QTRY_COMPARE_WITH_TIMEOUT(requests.conversations(), 0, 10000);
    ASSERT_TRUE(velamo::sendShowRequest(folder(), "after"));
    ASSERT_TRUE(heard.wait(5000));
    EXPECT_EQ(heard.takeFirst().at(0).toByteArray(), QByteArray("after"));
    for (int fd : flood)
        ::close(fd);
}

TEST_F(ShowRequestTest, OutOfDescriptorsTheListenerRestsAndGivesItsReserveBack) {
    ShowRequests requests(folder());
    QSignalSpy heard(&requests, &ShowRequests::showRequested);
    const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(client, 0);

    // Every descriptor taken, under a limit low enough to reach.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
    const int highest = ::fcntl(client, F_DUPFD_CLOEXEC, 0);
    ASSERT_GE(highest, 0);
    ::close(highest);
    rlimit low = old;
    low.rlim_cur = rlim_t(highest + 32);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    std::vector<int> taken;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;)
        taken.push_back(fd);

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, QFile::encodeName(socketPath()).constData());
    ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::send(client, "show\n", 5, MSG_NOSIGNAL), 5);
    QTRY_VERIFY_WITH_TIMEOUT(requests.paused(), 5000);
    // Its reserve is what there is now.
    int spare[2] = {-1, -1};
    EXPECT_EQ(::pipe2(spare, O_CLOEXEC), 0);
    for (int fd : spare) {
        if (fd >= 0)
            ::close(fd);
    }
    EXPECT_EQ(heard.count(), 0);

    for (int fd : taken)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &old);
    // Once descriptors are back, the waiting request is heard.
    EXPECT_TRUE(heard.wait(10000));
    EXPECT_FALSE(requests.paused());
    ::close(client);
}

} // namespace
