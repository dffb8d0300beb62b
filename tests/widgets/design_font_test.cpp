// The design font reaches what the windows do not set themselves: tooltips, the spin edit's
// menu, message boxes and the toolkit's dialogs, even where a theme gave them fonts of their own.
#include "widgets/design_font.h"
#include "widgets/spin_edit.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QToolTip>
#include <gtest/gtest.h>

namespace velamo {
namespace {

void expectDesignFont(const QFont& font, const char* what) {
    EXPECT_EQ(font.family().toStdString(), "Liberation Sans") << what;
    EXPECT_EQ(font.pixelSize(), 11) << what;
}

TEST(DesignFont, ReachesTooltipsMenusBoxesAndDialogs) {
    // What a desktop theme does: fonts of another family and size, some for single classes.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
    QApplication::setFont(QFont(QStringLiteral("DejaVu Serif"), 14), "QTipLabel");
    QApplication::setFont(QFont(QStringLiteral("DejaVu Serif"), 13), "QMenu");
    QApplication::setFont(QFont(QStringLiteral("DejaVu Serif"), 12), "QMessageBoxLabel");

    useDesignFontThroughout();
    expectDesignFont(QToolTip::font(), "tooltip");
    // A theme that sets its font again once the program runs.
    QApplication::setFont(QFont(QStringLiteral("DejaVu Serif"), 13));
    QCoreApplication::processEvents();
    expectDesignFont(QToolTip::font(), "tooltip after the theme's font");

    SpinEdit edit;
    edit.show();
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(5, 5),
                                edit.mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&edit, &menuEvent);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    expectDesignFont(menu->font(), "spin edit menu");
    menu->close();

    QMessageBox box(QMessageBox::Critical, QStringLiteral("Velamo"), QStringLiteral("Hata"));
    const auto* text = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(text, nullptr);
    expectDesignFont(text->font(), "message box text");

    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    expectDesignFont(dialog.font(), "file dialog");
}

} // namespace
} // namespace velamo
