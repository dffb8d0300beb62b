// Velamo's main job as a user meets it: another program puts a picture on the clipboard,
// and Velamo saves it on the desktop or shows it, as the settings say. What a user meets
// alike on X and on Wayland runs on every desktop: Xvfb, sway and KWin.
#include "support/desktop_session.h"
#include "support/e2e_session.h"
#include "support/x_driver.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <cmath>

namespace velamo::test {
namespace {

// A pattern for the window title. The "v" after the space keeps it from matching the "Velamo
// clipboard watcher" window, which exists while the main window is hidden.
const QString kWindowName = QStringLiteral("^Velamo v");

// JPEGs at the best quality, so that their colours stay close to the picture's.
QByteArray encoded(const QImage& image, const char* format) {
    // Qualified to reach the shared helper, which the two-parameter overload here would otherwise
    // hide. The comparison with a QByteArray compares the text, where two plain char pointers
    // would compare addresses.
    return velamo::test::encoded(image, format, format == QByteArray("jpg") ? 100 : -1);
}

constexpr SessionKind kEveryDesktop[] = {SessionKind::Xvfb, SessionKind::Sway, SessionKind::Kwin};

// The desktop of a test over every desktop, started.
std::unique_ptr<DesktopSession> desktopOf(SessionKind kind) {
    auto session = startSession(kind);
    EXPECT_TRUE(session->ok()) << nameOf(kind) << ": " << session->failure().toStdString();
    return session->ok() ? std::move(session) : nullptr;
}

// The mean difference per colour channel, on a scale of 0 to 255: one channel off by 12 in every
// pixel gives 12 / 3 = 4.0. Both pictures must have the same size, as b is read at a's
// coordinates, and must not be empty, as the sum is divided by the pixel count.
double meanAbsoluteError(const QImage& a, const QImage& b) {
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    return sum / (3.0 * a.width() * a.height());
}

struct SaveCase {
    const char* offeredAs;
    const char* encoding;
    int autoSaveType;
    const char* firstName;
    const char* secondName;
};
const char* savedAs(int autoSaveType) {
    return autoSaveType == 1 ? "bmp" : autoSaveType == 2 ? "png" : "jpg";
}
// The test runner names a failing case by this rather than by its bytes.
void PrintTo(const SaveCase& c, std::ostream* os) {
    *os << c.encoding << " as " << savedAs(c.autoSaveType);
}

class AutoSave : public testing::TestWithParam<std::tuple<SessionKind, SaveCase>> {};

TEST_P(AutoSave, SavesEachCaptureUnderTheNextAutomaticName) {
    const auto& [kind, c] = GetParam();
    const auto session = desktopOf(kind);
    ASSERT_TRUE(session);
    ASSERT_TRUE(session->startWatching({.autoSaveType = c.autoSaveType}));

    // What Velamo captures is the offered file decoded.
    const QByteArray offered = encoded(quadrants(), c.encoding);
    const QImage source = QImage::fromData(offered).convertToFormat(QImage::Format_RGB32);
    session->copy(c.offeredAs, offered);
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return session->desktopFiles().size() == 1; }));
    EXPECT_EQ(session->desktopFiles(), QStringList{c.firstName});

    const QImage saved(session->desktop() + "/" + c.firstName);
    ASSERT_EQ(saved.size(), source.size());
    // The lossless files keep every pixel.
    if (!QString(c.firstName).endsWith(".jpg"))
        EXPECT_EQ(saved.convertToFormat(QImage::Format_RGB32), source);
    else
        EXPECT_LT(meanAbsoluteError(saved, source), 4.0);

    session->copy(c.offeredAs, encoded(quadrants(30, 20), c.encoding));
    ASSERT_TRUE(DesktopSession::waitUntil([&] { return session->desktopFiles().size() == 2; }));
    EXPECT_TRUE(session->desktopFiles().contains(c.secondName))
        << qPrintable(session->desktopFiles().join(' '));
    // The window stays hidden throughout (as far as X shows).
    if (auto* x = dynamic_cast<E2eSession*>(session.get())) {
        EXPECT_TRUE(x->findWindow(kWindowName).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, AutoSave,
    testing::Combine(
        testing::ValuesIn(kEveryDesktop),
        testing::Values(SaveCase{"image/png", "png", 0, "01x79hw5ry2.jpg", "o2x2qbrlwjx.jpg"},
                        SaveCase{"image/png", "png", 1, "01x79hw5ry2.bmp", "o2x2qbrlwjx.bmp"},
                        SaveCase{"image/png", "png", 2, "01x79hw5ry2.png", "o2x2qbrlwjx.png"},
                        SaveCase{"image/jpeg", "jpg", 2, "01x79hw5ry2.png", "o2x2qbrlwjx.png"},
                        SaveCase{"image/jpeg", "jpg", 0, "01x79hw5ry2.jpg", "o2x2qbrlwjx.jpg"},
                        SaveCase{"image/jpeg", "jpg", 1, "01x79hw5ry2.bmp", "o2x2qbrlwjx.bmp"})),
    [](const testing::TestParamInfo<AutoSave::ParamType>& info) {
        const SaveCase& c = std::get<1>(info.param);
        return QStringLiteral("%1_%2_as_%3")
            .arg(nameOf(std::get<0>(info.param)), c.encoding, savedAs(c.autoSaveType))
            .toStdString();
    });

class EveryDesktop : public testing::TestWithParam<SessionKind> {};

TEST_P(EveryDesktop, SavesEveryCopiedPictureOnceAndIgnoresText) {
    const auto session = desktopOf(GetParam());
    ASSERT_TRUE(session);
    // Auto-save as BMP: every capture leaves a file that keeps its pixels exactly.
    session->writeSettings(true, 1);
    SavedPictures saved(*session);
    // The capture at start saves what the clipboard holds; from then on Velamo watches.
    const QImage first = quadrants(64, 48, 1);
    session->copy("image/png", velamo::test::encoded(first));
    session->startVelamo({"-hd"});
    saved.expectNext(first, "the picture there at start");

    const QImage second = quadrants(37, 53, 90);
    session->copy("image/png", velamo::test::encoded(second));
    saved.expectNext(second, "a new picture");

    // The same picture copied again is a new copy of the user's.
    session->copy("image/png", velamo::test::encoded(second));
    saved.expectNext(second, "the same picture copied again");

    session->copy("image/bmp", encoded(quadrants(64, 48, 150), "bmp"));
    saved.expectNext(quadrants(64, 48, 150), "a BMP");

    session->copy("text/plain", "not a picture");
    const QImage last = quadrants(64, 48, 200);
    session->copy("image/png", velamo::test::encoded(last));
    saved.expectNext(last, "the picture after text (the text saved nothing)");
}

INSTANTIATE_TEST_SUITE_P(Desktops, EveryDesktop, testing::ValuesIn(kEveryDesktop),
                         [](const testing::TestParamInfo<SessionKind>& info) {
                             return std::string(nameOf(info.param));
                         });

struct IgnoredCase {
    const char* name;
    // A list of pairs rather than a map, as the order of the offers matters: text before a picture
    // and text after it are separate cases.
    std::vector<std::pair<const char*, QByteArray>> offers;
};
void PrintTo(const IgnoredCase& c, std::ostream* os) {
    *os << c.name;
}

class NotAPicture : public testing::TestWithParam<IgnoredCase> {};

// clip_owner's arguments for these offers, each written to a file of its own in folder.
template <class Offers> QStringList ownerArguments(const QString& folder, const Offers& offers) {
    static int n = 0;
    QStringList args;
    for (const auto& [mime, bytes] : offers) {
        const QString path = folder + QStringLiteral("/offer-%1").arg(++n);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        args << QStringLiteral("%1=%2").arg(mime, path);
    }
    return args;
}

TEST_P(NotAPicture, NothingIsSavedOrShown) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    ASSERT_TRUE(session.startWatching({.autoSaveType = 0}));

    QTemporaryDir files;
    const QStringList args = ownerArguments(files.path(), GetParam().offers);
    QProcess owner;
    owner.setProcessEnvironment(session.environment());
    owner.start(CLIP_OWNER_BINARY, args);
    ASSERT_TRUE(owner.waitForStarted());
    E2eSession::waitUntil([&] {
        return session.run("xclip", {"-o", "-selection", "clipboard", "-t", "TARGETS"})
            .out.contains(GetParam().offers.front().first);
    });
    // A picture offered next is saved: once it is there, the offer before it was seen and
    // left nothing.
    session.offerClipboard("image/png", encoded(quadrants(30, 20), "png"));
    ASSERT_TRUE(E2eSession::waitUntil([&] { return !session.desktopFiles().isEmpty(); }));
    const QStringList saved = session.desktopFiles();
    ASSERT_EQ(saved.size(), 1) << qPrintable(saved.join(' '));
    EXPECT_EQ(QImage(session.desktop() + "/" + saved.first()).size(), QSize(30, 20));
    EXPECT_TRUE(session.findWindow(kWindowName).isEmpty());
    owner.kill();
    owner.waitForFinished();
}

// Text beside a picture makes the whole offer ignored, whichever comes first. The wave header is
// given its length of 16, because as a plain C string it would end at its first zero byte, after
// 5.
INSTANTIATE_TEST_SUITE_P(
    Offers, NotAPicture,
    testing::Values(
        IgnoredCase{"Text", {{"text/plain", "hello"}}},
        IgnoredCase{"TextAndPicture",
                    {{"text/plain", "hello"}, {"image/png", encoded(quadrants(), "png")}}},
        IgnoredCase{"PictureAndText",
                    {{"image/png", encoded(quadrants(), "png")}, {"text/plain", "hello"}}},
        IgnoredCase{"Wave", {{"audio/x-wav", QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16)}}}),
    [](const testing::TestParamInfo<IgnoredCase>& info) { return info.param.name; });

// Before: an image viewer's copy (Eye of GNOME: the picture with its file's URI and path)
// and a vector editor's (Inkscape: with the SVG source as text) were taken for text copies,
// and a skip for text said nothing.
TEST(Capture, APictureWhoseOnlyTextIsItsNameOrSourceIsSaved) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    session.writeSettings(true, 1);
    QProcess& velamo = session.startVelamo({"-hd"});
    ASSERT_TRUE(session.waitUntilWatching(velamo));
    QTemporaryDir files;
    const QString picturePath = files.path() + "/shot.png";
    // A picture of its own for each: a copy right after an owner went away may be a
    // takeover, which the same picture again would be.
    const QByteArray png = encoded(quadrants(30, 20, 10), "png");
    const QByteArray otherPng = encoded(quadrants(30, 20, 20), "png");
    const QByteArray svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"3\">"
                           "<rect width=\"4\" height=\"3\" fill=\"#ff0000\"/></svg>";
    const struct {
        const char* name;
        std::vector<std::pair<QString, QByteArray>> offers;
        bool saved;
    } cases[] = {
        {"image viewer",
         {{"text/uri-list", QUrl::fromLocalFile(picturePath).toEncoded() + "\r\n"},
          {"text/plain", picturePath.toUtf8()},
          {"image/png", png}},
         true},
        {"vector editor",
         {{"image/svg+xml", svg}, {"text/plain", svg}, {"image/png", otherPng}},
         true},
        {"text with a picture",
         {{"text/uri-list", QUrl::fromLocalFile(picturePath).toEncoded() + "\r\n"},
          {"text/plain", "a few words"},
          {"image/png", png}},
         false},
    };
    QString said;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList args = ownerArguments(files.path(), c.offers);
        const qsizetype before = session.desktopFiles().size();
        const qsizetype lines = said.count("it offers text");
        QProcess owner;
        owner.setProcessEnvironment(session.environment());
        owner.start(CLIP_OWNER_BINARY, args);
        ASSERT_TRUE(owner.waitForStarted());
        EXPECT_TRUE(E2eSession::waitUntil([&] {
            velamo.waitForReadyRead(20);
            said += QString::fromLocal8Bit(velamo.readAllStandardError());
            return session.desktopFiles().size() > before || said.count("it offers text") > lines;
        }));
        EXPECT_EQ(session.desktopFiles().size(), before + (c.saved ? 1 : 0));
        EXPECT_EQ(said.count("it offers text"), lines + (c.saved ? 0 : 1)) << qPrintable(said);
        owner.kill();
        owner.waitForFinished();
    }
}

TEST(Capture, WithoutAutoSaveShowsTheWindowWithThePictureSize) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    ASSERT_TRUE(session.startWatching({.autoSave = false, .autoSaveType = 0}));
    EXPECT_TRUE(session.findWindow(kWindowName).isEmpty());

    session.offerClipboard("image/png", encoded(quadrants(123, 45), "png"));
    QString id;
    ASSERT_TRUE(
        E2eSession::waitUntil([&] { return !(id = session.findWindow(kWindowName)).isEmpty(); }));
    EXPECT_TRUE(E2eSession::waitUntil([&] {
        return session.windowName(id) == "Velamo v.1.1 -   [ 123 x 45 pix ]";
    })) << qPrintable(session.windowName(id));
    EXPECT_TRUE(session.desktopFiles().isEmpty());
}

TEST(Capture, HiddenStartStaysHiddenUntilCtrlF12) {
    E2eSession session;
    ASSERT_TRUE(session.ok());
    ASSERT_TRUE(session.startWatching());
    EXPECT_TRUE(session.findWindow(kWindowName).isEmpty());

    // A picture saved after the keys is the sign that they were seen and did nothing.
    XDriver(session).keys({"ctrl+shift+F12"});
    session.offerClipboard("image/png", encoded(quadrants(), "png"));
    ASSERT_TRUE(E2eSession::waitUntil([&] { return session.desktopFiles().size() == 1; }));
    EXPECT_TRUE(session.findWindow(kWindowName).isEmpty());

    XDriver(session).keys({"ctrl+F12"});
    EXPECT_TRUE(E2eSession::waitUntil([&] { return !session.findWindow(kWindowName).isEmpty(); }));

    // Unmapped behind the toolkit's back (as a window manager may do), Ctrl+F12 still
    // brings it back.
    const QString id = session.findWindow(kWindowName);
    XDriver(session).run({"windowunmap", id});
    EXPECT_TRUE(E2eSession::waitUntil([&] { return session.findWindow(kWindowName).isEmpty(); }));
    XDriver(session).keys({"ctrl+F12"});
    EXPECT_TRUE(E2eSession::waitUntil([&] { return !session.findWindow(kWindowName).isEmpty(); }));
}

} // namespace
} // namespace velamo::test
