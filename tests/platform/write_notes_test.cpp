#include "platform/write_notes.h"
#include "raster/output_sink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace velamo {
namespace {

QStringList hiddenFiles(const QString& folder) {
    // Names starting with a dot are listed only with QDir::Hidden. A folder that does not exist
    // also gives an empty list.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// A failed ASSERT returns from this helper only; the calling test goes on.
void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Before: a Save As into another folder, killed mid-write, left its hidden temporary file
// there for good; only the desktop was cleaned at the next start.
TEST(WriteNotes, AWriteKilledInAnyFolderIsRemovedAtTheNextStart) {
    QTemporaryDir runtime, elsewhere;
    const QString target = elsewhere.filePath("picture.bmp");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        WriteNotes notes(runtime.path());
        FileSinkOptions options;
        options.notes = &notes;
        AtomicFileSink sink(target, options);
        const QByteArray half(100000, 'x');
        sink.write(half.constData(), size_t(half.size()));
        [[maybe_unused]] const ssize_t n = ::write(ready[1], "w", 1);
        for (;;)
            ::pause();
    }
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    const QStringList left = hiddenFiles(elsewhere.path());
    ASSERT_EQ(left.size(), 1);
    ASSERT_TRUE(isTemporaryFileName(left.front()));

    WriteNotes next(runtime.path());
    EXPECT_EQ(next.removeLeftovers(), 1);
    EXPECT_TRUE(hiddenFiles(elsewhere.path()).isEmpty());
    EXPECT_TRUE(hiddenFiles(runtime.path() + "/velamo-writes").isEmpty());
}

TEST(WriteNotes, FinishedAndFailedWritesLeaveNoNote) {
    QTemporaryDir runtime, elsewhere;
    WriteNotes notes(runtime.path());
    FileSinkOptions options;
    options.notes = &notes;
    writeFileAtomically(elsewhere.filePath("done.jpg"), options,
                        [](OutputSink& out) { out.write("abc", 3); });
    EXPECT_THROW(writeFileAtomically(elsewhere.filePath("failed.jpg"), options,
                                     [](OutputSink&) { throw Error("stop"); }),
                 Error);
    EXPECT_TRUE(QDir(runtime.path() + "/velamo-writes")
                    .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                    .isEmpty());
    EXPECT_EQ(hiddenFiles(elsewhere.path()), QStringList{"done.jpg"});
}

// A note only ever removes a plain file by a temporary file's name: not a link by that
// name (nor what it leads to), not a file that has another name.
TEST(WriteNotes, NotesNeverRemoveWhatIsNoTemporaryFileOfOurs) {
    QTemporaryDir runtime, elsewhere;
    const QString precious = elsewhere.filePath("precious.jpg");
    writeAll(precious, "keep");
    const QString link = elsewhere.filePath(".velamo-0123456789.tmp");
    ASSERT_TRUE(QFile::link(precious, link));
    const QString gone = elsewhere.filePath(".velamo-abcdefghij.tmp");

    WriteNotes notes(runtime.path());
    for (const QString& path : {precious, link, gone})
        notes.writing(QFile::encodeName(path));
    // The result counts removed files, not notes: three notes are read here, none removes a file,
    // yet all three notes must be gone afterwards.
    EXPECT_EQ(WriteNotes(runtime.path()).removeLeftovers(), 0);
    EXPECT_TRUE(QFileInfo(precious).isFile());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QDir(runtime.path() + "/velamo-writes")
                    .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                    .isEmpty());
}

} // namespace
} // namespace velamo
