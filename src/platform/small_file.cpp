#include "platform/small_file.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velamo {

std::optional<QByteArray> readSmallFile(const QString& path, qsizetype limit, QString& whyNot) {
    const QByteArray name = QFile::encodeName(path);
    int fd;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return QByteArray(); // no such file
        whyNot = qt_error_string(errno);
        return std::nullopt;
    }
    struct stat info {};
    QByteArray bytes;
    if (::fstat(fd, &info) != 0) {
        whyNot = qt_error_string(errno);
    } else if (!S_ISREG(info.st_mode)) {
        whyNot = QStringLiteral("Sıradan bir dosya değil");
    } else if (info.st_size > limit) {
        whyNot = QStringLiteral("%1 bayttan büyük").arg(limit);
    } else {
        // One byte more than allowed shows a file that grew since fstat.
        bytes.resize(limit + 1);
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                whyNot = qt_error_string(errno);
                break;
            }
            if (n == 0)
                break;
            got += n;
        }
        if (whyNot.isEmpty() && got > limit)
            whyNot = QStringLiteral("%1 bayttan büyük").arg(limit);
        bytes.truncate(got);
    }
    ::close(fd);
    if (!whyNot.isEmpty())
        return std::nullopt;
    return bytes;
}

} // namespace velamo
