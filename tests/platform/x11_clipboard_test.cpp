// Our X11 clipboard on a private Xvfb, with real owners: every holding whose content could
// be fetched is handed over once, whatever its bytes, and a holding that the protocol shows
// replaced before its content was asked for is skipped rather than read from its successor.
#include "platform/x11/clipboard.h"
#include "support/e2e_session.h"

#include <QFile>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using velamo::X11Clipboard;
using velamo::test::E2eSession;

namespace {

const QString kPng = QStringLiteral("image/png");

class X11ClipboardTest : public testing::Test {
  protected:
    void SetUp() override {
        if (!session_.ok())
            GTEST_SKIP() << "no private X server (Xvfb) could be started";
        clipboard_ = X11Clipboard::connectToDisplay(session_.display().toLatin1());
        ASSERT_NE(clipboard_, nullptr);
        clipboard_->setFetchChooser([](const QStringList& formats) {
            return formats.contains(kPng) ? QStringList{kPng} : QStringList();
        });
        // As the capture reads: the holding's bytes.
        QObject::connect(clipboard_.get(), &velamo::Clipboard::changed,
                         [this](const velamo::ClipboardHolding& h) {
                             captured_.push_back(h.fetchedFormat == kPng ? h.bytes : QByteArray());
                         });
    }

    QString file(const QByteArray& bytes) {
        const QString path = session_.home() + QStringLiteral("/owned-%1").arg(++files_);
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return path;
    }

    // Runs our event loop, as the program does, until the condition holds or a few
    // seconds have passed.
    static bool pumpUntil(const std::function<bool()>& condition, int ms = 8000) {
        return QTest::qWaitFor(condition, ms);
    }

    // Gives late deliveries their chance.
    static void settle() { QTest::qWait(700); }

    QProcess& badOwner(const QStringList& args) {
        QProcess& owner = session_.start(BAD_OWNER_BINARY, args);
        pumpUntil([&] {
            owner.waitForReadyRead(1);
            return owner.canReadLine() || owner.state() == QProcess::NotRunning;
        });
        return owner;
    }

    QProcess& xclip(const QByteArray& bytes) {
        QProcess& owner = session_.start(
            "xclip", {"-quiet", "-selection", "clipboard", "-t", kPng, "-i", file(bytes)});
        return owner;
    }

    E2eSession session_;
    std::unique_ptr<X11Clipboard> clipboard_;
    std::vector<QByteArray> captured_;
    int files_ = 0;
};

} // namespace

TEST_F(X11ClipboardTest, LargeContentInPiecesArrivesWhole) {
    // xclip sends its next piece on any deletion at the requestor window, whichever the
    // property: our other requests must not take a piece away. Several megabytes, in pieces.
    QByteArray big(3 << 20, '\0');
    for (qsizetype i = 0; i < big.size(); ++i)
        big[i] = char((i * 7919) >> 8);
    xclip(big);
    ASSERT_TRUE(pumpUntil([&] { return !captured_.empty(); }));
    EXPECT_EQ(captured_.front().size(), big.size());
    EXPECT_TRUE(captured_.front() == big);
}

TEST_F(X11ClipboardTest, TwoOwnersWithTheSameContentAreTwoHoldings) {
    xclip("same");
    ASSERT_TRUE(pumpUntil([&] { return captured_.size() == 1; }));
    xclip("same"); // takes over from the first, which then leaves
    ASSERT_TRUE(pumpUntil([&] { return captured_.size() == 2; }));
    settle();
    EXPECT_EQ(captured_, (std::vector<QByteArray>{"same", "same"}));
}

TEST_F(X11ClipboardTest, AnOwnerLeavingThenANewOwnerWithTheSameContentAreTwoHoldings) {
    QProcess& first = xclip("same");
    ASSERT_TRUE(pumpUntil([&] { return captured_.size() == 1; }));
    first.kill();
    first.waitForFinished();
    settle();
    xclip("same"); // X may give the new owner the old one's window id
    ASSERT_TRUE(pumpUntil([&] { return captured_.size() == 2; }));
    settle();
    EXPECT_EQ(captured_, (std::vector<QByteArray>{"same", "same"}));
}

TEST_F(X11ClipboardTest, OneWindowRetakingWithTheSameContentIsTwoHoldings) {
    QProcess& owner = badOwner({"retake", kPng, file("same")});
    ASSERT_TRUE(pumpUntil([&] { return captured_.size() == 2; }));
    settle();
    EXPECT_EQ(captured_, (std::vector<QByteArray>{"same", "same"}));
    owner.kill();
}

// Before: the first of Mutter's two announcements of one copy was skipped and said so, for
// a copy that was not lost.
TEST_F(X11ClipboardTest, TheSameHoldingAnnouncedTwiceIsNoSkip) {
    QProcess& owner = badOwner({"twice", kPng, file("once")});
    ASSERT_TRUE(pumpUntil([&] { return !captured_.empty(); }));
    settle();
    EXPECT_EQ(captured_.front(), QByteArray("once"));
    EXPECT_EQ(clipboard_->skipped(), 0);
    owner.kill();
}

TEST_F(X11ClipboardTest, AnOlderRequestAnsweredWithNewerContentIsNotTakenForTheOlderHolding) {
    // The window takes the clipboard again before it answers our first request, and answers
    // it with the newer content: only the newer holding brings it.
    QProcess& owner = badOwner({"answer-newest", kPng, file("older"), file("newer")});
    ASSERT_TRUE(pumpUntil([&] { return !captured_.empty(); }));
    settle();
    EXPECT_EQ(captured_, (std::vector<QByteArray>{"newer"}));
    EXPECT_EQ(clipboard_->skipped(), 1);
    owner.kill();
}

TEST_F(X11ClipboardTest, ABurstIsHandedOverInOrderWithoutRepeats) {
    constexpr int kCount = 40;
    const QString prefix = session_.home() + "/burst";
    for (int i = 0; i < kCount; ++i) {
        QFile f(QStringLiteral("%1-%2").arg(prefix).arg(i));
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray::number(i));
    }
    QProcess& owner = badOwner({"burst", kPng, prefix, QString::number(kCount)});
    ASSERT_TRUE(pumpUntil(
        [&] { return !captured_.empty() && captured_.back() == QByteArray::number(kCount - 1); }));
    settle();
    // Each holding at most once, in holding order; the last one always.
    int last = -1;
    for (const QByteArray& bytes : captured_) {
        EXPECT_GT(bytes.toInt(), last) << "repeated or out of order";
        last = bytes.toInt();
    }
    EXPECT_EQ(last, kCount - 1);
    std::printf("[ Burst ] %zu of %d holdings handed over, %d skipped\n", captured_.size(), kCount,
                clipboard_->skipped());
    owner.kill();
}

TEST_F(X11ClipboardTest, ARunningTransferIsFinishedWhenAnotherOwnerTakesOver) {
    // A large picture in slow pieces; text is copied in the middle of it.
    const QByteArray big(600 * 1024, 'p');
    QProcess& owner = badOwner({"slow-incr", kPng, file(big), "65536"});
    owner.readLine(); // "ready"
    ASSERT_TRUE(pumpUntil([&] {
        owner.waitForReadyRead(1);
        return owner.readLine().startsWith("incr");
    }));
    QTest::qWait(300); // a few pieces in
    badOwner({"good", "text/plain", file("words")});
    ASSERT_TRUE(pumpUntil([&] { return !captured_.empty(); }, 15000));
    EXPECT_EQ(captured_.front(), big);
    owner.kill();
}

TEST_F(X11ClipboardTest, ALaterReadAsksTheClipboardAnew) {
    QProcess& owner = xclip("picture");
    ASSERT_TRUE(pumpUntil([&] { return captured_.size() == 1; }));
    // The paste button: read again while the owner still holds it.
    clipboard_->readCurrent();
    ASSERT_TRUE(pumpUntil([&] { return captured_.size() == 2; }));
    EXPECT_EQ(captured_[1], QByteArray("picture"));
    owner.kill();
    owner.waitForFinished();
    settle();
    // The owner has gone with its content: the read finds nothing.
    clipboard_->readCurrent();
    ASSERT_TRUE(pumpUntil([&] { return captured_.size() == 3; }));
    EXPECT_TRUE(captured_[2].isEmpty());
}
