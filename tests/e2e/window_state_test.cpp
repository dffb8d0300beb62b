// A window the window manager minimised, or keeps on another virtual desktop, still counts
// as visible: a capture with auto-save off leaves it where it is. A window it withdrew
// counts as hidden, and the capture shows it again. The window manager is played by hand:
// WM_STATE set on the window, then the window unmapped. (Bringing a kept window back is
// the window manager's part, asked for by the toolkit's activation; the widget tests cover
// the restoring of a minimised one.)
#include "support/e2e_session.h"
#include "support/x_driver.h"

#include <QImage>
#include <QThread>
#include <gtest/gtest.h>

namespace velamo::test {
namespace {

const QString kWindowName = QStringLiteral("^Velamo v");

QByteArray pngPicture() {
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(qRgb(30, 160, 90));
    return encoded(picture);
}

struct StateCase {
    const char* what;
    const char* wmState; // nullptr: no WM_STATE, the window was withdrawn
    bool shownByCapture;
};

TEST(WindowState, CaptureShowsOnlyAWithdrawnWindowAgain) {
    const StateCase cases[] = {
        {"minimised", "3", false},
        {"on another desktop", "1", false},
        {"withdrawn", nullptr, true},
    };
    for (const StateCase& c : cases) {
        SCOPED_TRACE(c.what);
        E2eSession session;
        ASSERT_TRUE(session.ok());
        ASSERT_TRUE(session.startWatching({.autoSave = false, .autoSaveType = 0, .args = {}}));
        const QString id = session.findWindow(kWindowName);
        if (c.wmState)
            session.run("xprop",
                        {"-id", id, "-f", "WM_STATE", "32c", "-set", "WM_STATE", c.wmState});
        XDriver(session).run({"windowunmap", id});
        ASSERT_TRUE(
            E2eSession::waitUntil([&] { return session.findWindow(kWindowName).isEmpty(); }));

        session.offerClipboard(QStringLiteral("image/png"), pngPicture());
        // The capture has happened once the caption names the picture's size.
        EXPECT_TRUE(E2eSession::waitUntil([&] {
            return session.windowName(id).contains(QLatin1String("[ 40 x 30 pix ]"));
        })) << qPrintable(session.windowName(id));
        if (c.shownByCapture) {
            EXPECT_TRUE(
                E2eSession::waitUntil([&] { return !session.findWindow(kWindowName).isEmpty(); }));
        } else {
            // Nothing is to happen: a window shown by the capture would be up by then.
            QThread::msleep(500);
            EXPECT_TRUE(session.findWindow(kWindowName).isEmpty());
        }
    }
}

} // namespace
} // namespace velamo::test
