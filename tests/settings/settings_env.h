#pragma once
// A private configuration for one settings test: its own XDG folders, put back afterwards.
#include "raster/error.h"
#include "support/scoped_env.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace velamo::test {

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// XDG_CONFIG_HOME = <tmp>/config, XDG_CONFIG_DIRS = <tmp>/etc-xdg for the object's life.
class SettingsEnv {
  public:
    SettingsEnv()
        : home_("XDG_CONFIG_HOME", (dir_.path() + "/config").toUtf8()),
          dirs_("XDG_CONFIG_DIRS", (dir_.path() + "/etc-xdg").toUtf8()) {}

    QString path(const QString& relative) const { return dir_.filePath(relative); }
    QString ini() const { return path("config/velamo.ini"); }
    QString machineEntry() const { return path("etc-xdg/autostart/org.velamo.Velamo.desktop"); }
    QString userEntry() const { return path("config/autostart/org.velamo.Velamo.desktop"); }

    // Points XDG_CONFIG_DIRS at a folder that cannot be made (its parent is a regular file),
    // which blocks root too.
    void blockMachineFolder() {
        writeFile(path("file"), "x");
        qputenv("XDG_CONFIG_DIRS", path("file/etc-xdg").toUtf8()); // dirs_ restores the old
    }

    // Puts a folder where the settings file goes, runs write and expects it to fail saying
    // why the folder was left as it is; the folder is still there.
    void expectFolderAtTheFileKept(const std::function<void()>& write) const {
        ASSERT_TRUE(QDir().mkpath(ini() + "/inner"));
        try {
            write();
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_EQ(e.message(), "\"" + ini() +
                                       "\" dosyasına yazılamıyor. Sıradan bir dosya değil; "
                                       "okunamadığı için olduğu gibi bırakıldı");
        }
        EXPECT_TRUE(QFileInfo(ini() + "/inner").isDir());
    }

  private:
    QTemporaryDir dir_;
    ScopedEnv home_;
    ScopedEnv dirs_;
};

} // namespace velamo::test
