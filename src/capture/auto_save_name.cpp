#include "capture/auto_save_name.h"

#include "capture/save_format.h"

#include <QFileInfo>

namespace velamo {

int RandomGenerator::next(int range) {
    state_ = state_ * 134775813u + 1u;
    // The product needs 64 bits, as its upper half is the result. From state 0 with range 36, the
    // states 1 and 134775814 give indexes 0 and 1, so the first name starts with "01".
    return int((std::uint64_t(std::uint32_t(range)) * state_) >> 32);
}

QString drawAutoSaveName(RandomGenerator& random) {
    QString name;
    name.reserve(kAutoSaveNameLength);
    for (int i = 0; i < kAutoSaveNameLength; ++i)
        name += QLatin1Char(fileNameChars[std::size_t(random.next(int(fileNameChars.size())))]);
    return name;
}

QString MakeAutoSaveName(const QString& folder, AutoSaveFormat format, RandomGenerator& random) {
    const QLatin1StringView extension = autoSaveFile(format).extension;
    for (;;) {
        const QString path = folder + QLatin1Char('/') + drawAutoSaveName(random) + extension;
        // Anything that is not a folder counts as taken, a dangling link included.
        const QFileInfo info(path);
        if (info.isDir() || (!info.exists() && !info.isSymLink()))
            return path;
    }
}

} // namespace velamo
