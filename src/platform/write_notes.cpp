#include "platform/write_notes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace velamo {

WriteNotes::WriteNotes(const QString& folder) : folder_(folder + QStringLiteral("/velamo-writes")) {
    QDir().mkdir(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString WriteNotes::notePath(const QByteArray& path) const {
    // Fixed length whatever the path: a long path cannot make the name too long.
    return folder_ + QLatin1Char('/') +
           QString::fromLatin1(QCryptographicHash::hash(path, QCryptographicHash::Sha1).toHex());
}

void WriteNotes::writing(const QByteArray& path) noexcept {
    try {
        QFile::link(QFile::decodeName(path), notePath(path));
    } catch (...) {
        // A write without its note is still a write; only its cleanup after a kill is lost.
    }
}

void WriteNotes::done(const QByteArray& path) noexcept {
    try {
        QFile::remove(notePath(path));
    } catch (...) {
        // A note left over only points at a file that is gone, which the next start skips.
    }
}

int WriteNotes::removeLeftovers() const {
    int removed = 0;
    const QFileInfoList notes =
        QDir(folder_).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& note : notes) {
        if (note.isSymLink()) {
            const QFileInfo target(note.symLinkTarget());
            // What the link names now, not what it leads to: never follow a link there.
            const QFileInfo left(target.absoluteFilePath());
            if (isTemporaryFileName(left.fileName()) && !left.isSymLink() && left.isFile() &&
                left.ownerId() == QFileInfo(folder_).ownerId() &&
                QFile::remove(left.absoluteFilePath()))
                ++removed;
        }
        QFile::remove(note.absoluteFilePath());
    }
    return removed;
}

} // namespace velamo
