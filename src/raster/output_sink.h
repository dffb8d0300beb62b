#pragma once
// Where the file writers put their bytes: a file that appears only when complete, or memory.
#include "raster/error.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace velamo {

// A writer calls write() any number of times, then its caller calls commit(); abort()
// throws away what was written. write() and commit() throw Error on failure; after a
// failure only abort() (or destruction) is left.
class OutputSink {
  public:
    virtual ~OutputSink() = default;
    virtual void write(const void* data, std::size_t size) = 0;
    // Places bytes at an offset from the start, for a format whose file order is not the
    // order its parts come in; not to be mixed with write(). Sinks that cannot throw Error.
    virtual void writeAt(std::uint64_t offset, const void* data, std::size_t size);
    virtual void commit() = 0;
    virtual void abort() noexcept = 0;
};

// Collects the bytes in memory (tests, and callers that want the encoded bytes).
class MemorySink : public OutputSink {
  public:
    void write(const void* data, std::size_t size) override;
    void writeAt(std::uint64_t offset, const void* data, std::size_t size) override;
    void commit() override { committed_ = true; }
    void abort() noexcept override {
        bytes_.clear();
        aborted_ = true;
    }

    // Room for this many bytes without moving them again (for callers that can guess).
    void reserve(std::size_t size) { bytes_.reserve(size); }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }
    // The bytes, moved out; the sink is left empty.
    std::vector<std::uint8_t> take() { return std::move(bytes_); }
    bool committed() const { return committed_; }
    bool aborted() const { return aborted_; }

  private:
    std::vector<std::uint8_t> bytes_;
    bool committed_ = false;
    bool aborted_ = false;
};

// Raised when an exclusive create finds the name taken (a file, a folder or anything else).
class FileExistsError : public Error {
  public:
    FileExistsError(const QString& message, const QString& path) : Error(message), path_(path) {}
    const QString& path() const { return path_; }

  private:
    QString path_;
};

enum class FileCreation {
    Replace,   // an existing file of that name is replaced (Save As)
    CreateNew, // the name must be free when the file is put in place (automatic names)
};

// Told of every temporary file of AtomicFileSink before it is created and once it is gone,
// so that one left by a process killed mid-write can be found and removed at the next
// start, in whatever folder it was written.
class TemporaryFileNotes {
  public:
    virtual ~TemporaryFileNotes() = default;
    virtual void writing(const QByteArray& path) noexcept = 0;
    virtual void done(const QByteArray& path) noexcept = 0;
};

struct FileSinkOptions {
    FileCreation creation = FileCreation::Replace;
    // Flush the data to the disk before the file is put in place: a write error that the
    // file system reports only then (full disk, quota, network file systems) is caught.
    bool syncToDisk = true;
    // Told of the temporary file (none: nobody is); they outlive the sink.
    TemporaryFileNotes* notes = nullptr;
};

// Writes into a temporary file in the target's folder and renames it over the target on
// commit(), so the target is either the complete new file or untouched. The folder is
// opened once and everything is done in it; one moved or replaced meanwhile gets no file
// (commit() throws Error) and keeps no temporary file. The temporary
// file gets the mode of a newly created file (0666 less the umask), or the mode of the
// file it replaces. A symbolic link at the target is followed, so the link stays.
// Any failure removes the temporary file and throws Error naming the path and the
// system's reason; CreateNew throws FileExistsError when the name is taken at commit time.
class AtomicFileSink : public OutputSink {
  public:
    explicit AtomicFileSink(const QString& path, FileSinkOptions options = {});
    ~AtomicFileSink() override;
    AtomicFileSink(const AtomicFileSink&) = delete;
    AtomicFileSink& operator=(const AtomicFileSink&) = delete;

    void write(const void* data, std::size_t size) override;
    // Written at once, and the system asked to start putting it on the disk, so that the
    // sync at commit() has less left to wait for.
    void writeAt(std::uint64_t offset, const void* data, std::size_t size) override;
    void commit() override;
    void abort() noexcept override;

    const QString& path() const { return path_; }
    // The temporary file's path while one exists (empty otherwise).
    QString temporaryPath() const;

  private:
    void flushBuffer();
    void forgetTemporary() noexcept;
    void writeAll(const std::uint8_t* data, std::size_t size);
    [[noreturn]] void fail(const QString& what, int error);

    QString path_;
    QByteArray folder_;    // encoded path of the target's folder, as it was opened
    QByteArray target_;    // encoded name the temporary file is renamed to, in dir_
    QByteArray temporary_; // encoded name of the temporary file, in dir_
    FileSinkOptions options_;
    // The target's folder, opened once; closed also when the constructor throws.
    struct Folder {
        int fd = -1;
        ~Folder();
        operator int() const { return fd; }
    } dir_;
    int fd_ = -1;
    std::vector<std::uint8_t> buffer_;
    std::size_t buffered_ = 0;
    bool failed_ = false;
};

// Opens a sink on path, lets write() fill it and commits; on any exception the sink is
// aborted and the exception goes on. An existing target is untouched by a failure.
void writeFileAtomically(const QString& path, FileSinkOptions options,
                         const std::function<void(OutputSink&)>& write);

// Whether a file name is that of a temporary file of AtomicFileSink (".velamo-" followed by
// ten letters or digits and ".tmp").
bool isTemporaryFileName(const QString& name);
// Removes what an ended process left of its temporary files in the folder: plain files of
// the current user by that name only. Returns how many were removed.
int removeLeftoverTemporaryFiles(const QString& folder);

namespace detail {

// How an exclusive create puts the finished temporary file in place. The first is used
// where the file system offers it; the others are fallbacks tried in order.
enum class NoReplaceMethod {
    RenameNoReplace, // renameat2(RENAME_NOREPLACE)
    HardLink,        // link() then unlink() of the temporary name
    Placeholder,     // claim the name with O_EXCL, then rename over the claimed file
};

// Moves from to to (names in the open folder, or AT_FDCWD and paths) without ever
// replacing an existing to, using the given method first and the later ones when the file
// system does not support it. Returns 0 or an errno value (EEXIST when the name is taken).
int moveNoReplace(int folder, const QByteArray& from, const QByteArray& to, NoReplaceMethod first);

} // namespace detail

} // namespace velamo
