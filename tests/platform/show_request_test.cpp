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

#include <memory>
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

    QTemporaryDir dir_;
};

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

} // namespace
