// The Wayland clipboard backend against a compositor of our own offering only
// ext-data-control-v1: it binds the ext protocol, fetches each selection's chosen format
// whole (falling through to the next format when one answers no picture), and a source that
// is slow, busy, stalls, writes once, sends without end or lies about its type costs nothing
// but its own content; the fetches under way and their bytes are bound, and what is not
// handed over says why.
#include "platform/wayland/clipboard.h"
#include "platform/wayland/data_control.h"
#include "support/e2e_session.h"
#include "support/log_catcher.h"

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <utility>

namespace velamo {
namespace {

using test::encoded;
using test::LogCatcher;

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

    // One format of a selection, and how its source answers for it.
    struct Part {
        const char* mode;
        const char* mime;
        QByteArray bytes;
    };

    // A new selection from a source of this behaviour; returns once it is announced.
    void offer(const char* mode, const char* mime, const QByteArray& bytes) {
        offer({Part{mode, mime, bytes}});
    }
    // Before is sent with the selection at once ("clear ": emptied first in the same go).
    void offer(const QList<Part>& parts, const QString& before = {}) {
        QString line = before;
        for (const Part& part : parts) {
            const QString file = dir_.path() + QStringLiteral("/offer-%1").arg(++offers_);
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(part.bytes);
            f.close();
            line += QStringLiteral("%1 %2 %3 ").arg(part.mode, part.mime, file);
        }
        command(line.trimmed().toUtf8() + "\n");
    }
    void clear() { command("clear\n"); }
    // Empties the selection and sets a new one at once, as a program replacing its own copy
    // does.
    void replaceOwn(const char* mode, const char* mime, const QByteArray& bytes) {
        offer({Part{mode, mime, bytes}}, QStringLiteral("clear "));
    }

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

// Bytes that no picture format takes for its own, and no run of one byte.
QByteArray noise(int size) {
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 state = 12345;
    for (char& b : bytes) {
        state = state * 1103515245u + 12345u;
        b = char(state >> 24);
    }
    return bytes;
}

// A small picture with a different colour in each corner.
QImage pattern() {
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(qRgb(10, 200, 30));
    image.setPixel(0, 0, qRgb(255, 0, 0));
    image.setPixel(6, 4, qRgb(0, 0, 255));
    return image;
}

QStringList pickPng(const QStringList& formats) {
    return formats.contains("image/png") ? QStringList{QStringLiteral("image/png")} : QStringList();
}

// The bytes a holding brings under a format: none when it read another.
QByteArray bytesUnder(const ClipboardHolding& holding, const QString& format) {
    return holding.fetchedFormat == format ? holding.bytes : QByteArray();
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
        return clipboard(limits);
    }
    std::unique_ptr<WaylandClipboard> clipboard(TransferLimits limits) {
        auto made = std::make_unique<WaylandClipboard>(std::move(control_), limits);
        made->setFetchChooser(pickPng);
        return made;
    }
    // A clipboard whose every change's PNG bytes are put in seen.
    std::unique_ptr<WaylandClipboard> watched(TransferLimits limits, QList<QByteArray>& seen) {
        auto made = clipboard(limits);
        WaylandClipboard* board = made.get();
        QObject::connect(board, &Clipboard::changed, [&seen](const ClipboardHolding& h) {
            seen.push_back(bytesUnder(h, "image/png"));
        });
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
    QObject::connect(&board, &Clipboard::changed, [&](const ClipboardHolding& h) {
        formats = h.formats;
        bytes = bytesUnder(h, "image/png");
    });
    board.setFetchChooser(pickPng);
    // What is there at start comes as a change, read beside the loop.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !bytes.isEmpty(); }));
    EXPECT_EQ(formats, QStringList{"image/png"});
    EXPECT_EQ(bytes, QByteArray("first bytes"));
}

TEST_F(WaylandClipboardTest, EachSelectionIsReportedOnceWithItsBytes) {
    auto board = clipboard();
    QList<QByteArray> seen; // as the capture reads them, during the change
    QObject::connect(board.get(), &Clipboard::changed, [&](const ClipboardHolding& h) {
        seen.push_back(bytesUnder(h, "image/png"));
    });
    struct Case {
        const char* mode;
        const char* mime;
        QByteArray bytes;
        bool reported; // with these bytes
    };
    // Larger than a pipe holds: a source that writes once needs a blocking end.
    const QByteArray big = noise(300 * 1000);
    const Case cases[] = {
        {"good", "image/png", "png bytes", true},
        {"good", "image/png", "png bytes", true}, // the same content again is a new copy
        {"slow", "image/png", QByteArray(700, 's'), true},
        {"good", "image/png", big, true},
        {"once", "image/png", big, true},
        {"good", "image/png", "not a png at all", true}, // a lie: capture finds out
        {"stall", "image/png", "never sent", false},
        {"huge", "image/png", "zeros without end", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        seen.clear();
        compositor_.offer(c.mode, c.mime, c.bytes);
        // The next good copy comes after it, and is caught once, whatever became of this.
        const QByteArray after = "after " + QByteArray(c.mode);
        compositor_.offer("good", "image/png", after);
        const QList<QByteArray> expected =
            c.reported ? QList<QByteArray>{c.bytes, after} : QList<QByteArray>{after};
        ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == expected.size(); }, 10000))
            << seen.size();
        QTest::qWait(100);
        ASSERT_EQ(seen.size(), expected.size());
        EXPECT_EQ(seen.front().size(), expected.front().size());
        EXPECT_TRUE(seen == expected);
    }
}

TEST_F(WaylandClipboardTest, AFormatThatAnswersNoPictureFallsThroughToTheNext) {
    TransferLimits limits;
    limits.replacedGraceMs = 600;
    auto board = std::make_unique<WaylandClipboard>(std::move(control_), limits);
    // Every offered image type, in the offer's order.
    board->setFetchChooser(
        [](const QStringList& formats) { return formats.filter(QRegularExpression("^image/")); });
    struct Seen {
        QString format;
        QByteArray bytes;
        bool operator==(const Seen&) const = default;
    };
    QList<Seen> seen;
    QObject::connect(board.get(), &Clipboard::changed, [&](const ClipboardHolding& h) {
        seen.push_back(h.bytes.isEmpty() ? Seen{} : Seen{h.fetchedFormat, h.bytes});
    });
    const QByteArray png = encoded(pattern(), "png"), bmp = encoded(pattern(), "bmp");
    using Part = ExtCompositor::Part;
    struct Case {
        const char* what;
        QList<Part> parts;
        bool replacedAtOnce; // the next selection comes before the first answer
        Seen expected;       // nothing: not reported
    };
    const Case cases[] = {
        {"empty, then a BMP",
         {{"good", "image/png", ""}, {"good", "image/bmp", bmp}},
         false,
         {"image/bmp", bmp}},
        {"not a PNG, then a BMP",
         {{"good", "image/png", "not a png"}, {"good", "image/bmp", bmp}},
         false,
         {"image/bmp", bmp}},
        {"a PNG cut off, then a BMP",
         {{"good", "image/png", png.left(png.size() / 2)}, {"good", "image/bmp", bmp}},
         false,
         {"image/bmp", bmp}},
        {"a PNG: the BMP is not asked for",
         {{"good", "image/png", png}, {"stall", "image/bmp", bmp}},
         false,
         {"image/png", png}},
        {"none decodable: the best answer",
         {{"good", "image/png", "not a png"}, {"good", "image/bmp", "not a bmp"}},
         false,
         {"image/png", "not a png"}},
        {"empty, then not a BMP",
         {{"good", "image/png", ""}, {"good", "image/bmp", "not a bmp"}},
         false,
         {"image/bmp", "not a bmp"}},
        {"replaced: the next format is not asked for",
         {{"slow", "image/png", "not a png"}, {"good", "image/bmp", bmp}},
         true,
         {"image/png", "not a png"}},
        {"nothing at all", {{"good", "image/png", ""}, {"good", "image/bmp", ""}}, true, {}},
        {"a stalled PNG", {{"stall", "image/png", png}, {"good", "image/bmp", bmp}}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seen.clear();
        const LogCatcher log;
        compositor_.offer(c.parts);
        const bool reported = !c.expected.format.isEmpty();
        if (!c.replacedAtOnce) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty(); }, 10000));
        }
        const Seen after{"image/png", png + c.what};
        compositor_.offer("good", "image/png", after.bytes);
        const QList<Seen> expected = reported ? QList<Seen>{c.expected, after} : QList<Seen>{after};
        ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == expected.size(); }, 10000))
            << seen.size();
        QTest::qWait(100);
        ASSERT_EQ(seen.size(), expected.size());
        EXPECT_EQ(seen.front().format, expected.front().format);
        EXPECT_TRUE(seen == expected);
        // A content that is not handed over says why.
        EXPECT_EQ(log.count("clipboard content not read"), reported ? 0 : 1)
            << qPrintable(log.text());
    }
}

TEST_F(WaylandClipboardTest, ABusySourceIsWaitedForWhileItIsTheSelectionAndLessOnceReplaced) {
    TransferLimits limits;
    limits.ownerWaitMs = 8000;
    limits.replacedGraceMs = 300;
    QList<QByteArray> seen;
    auto board = watched(limits, seen);

    // It answers only after the replaced grace is over, and is still the selection.
    compositor_.offer("late", "image/png", "late answer");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty(); }, 10000));
    EXPECT_EQ(seen, QList<QByteArray>{"late answer"});

    // Replaced at once, it gets the grace and no more; the newer one waits for it, in order.
    seen.clear();
    const LogCatcher log;
    compositor_.offer("late", "image/png", "too late");
    compositor_.offer("good", "image/png", "newer");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty(); }, 10000));
    QTest::qWait(1800); // the late answer would have come by now
    EXPECT_EQ(seen, QList<QByteArray>{"newer"});
    EXPECT_EQ(log.count("clipboard content not read"), 1) << qPrintable(log.text());
}

TEST_F(WaylandClipboardTest, NoMoreThanEightFetchesRunAndTheNewestWaitingIsCaught) {
    TransferLimits limits;
    limits.replacedGraceMs = 1500;
    QList<QByteArray> seen;
    auto board = watched(limits, seen);
    const LogCatcher log;
    // All announced before any is fetched: eight stalled sources fill the fetches, the
    // ninth waits and is replaced by the tenth, which is read once the stalled ones are
    // given up.
    for (int i = 0; i < 8; ++i)
        compositor_.offer("stall", "image/png", "stalled");
    compositor_.offer("good", "image/png", "ninth");
    compositor_.offer("good", "image/png", "tenth");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty(); }, 10000));
    QTest::qWait(300);
    EXPECT_EQ(seen, QList<QByteArray>{"tenth"});
    EXPECT_EQ(board->skipped(), 1);
    EXPECT_EQ(log.count("a clipboard change was skipped"), 1) << qPrintable(log.text());
    EXPECT_EQ(log.count("1 skipped so far"), 1) << qPrintable(log.text());
    EXPECT_EQ(log.count("clipboard content not read"), 8) << qPrintable(log.text());
}

TEST_F(WaylandClipboardTest, TheByteBoundIsKeptBeforeAFetchStarts) {
    TransferLimits limits;
    limits.maxWaitingBytes = 1000;
    auto board = clipboard(limits);
    QList<QByteArray> seen;
    // As the capture does: each holding is captured in answer to the change; the first
    // capture runs on.
    bool held = false;
    QObject::connect(board.get(), &Clipboard::changed, [&](const ClipboardHolding& h) {
        seen.push_back(bytesUnder(h, "image/png"));
        if (!std::exchange(held, true))
            board->setCapturing(true);
    });
    const QByteArray a(600, 'a'), b(600, 'b'), c(600, 'c'), d(600, 'd'), e(600, 'e');
    const LogCatcher log;
    compositor_.offer("good", "image/png", a);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.isEmpty(); }, 10000));
    // b and c are fetched while a is held (the first of them fits in the bound, the second
    // starts below it); d waits for room and is replaced by e.
    compositor_.offer("good", "image/png", b);
    QTest::qWait(400);
    compositor_.offer("good", "image/png", c);
    QTest::qWait(400);
    compositor_.offer("good", "image/png", d);
    compositor_.offer("good", "image/png", e);
    QTest::qWait(400);
    EXPECT_EQ(seen.size(), 1);
    board->setCapturing(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 4; }, 10000)) << seen.size();
    QTest::qWait(300);
    EXPECT_EQ(seen, (QList<QByteArray>{a, b, c, e}));
    EXPECT_EQ(board->skipped(), 1);
    EXPECT_EQ(log.count("1 skipped so far"), 1) << qPrintable(log.text());
}

TEST_F(WaylandClipboardTest, TheByteBoundIsKeptWhileReadingByTheNewestRead) {
    TransferLimits limits;
    limits.maxWaitingBytes = 1000;
    QList<QByteArray> seen;
    auto board = watched(limits, seen);
    const LogCatcher log;
    // Both start below the bound and pass it together, long before either ends: the later
    // gives way, the first is read whole though it alone is over the bound.
    const QByteArray first(1500, 'f'), second(900, 's'), third(600, 't');
    compositor_.offer("slow", "image/png", first);
    compositor_.offer("slow", "image/png", second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return board->skipped() == 1; }, 10000));
    compositor_.offer("good", "image/png", third);
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 2; }, 10000)) << seen.size();
    QTest::qWait(300);
    EXPECT_EQ(seen, (QList<QByteArray>{first, third}));
    EXPECT_EQ(board->skipped(), 1);
    EXPECT_EQ(log.count("passed the bound while it was read); 1 skipped so far"), 1)
        << qPrintable(log.text());
    EXPECT_EQ(log.count("clipboard content not read"), 0) << qPrintable(log.text());
}

TEST_F(WaylandClipboardTest, ASelectionRightAfterAClearMayBeATakeoverButNotWhenPastedOrOwn) {
    auto board = clipboard();
    struct Seen {
        QByteArray bytes;
        QString takeover;
        bool operator==(const Seen&) const = default;
    };
    QList<Seen> seen;
    QObject::connect(board.get(), &Clipboard::changed, [&](const ClipboardHolding& h) {
        seen.push_back({bytesUnder(h, "image/png"), h.asked ? QString() : h.takeover});
    });
    auto next = [&](const char* what) {
        const qsizetype before = seen.size();
        EXPECT_TRUE(QTest::qWaitFor([&] { return seen.size() > before; }, 10000)) << what;
        return seen.size() > before ? seen.back() : Seen{};
    };
    const QString gone = "its source had just gone away";

    compositor_.offer("good", "image/png", "one");
    EXPECT_EQ(next("a first copy"), (Seen{"one", {}}));
    compositor_.offer({{"good", "image/png", "two"}, {"good", "image/bmp", "two as bmp"}});
    EXPECT_EQ(next("a copy replacing it"), (Seen{"two", {}}));
    // The source went away (the compositor cleared the selection) and a manager took it
    // once it heard of that, with some of its formats.
    compositor_.clear();
    QTest::qWait(100);
    compositor_.offer("good", "image/png", "two");
    EXPECT_EQ(next("right after a clear"), (Seen{"two", gone}));
    // Before: a script that empties the clipboard before each copy lost every copy after
    // the first. A copy with all the formats of the one before is a copy.
    compositor_.clear();
    QTest::qWait(100);
    compositor_.offer("good", "image/png", "two");
    EXPECT_EQ(next("copied again right after a clear"), (Seen{"two", {}}));
    // The paste button reads the same selection: a read of the user's, no takeover.
    board->readCurrent();
    EXPECT_EQ(next("pasted"), (Seen{"two", {}}));
    // A program that copies again drops its source and sets the next at once: its copy.
    compositor_.replaceOwn("good", "image/png", "two");
    EXPECT_EQ(next("a program replacing its own"), (Seen{"two", {}}));
    // Long after a clear, a selection is a copy of the user's.
    compositor_.clear();
    QTest::qWait(800);
    compositor_.offer("good", "image/png", "three");
    EXPECT_EQ(next("long after a clear"), (Seen{"three", {}}));
}

// Before: a manager's copy was read in the best format it offered, so a picture captured
// from a PNG and kept as BMP (without its transparency) was not known as the same.
TEST_F(WaylandClipboardTest, AMaybeTakeoverIsReadInTheFormatCapturedLast) {
    auto board = clipboard();
    board->setFetchChooser([](const QStringList& formats) { return formats; });
    QList<QPair<QString, QString>> seen; // format read, takeover
    QObject::connect(board.get(), &Clipboard::changed, [&](const ClipboardHolding& h) {
        seen.push_back({h.fetchedFormat, h.takeover});
    });
    const QImage p = pattern();
    board->setCapturedFormat("image/bmp");
    compositor_.offer({{"good", "image/png", encoded(p, "png")},
                       {"good", "image/bmp", encoded(p, "bmp")},
                       {"good", "image/x-portable-pixmap", encoded(p, "ppm")}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 1; }, 10000));
    EXPECT_EQ(seen.back().first, "image/png") << "a copy: the chooser's order";
    compositor_.clear();
    QTest::qWait(100);
    compositor_.offer(
        {{"good", "image/png", encoded(p, "png")}, {"good", "image/bmp", encoded(p, "bmp")}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() == 2; }, 10000));
    EXPECT_FALSE(seen.back().second.isEmpty()) << "a manager's takeover";
    EXPECT_EQ(seen.back().first, "image/bmp");
}

TEST_F(WaylandClipboardTest, TextIsReportedWithoutBytesAndAClearedClipboardIsEmpty) {
    auto board = clipboard();
    QSignalSpy changed(board.get(), &Clipboard::changed);
    QStringList formats;
    QByteArray bytes;
    QObject::connect(board.get(), &Clipboard::changed, [&](const ClipboardHolding& h) {
        formats = h.formats;
        bytes = bytesUnder(h, "text/plain");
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

TEST_F(WaylandClipboardTest, AContentFetchedWhileACaptureRunsWaitsForItsEnd) {
    auto board = clipboard();
    QSignalSpy changed(board.get(), &Clipboard::changed);
    // As the capture does: a capture starts in answer to the change and runs on.
    bool held = false;
    QObject::connect(board.get(), &Clipboard::changed, [&] {
        if (!std::exchange(held, true))
            board->setCapturing(true);
    });
    QByteArray last;
    QObject::connect(board.get(), &Clipboard::changed,
                     [&](const ClipboardHolding& h) { last = bytesUnder(h, "image/png"); });
    compositor_.offer("good", "image/png", "one");
    ASSERT_TRUE(changed.wait(5000));
    compositor_.offer("good", "image/png", "two");
    // Nothing comes meanwhile (a check that nothing happens: a fixed wait).
    QTest::qWait(500);
    EXPECT_EQ(last, QByteArray("one"));
    EXPECT_EQ(changed.count(), 1);
    board->setCapturing(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 2; }, 5000));
    EXPECT_EQ(last, QByteArray("two"));
}

} // namespace
} // namespace velamo
