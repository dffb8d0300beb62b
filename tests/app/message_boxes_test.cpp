/*
 * Opens the program's modal message boxes and reads them from inside their own event loop. Showing
 * a box blocks the caller, so a zero-delay timer queued beforehand collects the title, text, icon
 * and buttons, closes the box and lets the test go on with what it saw. The full-stop rule for
 * error texts is checked apart from that, as a plain table without a box. The later cases cover
 * errors thrown out of guarded calls and event handlers, and failures that repeat while a box is
 * still open.
 */
#include "app/velamo_application.h"
#include "raster/error.h"
#include "widgets/message_boxes.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace velamo {
namespace {

struct SeenBox {
    bool shown = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    QString buttonText;
};

// Reads the modal box that the action opens and closes it with its OK button.
SeenBox closeNextBox(const std::function<void()>& action) {
    SeenBox seen;
    // Queued before the action, because the action does not return while its box is open; the
    // box's own event loop is what fires this timer.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // With no modal message box, shown stays false and the caller's check reports it instead
        // of a null pointer being read.
        if (!box)
            return;
        seen.shown = true;
        seen.title = box->windowTitle();
        seen.text = box->text();
        seen.icon = box->icon();
        seen.buttons = int(box->buttons().size());
        // Qt marks a keyboard shortcut with '&' in button texts, so "&OK" and "OK" both read as
        // "OK".
        if (!box->buttons().isEmpty())
            seen.buttonText = box->buttons().first()->text().remove(QLatin1Char('&'));
        // Ends the modal loop, which lets action() return; everything has to be copied out of the
        // box before this.
        box->accept();
    });
    action();
    return seen;
}

struct FullStopCase {
    const char* message; // UTF-8
    const char* shown;
};

// The last character's code is compared with '.' (0x2E): a higher one gets a full stop, an equal
// or lower one does not. So "Disk 1" ends in 0x31 and becomes "Disk 1.", while "100%" ends in 0x25
// and stays as it is. That is also why '?' (0x3F) and ':' (0x3A) get a stop but '!' (0x21) does
// not. An empty message stays empty.
TEST(ErrorBoxText, AddsFullStopOnlyAfterCharactersThatComeAfterIt) {
    const FullStopCase cases[] = {
        {"x", "x."},
        {"x.", "x."},
        {"x)", "x)"},
        {"x!", "x!"},
        {"", ""},
        {"Disk 1", "Disk 1."},
        {"100%", "100%"},
        {"a/", "a/."}, // '/' is 0x2F, right after '.'
        {"a-", "a-"},  // '-' is 0x2D, right before it
        {"ne?", "ne?."},
        {"yol:", "yol:."},
        {"\"x\"", "\"x\""},
        {"x ", "x "},
        {"Kaydedilemedi: ğüşıöç", "Kaydedilemedi: ğüşıöç."},
        {"İ", "İ."},
    };
    // Both sides are decoded from UTF-8, so the last character is a whole letter: "İ" is two bytes
    // here but one QChar, well above '.'.
    for (const FullStopCase& c : cases)
        EXPECT_EQ(errorBoxText(QString::fromUtf8(c.message)), QString::fromUtf8(c.shown))
            << "message: \"" << c.message << "\"";
}

TEST(ErrorBox, ShowsCriticalBoxTitledVelamoWithOneOkButton) {
    const SeenBox seen =
        closeNextBox([] { showErrorBox(QStringLiteral("Cannot open clipboard")); });
    // Stops here when no box came up, since the other fields would only hold their defaults.
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, QStringLiteral("Velamo"));
    EXPECT_EQ(seen.text, QStringLiteral("Cannot open clipboard."));
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, 1);
    EXPECT_EQ(seen.buttonText, QStringLiteral("OK"));
}

TEST(ErrorBox, ShowsTheTextOfWhateverWasThrown) {
    struct Case {
        std::function<void()> thrower;
        QString shown;
    };
    // Error and std::runtime_error carry a message, which goes through the full-stop rule: the one
    // ending in ')' gets none. A thrown int has no message to show, so a fixed text stands in for
    // it.
    const Case cases[] = {
        {[] { throw Error(QStringLiteral("Unable to write to /x/velamo.ini")); },
         QStringLiteral("Unable to write to /x/velamo.ini.")},
        {[] { throw Error(QStringLiteral("Dosya yazılamadı (izin yok)")); },
         QStringLiteral("Dosya yazılamadı (izin yok)")},
        {[] { throw std::runtime_error("boom"); }, QStringLiteral("boom.")},
        {[] { throw 42; }, QStringLiteral("Bilinmeyen hata.")},
    };
    for (const Case& c : cases) {
        const SeenBox seen = closeNextBox([&] { runGuarded(c.thrower); });
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(seen.text, c.shown);
        EXPECT_EQ(seen.title, QStringLiteral("Velamo"));
    }
}

TEST(WarningBox, ShowsWarningIconTitledWarningWithOneOkButton) {
    // The box must show this text as given, leading line break included.
    const QString text = QStringLiteral("\r\nişlem yapılmamış...");
    const SeenBox seen = closeNextBox([&] { showWarningBox(text); });
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, QStringLiteral("Warning"));
    EXPECT_EQ(seen.text, text);
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
    EXPECT_EQ(seen.buttons, 1);
    EXPECT_EQ(seen.buttonText, QStringLiteral("OK"));
}

// A receiver whose event handler fails on the first event it is sent.
class FailingOnce : public QObject {
  public:
    int handled = 0;
    bool event(QEvent* e) override {
        // Events of other types go to the base class, so only the test's own deliveries are
        // counted.
        if (e->type() != QEvent::User)
            return QObject::event(e);
        ++handled;
        // The count goes up before the throw, so the second delivery gets past this line and
        // returns true.
        if (handled == 1)
            throw Error(QStringLiteral("Cannot open clipboard"));
        return true;
    }
};

TEST(ApplicationNotify, ShowsEscapingErrorAndKeepsDeliveringEvents) {
    FailingOnce receiver;
    auto deliver = [&] {
        QEvent event(QEvent::User);
        // The qualified name calls QApplication's own notify and not an override, so the exception
        // reaches the deliverGuarded call being tested.
        return Application::deliverGuarded(
            [&] { return qApp->QApplication::notify(&receiver, &event); });
    };
    // Starts as true, so the false expected below can only come from the delivery itself.
    bool firstResult = true;
    const SeenBox seen = closeNextBox([&] { firstResult = deliver(); });
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, QStringLiteral("Cannot open clipboard."));
    EXPECT_FALSE(firstResult);

    // No closeNextBox here: the handler no longer throws, so no box should open and block the
    // call.
    EXPECT_TRUE(deliver());
    EXPECT_EQ(receiver.handled, 2);
}

} // namespace
} // namespace velamo

namespace velamo {
namespace {

// Before: every failed automatic save opened one more modal box on top of the last.
TEST(RepeatedErrorBox, FailuresWhileItIsOpenAddToTheOneBox) {
    int boxes = 0;
    QString text;
    QTimer::singleShot(0, [&] {
        // Two more failures come while the first box is open: they return at once.
        showRepeatedErrorBox(QStringLiteral("Resim otomatik olarak kaydedilemedi: ikinci"));
        showRepeatedErrorBox(QStringLiteral("Resim otomatik olarak kaydedilemedi: üçüncü"));
        // Counted while the first box is still open; a box of its own for either later failure
        // would make this 2 or 3.
        for (QWidget* w : QApplication::topLevelWidgets())
            boxes += qobject_cast<QMessageBox*>(w) && w->isVisible() ? 1 : 0;
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        text = box->text();
        box->accept();
    });
    showRepeatedErrorBox(QStringLiteral("Resim otomatik olarak kaydedilemedi: birinci"));
    EXPECT_EQ(boxes, 1);
    // The open box shows the newest message and the total: one failure opened it and two joined
    // it, which makes 3.
    EXPECT_EQ(text, repeatedErrorText("Resim otomatik olarak kaydedilemedi: üçüncü", 3));
    EXPECT_TRUE(text.contains(QStringLiteral("üçüncü.")));
    EXPECT_TRUE(text.contains(QStringLiteral("3 kez")));

    // Once closed, the next failure opens a box of its own again, counting from one.
    const SeenBox next = closeNextBox([] { showRepeatedErrorBox(QStringLiteral("tek")); });
    EXPECT_TRUE(next.shown);
    EXPECT_EQ(next.text, QStringLiteral("tek."));
    EXPECT_EQ(next.title, QStringLiteral("Velamo"));
}

} // namespace
} // namespace velamo
