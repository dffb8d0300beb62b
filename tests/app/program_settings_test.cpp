// The program keeps the settings: read from the settings file at the start, edited through
// the settings button (a capture meanwhile takes what the dialog shows), written back.
#include "app/program.h"
#include "editor/frm_img_duzenle.h"
#include "platform/platform_services.h"
#include "support/dialog_driver.h"
#include "support/fake_clipboard.h"
#include "support/scoped_env.h"
#include "support/settings_controls.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

namespace velamo::test {
namespace {

QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(ProgramSettings, ReadAtTheStartEditedByTheSettingsButtonAndWrittenBack) {
    QTemporaryDir dir;
    const ScopedEnv home{"XDG_CONFIG_HOME", QFile::encodeName(dir.filePath("config"))};
    const ScopedEnv dirs{"XDG_CONFIG_DIRS", QFile::encodeName(dir.filePath("etc-xdg"))};
    ASSERT_TRUE(QDir().mkpath(dir.filePath("config")));
    const QString ini = dir.filePath("config/velamo.ini");
    {
        QFile file(ini);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Velamo]\nautoSave=1\neFlNm=1\nautoSaveType=1\n");
    }
    setClipboardFactory([] {
        auto clipboard = std::make_unique<FakeClipboard>();
        clipboard->setContent({{QStringLiteral("text/plain"), QByteArray("text")}});
        return clipboard;
    });
    Program program;
    program.start();
    Settings expected;
    expected.autoSave = true;
    expected.askFileName = true;
    expected.autoSaveType = AutoSaveFormat::Bmp;
    EXPECT_EQ(program.settings(), expected);

    bool heldWhileOpen = true;
    whenDialogOpens([&](QDialog& dialog) {
        const SettingsControls controls = controlsOf(*qobject_cast<Tfayarlar*>(&dialog));
        controls.chk2->click(); // off: the file name can no longer be asked for
        heldWhileOpen = program.settings().autoSave || program.settings().asksFileName();
        dialog.close();
    });
    auto* settingsButton = program.window().findChild<QToolButton*>(QStringLiteral("SpeedButton5"));
    ASSERT_TRUE(settingsButton);
    settingsButton->click();

    EXPECT_FALSE(heldWhileOpen);
    expected.autoSave = false;
    expected.askFileName = false;
    EXPECT_EQ(program.settings(), expected);
    EXPECT_EQ(contentOf(ini), QByteArray("[Velamo]\nautoSave=0\neFlNm=0\nautoSaveType=1\n"));
    setClipboardFactory({});
}

} // namespace
} // namespace velamo::test
