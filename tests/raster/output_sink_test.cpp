#include "raster/output_sink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace velamo {
namespace {

// The marker text keeps a file that cannot be opened distinct from an empty one, so a comparison
// with expected bytes fails visibly.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Returns void because ASSERT_* needs that. A failed assertion ends only this helper, and the
// calling test goes on with its next line.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Every name in the folder, hidden ones included.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The i / 251 term breaks the 256-byte period that i * 7 alone would have: byte 0 is 0, but byte
// 256 is (1792 + 1) & 0xFF = 1. A block lost or swapped at a power-of-two boundary therefore
// changes the content.
QByteArray pattern(std::size_t size) {
    QByteArray bytes(qsizetype(size), '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[qsizetype(i)] = char((i * 7 + i / 251) & 0xFF);
    return bytes;
}

// Masks off the file type bits and keeps the permissions with setuid, setgid and sticky. stat
// follows links, so a link gives its target's mode; a failed stat records a failure and yields 0.
mode_t modeOf(const QString& path) {
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_mode & 07777;
}

// Takes away, for this thread and one scope, the capabilities that let root write where
// an ordinary user cannot, so permission failures show even when tests run as root.
class AsOrdinaryUser {
  public:
    AsOrdinaryUser() {
        // Version 3 describes 64-bit capability sets as two 32-bit halves, hence the arrays of
        // two. The header's pid stays 0, which means the calling thread.
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct reduced[2] = {saved_[0], saved_[1]};
        // All three capabilities have numbers below 32, so they sit in the first half. Only the
        // effective set shrinks; the permitted set stays whole, which is what lets the destructor
        // raise them again.
        reduced[0].effective &=
            ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        // Stays false when either call fails, and the destructor then has nothing to put back.
        active_ = ::syscall(SYS_capset, &header_, reduced) == 0;
    }
    ~AsOrdinaryUser() {
        if (active_)
            ::syscall(SYS_capset, &header_, saved_);
    }

  private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool active_ = false;
};

// Makes the file system refuse writes past limit bytes (EFBIG), for one scope.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(rlim_t limit) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        // By default SIGXFSZ ends the process at the first write past the limit. With the signal
        // ignored, write returns EFBIG instead.
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit reduced = saved_;
        // Only the soft limit goes down. An unprivileged process may raise it again up to the
        // untouched hard limit, but could not restore a lowered hard limit.
        reduced.rlim_cur = limit;
        ::setrlimit(RLIMIT_FSIZE, &reduced);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        // Comes after the limit is restored, so at no moment is the low limit in force while the
        // signal can kill the process.
        std::signal(SIGXFSZ, previousHandler_);
    }

  private:
    rlimit saved_{};
    void (*previousHandler_)(int) = nullptr;
};

class AtomicFileSinkTest : public testing::Test {
  protected:
    QString path(const QString& name) const { return dir_.path() + "/" + name; }
    QString folder() const { return dir_.path(); }

    // Runs f, expecting an Error whose text names the file and the system's reason.
    template <class F> void expectError(F f, const QString& file, int reason) {
        // The call f makes has to throw an Error; returning normally counts as a failure, and
        // other exception types pass through to the test framework.
        try {
            f();
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_TRUE(e.message().contains(file)) << e.what();
            // Builds the expected text from the errno value, so the check does not depend on the
            // wording or language of system messages.
            EXPECT_TRUE(e.message().contains(qt_error_string(reason))) << e.what();
        }
    }

    // The framework constructs a new fixture for each test, so each one starts in an empty folder
    // and can compare complete listings.
    QTemporaryDir dir_;
};

TEST_F(AtomicFileSinkTest, Commit_WritesEveryPieceInOrder) {
    // Small pieces go through the buffer, one larger than the buffer around it.
    const QByteArray bytes = pattern(700 * 1024 + 13);
    const std::vector<std::size_t> pieces = {1, 4096, 300 * 1024, 7, 200 * 1024, 3};
    AtomicFileSink sink(path("out.bin"));
    std::size_t at = 0;
    for (std::size_t n : pieces) {
        sink.write(bytes.constData() + at, n);
        at += n;
    }
    // The listed pieces add up to 516107 of 716813 bytes, so this call sends the remaining 200706.
    sink.write(bytes.constData() + at, std::size_t(bytes.size()) - at);
    sink.commit();
    EXPECT_EQ(readAll(path("out.bin")), bytes);
    EXPECT_EQ(entries(folder()), QStringList{"out.bin"});
}

TEST_F(AtomicFileSinkTest, Commit_WithNothingWritten_MakesEmptyFile) {
    AtomicFileSink sink(path("empty.jpg"));
    sink.commit();
    // QFileInfo reports size 0 for a missing file too, so existence has to be established before
    // the size means anything.
    ASSERT_TRUE(QFileInfo::exists(path("empty.jpg")));
    EXPECT_EQ(QFileInfo(path("empty.jpg")).size(), 0);
}

TEST_F(AtomicFileSinkTest, BeforeCommit_OnlyAHiddenTemporaryFileInTheSameFolder) {
    AtomicFileSink sink(path("shot.bmp"));
    sink.write("abc", 3);
    const QFileInfo temporary(sink.temporaryPath());
    // Being in the same folder puts the temporary file on the target's file system, and a rename
    // cannot cross from one file system to another.
    EXPECT_EQ(temporary.absolutePath(), QFileInfo(folder()).absoluteFilePath());
    EXPECT_TRUE(temporary.fileName().startsWith('.'));
    EXPECT_FALSE(QFileInfo::exists(path("shot.bmp")));
    EXPECT_EQ(entries(folder()), QStringList{temporary.fileName()});
}

TEST_F(AtomicFileSinkTest, AbortOrDestructionWithoutCommit_LeavesNothing) {
    for (bool explicitAbort : {true, false}) {
        {
            // The inner scope destroys the sink before the folder is listed. In the first pass the
            // destructor also runs after an explicit abort, so that sequence is covered as well.
            AtomicFileSink sink(path("gone.jpg"));
            sink.write("xyz", 3);
            if (explicitAbort)
                sink.abort();
        }
        EXPECT_TRUE(entries(folder()).isEmpty()) << "explicit abort: " << explicitAbort;
    }
}

TEST_F(AtomicFileSinkTest, FolderMovedOrReplacedMidWrite_NoFileAndNoTemporaryAnywhere) {
    enum class Then { Commit, Abort };
    struct Case {
        const char* name;
        bool linkInItsPlace; // the folder's name then leads elsewhere
        Then then;
    } cases[] = {
        {"moved, then committed", false, Then::Commit},
        {"moved, then aborted", false, Then::Abort},
        {"replaced by a link, then committed", true, Then::Commit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString desk = path("Desktop"), moved = path("Desktop.old"), other = path("other");
        ASSERT_TRUE(QDir().mkpath(desk));
        ASSERT_TRUE(QDir().mkpath(other));
        for (FileCreation creation : {FileCreation::CreateNew, FileCreation::Replace}) {
            {
                AtomicFileSink sink(desk + "/shot.bmp", {creation, false});
                sink.write("abc", 3);
                ASSERT_TRUE(QDir().rename(desk, moved));
                if (c.linkInItsPlace) {
                    ASSERT_TRUE(QFile::link(other, desk));
                }
                if (c.then == Then::Commit) {
                    try {
                        sink.commit();
                        ADD_FAILURE() << "committed into a folder that moved";
                    } catch (const Error& e) {
                        EXPECT_TRUE(e.message().contains(desk + "/shot.bmp")) << e.what();
                    }
                } else {
                    sink.abort();
                }
            }
            EXPECT_TRUE(entries(moved).isEmpty()) << entries(moved).join(' ').toStdString();
            EXPECT_TRUE(entries(other).isEmpty());
            QFile::remove(desk);
            ASSERT_TRUE(QDir().rename(moved, desk));
        }
        QDir(desk).removeRecursively();
        QDir(other).removeRecursively();
    }
}

TEST_F(AtomicFileSinkTest, Replace_KeepsOldContentUntilCommit) {
    writeFile(path("a.bmp"), "old contents");
    AtomicFileSink sink(path("a.bmp"));
    sink.write("new", 3);
    EXPECT_EQ(readAll(path("a.bmp")), "old contents");
    sink.commit();
    EXPECT_EQ(readAll(path("a.bmp")), "new");
    EXPECT_EQ(entries(folder()), QStringList{"a.bmp"});
}

TEST_F(AtomicFileSinkTest, NewFile_GetsTheUsualModeLessUmask) {
    struct Case {
        mode_t umask;
        mode_t expected;
    };
    // The expected modes are 0666 with the umask bits cleared: 0666 & ~022 = 0644, & ~077 = 0600
    // and & ~002 = 0664.
    for (const Case c : {Case{022, 0644}, Case{077, 0600}, Case{002, 0664}}) {
        // The umask belongs to the whole process. Opening and commit both run under the test
        // value, and the old one returns before the result is checked.
        const mode_t previous = ::umask(c.umask);
        // Writes the umask in octal, giving m22, m77 and m2. Distinct names make each case a new
        // file; a reused one would take the replaced file's mode.
        const QString target = path(QStringLiteral("m%1").arg(c.umask, 0, 8));
        AtomicFileSink sink(target);
        sink.commit();
        ::umask(previous);
        EXPECT_EQ(modeOf(target), c.expected) << std::oct << c.umask;
    }
}

TEST_F(AtomicFileSinkTest, Replace_KeepsModeOfReplacedFile) {
    writeFile(path("private.jpg"), "old");
    // 0600 differs from the 0644 a new file gets under the common umask 022, so a mode that was
    // not carried over would show there.
    ASSERT_EQ(::chmod(QFile::encodeName(path("private.jpg")).constData(), 0600), 0);
    AtomicFileSink sink(path("private.jpg"));
    sink.write("new", 3);
    sink.commit();
    EXPECT_EQ(modeOf(path("private.jpg")), 0600u);
}

TEST_F(AtomicFileSinkTest, Replace_ThroughSymlink_KeepsLinkAndUpdatesItsFile) {
    QDir(folder()).mkdir("real");
    writeFile(path("real/pic.bmp"), "old");
    ASSERT_TRUE(QFile::link(path("real/pic.bmp"), path("link.bmp")));
    AtomicFileSink sink(path("link.bmp"));
    sink.write("new", 3);
    sink.commit();
    // A rename onto the link's own path would have put a plain file in its place, so the sink has
    // to work on the file behind the link.
    EXPECT_TRUE(QFileInfo(path("link.bmp")).isSymLink());
    EXPECT_EQ(readAll(path("real/pic.bmp")), "new");
    EXPECT_EQ(entries(path("real")), QStringList{"pic.bmp"});
}

TEST_F(AtomicFileSinkTest, WriteFailingMidway_KeepsExistingFileAndRemovesTemporary) {
    writeFile(path("keep.bmp"), "precious");
    const QByteArray bytes = pattern(1 << 20);
    expectError(
        [&] {
            AtomicFileSink sink(path("keep.bmp"));
            // Declared after the sink, so unwinding lifts the limit first and the sink cleans up
            // afterwards. The 1 MiB of data exceeds the 64 KiB limit; the error may come from
            // write or commit, but must name the target.
            FileSizeLimit limit(64 * 1024);
            sink.write(bytes.constData(), std::size_t(bytes.size()));
            sink.commit();
        },
        path("keep.bmp"), EFBIG);
    EXPECT_EQ(readAll(path("keep.bmp")), "precious");
    EXPECT_EQ(entries(folder()), QStringList{"keep.bmp"});
}

TEST_F(AtomicFileSinkTest, WriterThrowing_KeepsExistingFileAndRemovesTemporary) {
    writeFile(path("keep.jpg"), "precious");
    const QByteArray bytes = pattern(600 * 1024);
    EXPECT_THROW(writeFileAtomically(path("keep.jpg"), {},
                                     [&](OutputSink& sink) {
                                         // 500 KiB have gone to the sink when the callback fails.
                                         // Its exception must reach the caller, and the partial
                                         // data must not reach the target.
                                         sink.write(bytes.constData(), 500 * 1024);
                                         throw Error("encoder failed");
                                     }),
                 Error);
    EXPECT_EQ(readAll(path("keep.jpg")), "precious");
    EXPECT_EQ(entries(folder()), QStringList{"keep.jpg"});
}

TEST_F(AtomicFileSinkTest, UnusableTargets_FailBeforeWritingWithPathAndReason) {
    QDir(folder()).mkpath("isdir/inside");
    // Constructing the sink is all that happens here, so the constructor itself must throw. The
    // folder has content, which the listing below shows untouched.
    expectError([&] { AtomicFileSink sink(path("isdir")); }, path("isdir"), EISDIR);
    expectError([&] { AtomicFileSink sink(path("missing/x.jpg")); }, path("missing/x.jpg"), ENOENT);
    EXPECT_EQ(entries(path("isdir")), QStringList{"inside"});
    EXPECT_EQ(entries(folder()), QStringList{"isdir"});
}

TEST_F(AtomicFileSinkTest, UnwritableFolder_FailsWithPathAndReason) {
    QDir(folder()).mkdir("locked");
    const QByteArray locked = QFile::encodeName(path("locked"));
    // Mode 0555 still allows listing and entering the folder, but not creating a file in it.
    ASSERT_EQ(::chmod(locked.constData(), 0555), 0);
    {
        AsOrdinaryUser user;
        expectError([&] { AtomicFileSink sink(path("locked/a.jpg")); }, path("locked/a.jpg"),
                    EACCES);
    }
    ::chmod(locked.constData(), 0755);
    EXPECT_TRUE(entries(path("locked")).isEmpty());
}

TEST_F(AtomicFileSinkTest, ReadOnlyExistingFile_IsNotReplaced) {
    writeFile(path("ro.bmp"), "read only");
    // The surrounding folder stays writable, and a rename needs only that. The expected EACCES
    // therefore has to come from regard for the file's own mode.
    ASSERT_EQ(::chmod(QFile::encodeName(path("ro.bmp")).constData(), 0444), 0);
    {
        AsOrdinaryUser user;
        expectError([&] { AtomicFileSink sink(path("ro.bmp")); }, path("ro.bmp"), EACCES);
    }
    EXPECT_EQ(readAll(path("ro.bmp")), "read only");
    EXPECT_EQ(entries(folder()), QStringList{"ro.bmp"});
}

TEST_F(AtomicFileSinkTest, CreateNew_NameTakenAtOpen_ThrowsFileExists) {
    writeFile(path("taken.jpg"), "theirs");
    QDir(folder()).mkdir("folder.jpg");
    // A folder occupies the name just as a file does, so with CreateNew it gives FileExistsError
    // as well.
    for (const QString& name : {QStringLiteral("taken.jpg"), QStringLiteral("folder.jpg")}) {
        try {
            AtomicFileSink sink(path(name), {FileCreation::CreateNew});
            ADD_FAILURE() << "no error for " << name.toStdString();
        } catch (const FileExistsError& e) {
            EXPECT_EQ(e.path(), path(name));
        }
    }
    EXPECT_EQ(readAll(path("taken.jpg")), "theirs");
}

TEST_F(AtomicFileSinkTest, CreateNew_NameTakenBeforeCommit_NeverReplacesIt) {
    AtomicFileSink sink(path("race.jpg"), {FileCreation::CreateNew});
    sink.write("ours", 4);
    writeFile(path("race.jpg"), "theirs"); // another program got there first
    EXPECT_THROW(sink.commit(), FileExistsError);
    EXPECT_EQ(readAll(path("race.jpg")), "theirs");
    // The sink is still alive at this point, so the failed commit itself must have removed the
    // temporary file, without waiting for the destructor.
    EXPECT_EQ(entries(folder()), QStringList{"race.jpg"});
}

TEST_F(AtomicFileSinkTest, CreateNew_FreeName_CreatesFile) {
    AtomicFileSink sink(path("01x79hw5ry2.jpg"), {FileCreation::CreateNew});
    sink.write("ours", 4);
    sink.commit();
    EXPECT_EQ(readAll(path("01x79hw5ry2.jpg")), "ours");
    EXPECT_EQ(entries(folder()), QStringList{"01x79hw5ry2.jpg"});
}

TEST_F(AtomicFileSinkTest, MoveNoReplace_EveryMethod_MovesToFreeNameAndRefusesTakenOne) {
    using detail::NoReplaceMethod;
    for (NoReplaceMethod method : {NoReplaceMethod::RenameNoReplace, NoReplaceMethod::HardLink,
                                   NoReplaceMethod::Placeholder}) {
        const QString from = path("from"), to = path("to");
        writeFile(from, "moved");
        EXPECT_EQ(
            detail::moveNoReplace(AT_FDCWD, QFile::encodeName(from), QFile::encodeName(to), method),
            0);
        EXPECT_EQ(readAll(to), "moved");
        EXPECT_FALSE(QFileInfo::exists(from));

        writeFile(from, "second");
        EXPECT_EQ(
            detail::moveNoReplace(AT_FDCWD, QFile::encodeName(from), QFile::encodeName(to), method),
            EEXIST);
        EXPECT_EQ(readAll(to), "moved");
        EXPECT_EQ(readAll(from), "second");
        QFile::remove(from);
        QFile::remove(to);
    }
}

TEST(MemorySink, CollectsBytesAndRecordsCommitAndAbort) {
    MemorySink sink;
    sink.write("ab", 2);
    sink.write("c", 1);
    EXPECT_EQ(std::string(sink.bytes().begin(), sink.bytes().end()), "abc");
    sink.commit();
    EXPECT_TRUE(sink.committed());
    // Abort is accepted even after commit here, and it empties the collected bytes.
    sink.abort();
    EXPECT_TRUE(sink.aborted());
    EXPECT_TRUE(sink.bytes().empty());
}

// What a killed process left of its temporary files goes at the next start; nothing else
// does: not a look-alike name, not a link, not another user's file.
TEST(LeftoverTemporaryFiles, OnlyOurOwnPlainFilesByThatNameAreRemoved) {
    QTemporaryDir dir;
    const QString ours = ".velamo-abcdefghij.tmp";
    // Each of the first four names misses the pattern in one respect: too few characters in the
    // middle, capitals, no leading dot, or something after .tmp.
    const QStringList kept{".velamo-short.tmp", ".velamo-ABCDEFGHIJ.tmp", "velamo-abcdefghij.tmp",
                           ".velamo-abcdefghij.tmp.bak", "picture.bmp"};
    for (const QString& name : kept + QStringList{ours})
        writeFile(dir.filePath(name), "x");
    writeFile(dir.filePath("precious"), "keep");
    // The link's name fits the pattern, so only its being a link protects it. The same holds for
    // the folder made next.
    ASSERT_TRUE(QFile::link(dir.filePath("precious"), dir.filePath(".velamo-0123456789.tmp")));
    ASSERT_TRUE(QDir(dir.path()).mkdir(".velamo-zzzzzzzzzz.tmp"));
    // Another user's file of that name: made by root for "nobody", or as nobody by root.
    const QString foreign = dir.filePath(".velamo-9999999999.tmp");
    writeFile(foreign, "theirs");
    const bool root = geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(QFile::encodeName(foreign).constData(), 65534, 65534), 0);
    }

    EXPECT_TRUE(isTemporaryFileName(ours));
    // As root, the foreign file belongs to user 65534 and stays, so one file goes. Otherwise the
    // test's own user made it, and it goes along with ours, making two.
    EXPECT_EQ(removeLeftoverTemporaryFiles(dir.path()), root ? 1 : 2);
    QStringList expected =
        kept + QStringList{"precious", ".velamo-0123456789.tmp", ".velamo-zzzzzzzzzz.tmp"};
    if (root)
        expected << ".velamo-9999999999.tmp";
    expected.sort();
    QStringList left =
        QDir(dir.path())
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Both lists go through the same sort, because entryList may order names differently from
    // QStringList::sort.
    left.sort();
    EXPECT_EQ(left, expected);
    EXPECT_EQ(readAll(dir.filePath("precious")), "keep");
}

} // namespace
} // namespace velamo
