// The Wayland clipboard backend against a compositor of our own offering only
// ext-data-control-v1: it binds the ext protocol, fetches each selection's chosen format
// whole, and a source that is slow, stalls, sends without end or lies about its type costs
// nothing but its own content.
#include "platform/wayland/clipboard.h"
#include "platform/wayland/data_control.h"
#include "support/e2e_session.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <utility>

namespace velamo {
namespace {

class ExtCompositor {
  public:
    ExtCompositor() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", dir_.path());
        process_.setProcessEnvironment(env);
        process_.start(EXT_COMPOSITOR_BINARY, {"clip-test"});
        ok_ = process_.waitForReadyRead(10000) && process_.readLine().startsWith("ready");
    }
    ~ExtCompositor() {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(3000))
            process_.kill(), process_.waitForFinished(3000);
    }
    bool ok() const { return ok_; }
    QByteArray socket() const { return QFile::encodeName(dir_.path() + "/clip-test"); }

    // A new selection from a source of this behaviour; returns once it is announced.
    void offer(const char* mode, const char* mime, const QByteArray& bytes) {
        const QString file = dir_.path() + QStringLiteral("/offer-%1").arg(++offers_);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        command(QStringLiteral("%1 %2 %3\n").arg(mode, mime, file).toUtf8());
    }
    void clear() { command("clear\n"); }

  private:
    void command(const QByteArray& line) {
        process_.write(line);
        process_.waitForBytesWritten(3000);
        ASSERT_TRUE(process_.waitForReadyRead(10000));
        process_.readLine();
    }

    QTemporaryDir dir_;
    QProcess process_;
    bool ok_ = false;
    int offers_ = 0;
};

QStringList pickPng(const QStringList& formats) {
    return formats.contains("image/png") ? QStringList{QStringLiteral("image/png")} : QStringList();
}

class WaylandClipboardTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(compositor_.ok());
        control_ = DataControl::connectToDisplay(compositor_.socket().constData());
        ASSERT_TRUE(control_);
    }

    // A clipboard with small limits, so that the misbehaving sources are given up soon.
    std::unique_ptr<WaylandClipboard> clipboard() {
        TransferLimits limits;
        limits.replacedGraceMs = 600;
        limits.maxBytes = 1 << 20;
        auto made = std::make_unique<WaylandClipboard>(std::move(control_), limits);
        made->setFetchChooser(pickPng);
        return made;
    }

    ExtCompositor compositor_;
    std::unique_ptr<DataControl> control_;
};

TEST_F(WaylandClipboardTest, BindsTheExtProtocolAndReadsWhatIsThereAtStart) {
    EXPECT_EQ(control_->protocol(), DataControlProtocol::Ext);
    ExtCompositor there;
    ASSERT_TRUE(there.ok());
    there.offer("good", "image/png", "first bytes");
    auto control = DataControl::connectToDisplay(there.socket().constData());
    ASSERT_TRUE(control);
    WaylandClipboard board(std::move(control));
    QStringList formats;
    QByteArray bytes;
    QObject::connect(&board, &Clipboard::changed, [&] {
        formats = board.formats();
        bytes = board.data("image/png");
    });
    board.setFetchChooser(pickPng);
    // What is there at start comes as a change, read beside the loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bytes.isEmpty(); }));
    EXPECT_EQ(formats, QStringList{"image/png"});
    EXPECT_EQ(bytes, QByteArray("first bytes"));
}

TEST_F(WaylandClipboardTest, EachSelectionIsReportedOnceWithItsBytes) {
    auto board = clipboard();
    QSignalSpy changed(board.get(), &Clipboard::changed);
    QByteArray last; // as the capture reads it, during the change
    QObject::connect(board.get(), &Clipboard::changed, [&] { last = board->data("image/png"); });
    struct Case {
        const char* mode;
        const char* mime;
        QByteArray bytes;
        bool reported; // with these bytes
    };
    const QByteArray big(300 * 1000, 'x');
    const Case cases[] = {
        {"good", "image/png", "png bytes", true},
        {"good", "image/png", "png bytes", true}, // the same content again is a new copy
        {"slow", "image/png", QByteArray(700, 's'), true},
        {"good", "image/png", big, true},
        {"good", "image/png", "not a png at all", true}, // a lie: capture finds out
        {"stall", "image/png", "never sent", false},
        {"huge", "image/png", "zeros without end", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        changed.clear();
        compositor_.offer(c.mode, c.mime, c.bytes);
        // The next good copy comes after it, and is caught once, whatever became of this.
        compositor_.offer("good", "image/png", "after " + QByteArray(c.mode));
        ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == (c.reported ? 2 : 1); }, 10000))
            << changed.count();
        QTest::qWait(100);
        EXPECT_EQ(changed.count(), c.reported ? 2 : 1);
        EXPECT_EQ(last, "after " + QByteArray(c.mode));
    }
}

TEST_F(WaylandClipboardTest, TextIsReportedWithoutBytesAndAClearedClipboardIsEmpty) {
    auto board = clipboard();
    QSignalSpy changed(board.get(), &Clipboard::changed);
    QStringList formats;
    QByteArray bytes;
    QObject::connect(board.get(), &Clipboard::changed, [&] {
        formats = board->formats();
        bytes = board->data("text/plain");
    });
    compositor_.offer("good", "text/plain", "words");
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(formats, QStringList{"text/plain"});
    EXPECT_TRUE(bytes.isEmpty());

    // A cleared clipboard is no change; read, it offers nothing.
    compositor_.clear();
    QTest::qWait(300);
    EXPECT_EQ(changed.count(), 1);
    board->readCurrent();
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_TRUE(formats.isEmpty());
}

TEST_F(WaylandClipboardTest, AContentFetchedWhileCaptureHoldsTheClipboardWaitsForTheClose) {
    auto board = clipboard();
    QSignalSpy changed(board.get(), &Clipboard::changed);
    // As capture does: the clipboard is opened in answer to the change and held.
    bool held = false;
    QObject::connect(board.get(), &Clipboard::changed, [&] {
        if (!std::exchange(held, true))
            board->open();
    });
    QByteArray last;
    QObject::connect(board.get(), &Clipboard::changed, [&] { last = board->data("image/png"); });
    compositor_.offer("good", "image/png", "one");
    ASSERT_TRUE(changed.wait(5000));
    compositor_.offer("good", "image/png", "two");
    QTest::qWait(500);
    EXPECT_EQ(board->data("image/png"), QByteArray("one"));
    EXPECT_EQ(changed.count(), 1);
    board->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 2; }, 5000));
    EXPECT_EQ(last, QByteArray("two"));
}

} // namespace
} // namespace velamo
