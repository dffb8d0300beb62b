// The warning box sits in the middle of the screen, and keeps its quoted texts when Qt's
// own texts are Turkish.
#include "app/qt_translation.h"
#include "widgets/message_boxes.h"

#include <QAbstractButton>
#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <gtest/gtest.h>

#include <memory>

namespace velamo {
namespace {

struct SeenWarning {
    QPoint centre;
    QString title;
    QString button;
};

SeenWarning showAndReadWarning(QWidget* parent) {
    SeenWarning seen;
    // Runs inside the box's own event loop, so it has to be queued before the call that opens the
    // box.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        // Measured with the window frame, so the title bar counts towards the middle.
        seen.centre = box->frameGeometry().center();
        seen.title = box->windowTitle();
        if (!box->buttons().isEmpty())
            seen.button = box->buttons().first()->text();
        box->accept();
    });
    showWarningBox(QStringLiteral("\r\nişlem yapılmamış..."), parent);
    return seen;
}

TEST(WarningBox, CentredOnTheScreenWithOrWithoutAParent) {
    const QPoint screenCentre = QGuiApplication::primaryScreen()->geometry().center();
    QWidget corner;
    // Its own middle is near (99, 74), so a box placed over its parent instead of the screen would
    // miss by far.
    corner.setGeometry(0, 0, 200, 150); // far from the middle
    corner.show();
    for (QWidget* parent : {static_cast<QWidget*>(nullptr), &corner}) {
        const SeenWarning seen = showAndReadWarning(parent);
        const QPoint delta = seen.centre - screenCentre;
        // The sum of both distances, so (1, -1) passes and (2, 1) does not; the slack allows for
        // halves lost in rounding odd sizes.
        EXPECT_LE(delta.manhattanLength(), 2)
            << (parent ? "with" : "without") << " parent: " << delta.x() << "," << delta.y();
    }
    corner.hide();
}

TEST(QtTranslation, QtsOwnTextsTurnTurkishWhileTheQuotedOnesStay) {
    QTranslator* translator = installQtTranslation(*qApp);
    ASSERT_NE(translator, nullptr) << "qtbase_tr.qm from qt6-translations-l10n";
    const std::unique_ptr<QTranslator> removeAtEnd(translator);
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("İptal"));
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Save As"),
              QStringLiteral("Farklı Kaydet"));
    EXPECT_NE(QCoreApplication::translate("QColorDialog", "Select Color"),
              QStringLiteral("Select Color"));
    // Missing from qtbase_tr: the type column of the Save dialog said "Folder".
    QTemporaryDir folder;
    EXPECT_EQ(QAbstractFileIconProvider().type(QFileInfo(folder.path())), QStringLiteral("Klasör"));

    const SeenWarning seen = showAndReadWarning(nullptr);
    EXPECT_EQ(seen.title, QStringLiteral("Warning"));
    EXPECT_EQ(seen.button, QStringLiteral("OK"));
    QCoreApplication::removeTranslator(translator);
}

} // namespace
} // namespace velamo
