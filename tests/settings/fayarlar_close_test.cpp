// The settings dialog closes by its close box (or the system menu and Alt+F4, which reach it
// the same way) and by Esc; every close writes the settings.
#include "settings/frm_fayarlar.h"
#include "settings/settings_store.h"
#include "settings_env.h"
#include "support/settings_controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace velamo {
namespace {

using test::controlsOf;

using test::readFile;
using test::SettingsEnv;

TEST(FayarlarClose, EscClosesTheDialogWhereverTheFocusIsAndTheSettingsAreWritten) {
    SettingsEnv env;
    Tfayarlar dlg;
    Settings held = loadSettings();
    for (QWidget* focus : {static_cast<QWidget*>(controlsOf(dlg).chk2),
                           static_cast<QWidget*>(controlsOf(dlg).ComboBox1),
                           static_cast<QWidget*>(controlsOf(dlg).chk1)}) {
        SCOPED_TRACE(focus->objectName().toStdString());
        bool closed = false;
        QTimer::singleShot(0, [&] {
            focus->setFocus();
            controlsOf(dlg).chk2->click();
            QTest::keyClick(focus, Qt::Key_Escape);
            QApplication::processEvents();
            closed = !dlg.isVisible();
            if (!closed)
                dlg.close();
        });
        held = dlg.edit(held);
        storeSettings(held);
        EXPECT_TRUE(closed);
        const QByteArray autoSave = held.autoSave ? "1" : "0";
        EXPECT_EQ(readFile(env.ini()),
                  "[Velamo]\nautoSave=" + autoSave + "\neFlNm=0\nautoSaveType=0\n");
    }
}

} // namespace
} // namespace velamo
