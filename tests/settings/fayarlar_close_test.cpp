// The settings dialog closes only by its close box (or the system menu and Alt+F4, which
// reach it the same way); every close writes the settings.
#include "settings/frm_fayarlar.h"
#include "settings_env.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace velamo {
namespace {

using test::readFile;
using test::SettingsEnv;

TEST(FayarlarClose, EscLeavesTheDialogOpenWhereverTheFocusIs) {
    SettingsEnv env;
    Tfayarlar dlg;
    dlg.Load();
    std::vector<bool> openAfterEsc;
    QTimer::singleShot(0, [&] {
        for (QWidget* focus : {static_cast<QWidget*>(dlg.chk2),
                               static_cast<QWidget*>(dlg.ComboBox1), static_cast<QWidget*>(&dlg)}) {
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_Escape);
            QApplication::processEvents();
            openAfterEsc.push_back(dlg.isVisible());
        }
        dlg.chk2->click();
        dlg.close(); // the close box
    });
    dlg.Edit();
    EXPECT_EQ(openAfterEsc, (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(readFile(env.ini()), QByteArray("[Velamo]\nautoSave=1\neFlNm=0\nautoSaveType=0\n"));
}

} // namespace
} // namespace velamo
