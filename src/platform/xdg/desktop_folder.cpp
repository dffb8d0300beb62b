#include "platform/desktop_folder.h"

#include "raster/error.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace velamo {

namespace {

// A folder we may write into: named, not the root, and a folder (made when missing).
bool usableFolder(const QString& path, bool create) {
    // Checked first because QDir turns an empty path into the current folder, which would then
    // pass.
    if (path.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(QDir(path).absolutePath());
    if (QDir(clean).isRoot())
        return false;
    if (QFileInfo(clean).isDir())
        return true;
    return create && QDir().mkpath(clean) && QFileInfo(clean).isDir();
}

} // namespace

QString desktopFolderFrom(const QString& desktop, const QString& home) {
    if (usableFolder(desktop, true))
        return QDir::cleanPath(QDir(desktop).absolutePath());
    if (usableFolder(home, false))
        return QDir::cleanPath(QDir(home).absolutePath());
    throw Error(
        QStringLiteral("Ne masaüstü klasörü \"%1\" ne de ev klasörü \"%2\" kullanılabiliyor")
            .arg(desktop, home));
}

QString chosenSaveFolder(const QString& path) {
    const QString home = QDir::homePath();
    QString named = path;
    if (named == QStringLiteral("~") || named.startsWith(QStringLiteral("~/")))
        named = home + named.mid(1);
    const QString clean = QDir::cleanPath(QDir(home).absoluteFilePath(named));
    const auto refused = [&](const QString& why) {
        return Error(QStringLiteral("Kayıt klasörü \"%1\" kullanılamıyor: %2").arg(clean, why));
    };
    if (QDir(clean).isRoot())
        throw refused(QStringLiteral("kök klasöre kayıt yapılmaz"));
    const QFileInfo info(clean);
    if (info.exists() && !info.isDir())
        throw refused(QStringLiteral("bu bir klasör değil"));
    if (!info.exists() && !(QDir().mkpath(clean) && QFileInfo(clean).isDir()))
        throw refused(QStringLiteral("klasör oluşturulamadı"));
    if (!QFileInfo(clean).isWritable())
        throw refused(QStringLiteral("klasöre yazılamıyor"));
    return clean;
}

QString desktopFolder() {
    return desktopFolderFrom(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                             QDir::homePath());
}

} // namespace velamo
