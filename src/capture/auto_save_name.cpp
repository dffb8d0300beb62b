/*
 * Builds candidate paths from random draws and tests each on disk until one is free. A rejected
 * candidate has still used up its eleven draws.
 */
#include "capture/auto_save_name.h"

#include <QFileInfo>

namespace velamo {

int RandomGenerator::next(int range) {
    state_ = state_ * 134775813u + 1u;
    // The product needs 64 bits, as its upper half is the result. From state 0 with range 36, the
    // states 1 and 134775814 give indexes 0 and 1, so the first name starts with "01".
    return int((std::uint64_t(std::uint32_t(range)) * state_) >> 32);
}

RandomGenerator& programRandom() {
    static RandomGenerator generator;
    return generator;
}

QString drawAutoSaveName(RandomGenerator& random) {
    QString name;
    name.reserve(kAutoSaveNameLength);
    for (int i = 0; i < kAutoSaveNameLength; ++i)
        name += QLatin1Char(fileNameChars[std::size_t(random.next(int(fileNameChars.size())))]);
    return name;
}

QString autoSaveExtension(int formatIndex) {
    return formatIndex == 0 ? QStringLiteral(".jpg") : QStringLiteral(".bmp");
}

QString MakeAutoSaveName(const QString& folder, int formatIndex, RandomGenerator& random) {
    const QString extension = autoSaveExtension(formatIndex);
    for (;;) {
        const QString path = folder + QLatin1Char('/') + drawAutoSaveName(random) + extension;
        // Anything that is not a folder counts as taken, a dangling link included.
        const QFileInfo info(path);
        if (info.isDir() || (!info.exists() && !info.isSymLink()))
            return path;
    }
}

} // namespace velamo
