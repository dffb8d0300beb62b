#include "raster/output_sink.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velamo {

namespace {

// Big enough that a multi-megabyte picture takes few system calls, small enough not to
// matter beside the picture itself.
constexpr std::size_t kBufferSize = 256 * 1024;
constexpr std::size_t kDirectWrite = 32 * 1024;

QString cannotCreate(const QString& path, int error) {
    return QStringLiteral("\"%1\" dosyası oluşturulamıyor. %2").arg(path, qt_error_string(error));
}

QString alreadyExists(const QString& path) {
    return QStringLiteral("\"%1\" dosyası oluşturulamıyor. Dosya zaten var").arg(path);
}

constexpr char kTempChars[] = "0123456789abcdefghijklmnopqrstuvwxyz";
constexpr int kTempRandomLength = 10;
const QString kTempPrefix = QStringLiteral(".velamo-");
const QString kTempSuffix = QStringLiteral(".tmp");

// A fixed-length hidden name, so a long target name cannot make it too long and a file
// manager does not show it while it is written.
QByteArray temporaryName() {
    QByteArray name = kTempPrefix.toLatin1();
    for (int i = 0; i < kTempRandomLength; ++i)
        name += kTempChars[QRandomGenerator::global()->bounded(36)];
    return name + kTempSuffix.toLatin1();
}

// Whether the folder opened as dir is still the one at path: it may have been moved, or
// replaced by a link, while the file was written.
bool stillAt(int dir, const QByteArray& path) {
    struct stat opened {
    }, now{};
    return ::fstat(dir, &opened) == 0 && ::stat(path.constData(), &now) == 0 &&
           opened.st_dev == now.st_dev && opened.st_ino == now.st_ino;
}

void closeQuietly(int& fd) {
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

bool isTemporaryFileName(const QString& name) {
    if (name.size() != kTempPrefix.size() + kTempRandomLength + kTempSuffix.size() ||
        !name.startsWith(kTempPrefix) || !name.endsWith(kTempSuffix))
        return false;
    for (int i = 0; i < kTempRandomLength; ++i) {
        const QChar c = name.at(kTempPrefix.size() + i);
        if (c.unicode() > 127 || !std::strchr(kTempChars, char(c.unicode())))
            return false;
    }
    return true;
}

int removeLeftoverTemporaryFiles(const QString& folder) {
    int removed = 0;
    // Every name is looked at here anyway: a wildcard filter would only add a regular
    // expression engine to the memory of a program that waits hidden.
    QDirIterator names(folder, QDir::Files | QDir::Hidden | QDir::System);
    while (names.hasNext()) {
        const QString name = names.nextFileInfo().fileName();
        if (!isTemporaryFileName(name))
            continue;
        const QByteArray path = QFile::encodeName(folder + QLatin1Char('/') + name);
        // Only a plain file of ours: never a link, and never another user's file.
        struct stat info {};
        if (::lstat(path.constData(), &info) != 0 || !S_ISREG(info.st_mode) ||
            info.st_uid != ::geteuid())
            continue;
        if (::unlink(path.constData()) == 0)
            ++removed;
    }
    return removed;
}

void OutputSink::writeAt(std::uint64_t, const void*, std::size_t) {
    throw Error(QStringLiteral("Bu çıktı konumlu yazmayı desteklemiyor"));
}

void MemorySink::write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), bytes, bytes + size);
}

void MemorySink::writeAt(std::uint64_t offset, const void* data, std::size_t size) {
    if (bytes_.size() < offset + size)
        bytes_.resize(std::size_t(offset + size));
    std::memcpy(bytes_.data() + offset, data, size);
}

AtomicFileSink::AtomicFileSink(const QString& path, FileSinkOptions options)
    : path_(path), options_(options) {
    if (path.isEmpty())
        throw Error(cannotCreate(path, ENOENT));
    QFileInfo info(path);
    QString target = info.absoluteFilePath();
    // Replacing a link would cut it; write where it points instead.
    if (options_.creation == FileCreation::Replace && info.isSymLink()) {
        const QString resolved = info.canonicalFilePath();
        if (!resolved.isEmpty())
            target = resolved;
    }
    const QFileInfo targetInfo(target);
    folder_ = QFile::encodeName(targetInfo.absolutePath());
    target_ = QFile::encodeName(targetInfo.fileName());
    // Everything from here on is done in this folder, wherever it is moved meanwhile: the
    // temporary file is then always found again, to be put in place or removed.
    dir_.fd = ::open(folder_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_ < 0)
        throw Error(cannotCreate(path, errno));

    struct stat existing {};
    const bool exists = ::fstatat(dir_, target_.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    mode_t keepMode = 0;
    if (exists) {
        if (options_.creation == FileCreation::CreateNew)
            throw FileExistsError(alreadyExists(path), path);
        if (S_ISDIR(existing.st_mode))
            throw Error(cannotCreate(path, EISDIR));
        // A rename would replace a device or a pipe by a plain file.
        if (!S_ISREG(existing.st_mode))
            throw Error(QStringLiteral("\"%1\" dosyası oluşturulamıyor. Sıradan bir dosya değil")
                            .arg(path));
        // A rename would also get past a read-only mark that a plain write respects, so
        // ask the way a write would (opening changes nothing without O_TRUNC).
        const int probe = ::openat(dir_, target_.constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
        if (probe < 0)
            throw Error(cannotCreate(path, errno));
        ::close(probe);
        keepMode = existing.st_mode & 07777;
    }

    buffer_.resize(kBufferSize); // before the file exists: nothing may throw after it
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        temporary_ = temporaryName();
        // Noted before it exists: a kill right after the create still leaves a note.
        if (options_.notes)
            options_.notes->writing(folder_ + '/' + temporary_);
        fd_ = ::openat(dir_, temporary_.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        const int error = errno;
        if (fd_ < 0)
            forgetTemporary();
        if (fd_ < 0 && error != EEXIST)
            throw Error(cannotCreate(path, error));
    }
    if (fd_ < 0)
        throw Error(cannotCreate(path, EEXIST));
    if (keepMode != 0)
        ::fchmod(fd_, keepMode); // best effort: the new file's default mode otherwise
}

AtomicFileSink::~AtomicFileSink() {
    abort();
}

AtomicFileSink::Folder::~Folder() {
    closeQuietly(fd);
}

QString AtomicFileSink::temporaryPath() const {
    return temporary_.isEmpty() ? QString() : QFile::decodeName(folder_ + '/' + temporary_);
}

void AtomicFileSink::write(const void* data, std::size_t size) {
    if (failed_ || fd_ < 0)
        throw Error(QStringLiteral("\"%1\" dosyasına yazılamıyor. Dosya kapalı").arg(path_));
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    // Large pieces (a writer's own chunks) go straight to the file: copying them into the
    // buffer first would only add a pass over the whole picture.
    if (size >= kDirectWrite) {
        flushBuffer();
        writeAll(bytes, size);
        return;
    }
    if (buffered_ + size > buffer_.size())
        flushBuffer();
    std::memcpy(buffer_.data() + buffered_, bytes, size);
    buffered_ += size;
}

void AtomicFileSink::writeAt(std::uint64_t offset, const void* data, std::size_t size) {
    if (failed_ || fd_ < 0)
        throw Error(QStringLiteral("\"%1\" dosyasına yazılamıyor. Dosya kapalı").arg(path_));
    flushBuffer();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    std::uint64_t at = offset;
    for (std::size_t left = size; left > 0;) {
        const ssize_t n = ::pwrite(fd_, bytes, left, off_t(at));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(QStringLiteral("\"%1\" dosyasına yazılamıyor. %2"), errno);
        }
        bytes += n;
        at += std::uint64_t(n);
        left -= std::size_t(n);
    }
    // Only a head start for the sync: a system that cannot is no failure.
    if (options_.syncToDisk)
        ::sync_file_range(fd_, off_t(offset), off_t(size), SYNC_FILE_RANGE_WRITE);
}

void AtomicFileSink::flushBuffer() {
    if (buffered_ == 0)
        return;
    writeAll(buffer_.data(), buffered_);
    buffered_ = 0;
}

void AtomicFileSink::writeAll(const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd_, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(QStringLiteral("\"%1\" dosyasına yazılamıyor. %2"), errno);
        }
        data += n;
        size -= std::size_t(n);
    }
}

void AtomicFileSink::commit() {
    if (failed_ || fd_ < 0)
        throw Error(QStringLiteral("\"%1\" dosyasına yazılamıyor. Dosya kapalı").arg(path_));
    flushBuffer();
    // EINVAL: the file system cannot sync, which is not a failure of this write.
    if (options_.syncToDisk && ::fdatasync(fd_) != 0 && errno != EINVAL)
        fail(QStringLiteral("\"%1\" dosyasına yazılamıyor. %2"), errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR)
        fail(QStringLiteral("\"%1\" dosyasına yazılamıyor. %2"), errno);
    // Put in place in a folder that is no longer where the user looks, the file would be
    // lost to them: refused, and said.
    if (!stillAt(dir_, folder_)) {
        failed_ = true;
        abort();
        throw Error(QStringLiteral("\"%1\" dosyası oluşturulamıyor. Klasörü yazılırken taşındı")
                        .arg(path_));
    }

    if (options_.creation == FileCreation::CreateNew) {
        const int error = detail::moveNoReplace(dir_, temporary_, target_,
                                                detail::NoReplaceMethod::RenameNoReplace);
        if (error == EEXIST) {
            abort();
            throw FileExistsError(alreadyExists(path_), path_);
        }
        if (error != 0)
            fail(QStringLiteral("\"%1\" dosyası oluşturulamıyor. %2"), error);
    } else if (::renameat(dir_, temporary_.constData(), dir_, target_.constData()) != 0) {
        fail(QStringLiteral("\"%1\" dosyası oluşturulamıyor. %2"), errno);
    }
    forgetTemporary();
    closeQuietly(dir_.fd);
    buffer_ = {};
}

void AtomicFileSink::abort() noexcept {
    closeQuietly(fd_);
    // The note stays when the file could not be removed, so that a later start does it.
    if (!temporary_.isEmpty() && ::unlinkat(dir_, temporary_.constData(), 0) != 0 &&
        errno != ENOENT)
        temporary_.clear();
    forgetTemporary();
    closeQuietly(dir_.fd);
    buffered_ = 0;
    buffer_ = {};
}

void AtomicFileSink::forgetTemporary() noexcept {
    if (options_.notes && !temporary_.isEmpty())
        options_.notes->done(folder_ + '/' + temporary_);
    temporary_.clear();
}

void AtomicFileSink::fail(const QString& what, int error) {
    failed_ = true;
    abort();
    throw Error(what.arg(path_, qt_error_string(error)));
}

void writeFileAtomically(const QString& path, FileSinkOptions options,
                         const std::function<void(OutputSink&)>& write) {
    AtomicFileSink sink(path, options);
    try {
        write(sink);
        sink.commit();
    } catch (...) {
        sink.abort();
        throw;
    }
}

namespace detail {

int moveNoReplace(int folder, const QByteArray& from, const QByteArray& to, NoReplaceMethod first) {
    const char* src = from.constData();
    const char* dst = to.constData();
    // Errors that mean "this file system cannot do it this way", not "the move failed".
    const auto unsupported = [](int e) {
        return e == EINVAL || e == ENOSYS || e == EOPNOTSUPP || e == EPERM;
    };

    if (first == NoReplaceMethod::RenameNoReplace) {
        if (::renameat2(folder, src, folder, dst, RENAME_NOREPLACE) == 0)
            return 0;
        if (!unsupported(errno))
            return errno;
        first = NoReplaceMethod::HardLink;
    }
    if (first == NoReplaceMethod::HardLink) {
        if (::linkat(folder, src, folder, dst, 0) == 0) {
            ::unlinkat(folder, src, 0);
            return 0;
        }
        if (!unsupported(errno))
            return errno;
    }
    // Claim the name exclusively; the rename then replaces only our own empty file.
    const int claim = ::openat(folder, dst, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (claim < 0)
        return errno;
    ::close(claim);
    if (::renameat(folder, src, folder, dst) != 0) {
        const int error = errno;
        ::unlinkat(folder, dst, 0);
        return error;
    }
    return 0;
}

} // namespace detail

} // namespace velamo
