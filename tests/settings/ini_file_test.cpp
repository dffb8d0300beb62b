#include "raster/error.h"
#include "settings/ini_file.h"

#include "support/unprivileged.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>

namespace velamo {
namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

struct IntegerCase {
    const char* text;
    std::optional<int> expected;
};

TEST(ParseIniInteger, AcceptsSignedDecimalAndPrefixedHexOnly) {
    const IntegerCase cases[] = {
        {"0", 0},
        {"1", 1},
        {"5", 5},
        {"-1", -1},
        {"+7", 7},
        {"007", 7},
        {"  42\t", 42},
        {"0x10", 16},
        {"0X1f", 31},
        {"0xAbC", 0xABC},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"0x7FFFFFFF", 2147483647},
        {"0xFFFFFFFF", -1}, // a 32-bit pattern
        {"0x80000000", -2147483647 - 1},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"0x100000000", std::nullopt},
        {"0x", std::nullopt},
        {"0x1g", std::nullopt},
        {"-0x10", std::nullopt},
        {"$10", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"-", std::nullopt},
        {"--1", std::nullopt},
        {"1.5", std::nullopt},
        {"5abc", std::nullopt},
        {"1 2", std::nullopt},
        {"yes", std::nullopt},
        {"true", std::nullopt},
        {"\xd9\xa3", std::nullopt}, // Arabic-Indic three is no decimal digit here
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseIniInteger(QString::fromUtf8(c.text)), c.expected) << '"' << c.text << '"';
}

class IniFileTest : public testing::Test {
  protected:
    QString file(const char* name = "velamo.ini") const { return dir.filePath(name); }
    QTemporaryDir dir;
};

struct ReadCase {
    const char* name;
    const char* text;
    std::optional<QString> autoSave;
};

TEST_F(IniFileTest, ReadString_FindsFirstKeyOfFirstSectionIgnoringCase) {
    const ReadCase cases[] = {
        {"plain", "[Velamo]\nautoSave=1\n", "1"},
        {"section and key case", "[vELAMO]\nAUTOSAVE=7\n", "7"},
        {"blanks around", "  [ Velamo ]  \n  autoSave  =  3  \n", "3"},
        {"crlf", "[Velamo]\r\nautoSave=4\r\n", "4"},
        {"no final newline", "[Velamo]\nautoSave=9", "9"},
        {"byte order mark", "\xEF\xBB\xBF[Velamo]\nautoSave=2\n", "2"},
        {"quotes removed", "[Velamo]\nautoSave=\"12\"\n", "12"},
        {"single quotes removed", "[Velamo]\nautoSave='13'\n", "13"},
        {"unpaired quote kept", "[Velamo]\nautoSave=\"14\n", "\"14"},
        {"empty value", "[Velamo]\nautoSave=\n", ""},
        {"first key wins", "[Velamo]\nautoSave=1\nautoSave=0\n", "1"},
        {"first section wins", "[Velamo]\nx=1\n[Velamo]\nautoSave=5\n", std::nullopt},
        {"other section", "[Other]\nautoSave=1\n[Velamo]\n", std::nullopt},
        {"after the section", "[Velamo]\n[Next]\nautoSave=1\n", std::nullopt},
        {"comment line", "[Velamo]\n;autoSave=1\n", std::nullopt},
        {"before any section", "autoSave=1\n[Velamo]\n", std::nullopt},
        {"prefix of a key", "[Velamo]\nautoSaveType=1\n", std::nullopt},
        {"missing section", "[Velamo2]\nautoSave=1\n", std::nullopt},
    };
    for (const auto& c : cases) {
        writeAll(file(), c.text);
        EXPECT_EQ(IniFile(file()).readString(u"Velamo", u"autoSave"), c.autoSave) << c.name;
    }
}

TEST_F(IniFileTest, ReadBoolAndInteger_FallBackToDefaultWhenNoNumber) {
    writeAll(file(), "[Velamo]\na=0\nb=5\nc=0x10\nd=yes\ne=\nf=-1\n");
    const IniFile ini(file());
    EXPECT_FALSE(ini.readBool(u"Velamo", u"a", true));
    EXPECT_TRUE(ini.readBool(u"Velamo", u"b", false));
    EXPECT_TRUE(ini.readBool(u"Velamo", u"c", false));
    EXPECT_FALSE(ini.readBool(u"Velamo", u"d", false));
    EXPECT_TRUE(ini.readBool(u"Velamo", u"d", true));
    EXPECT_TRUE(ini.readBool(u"Velamo", u"e", true));
    EXPECT_TRUE(ini.readBool(u"Velamo", u"f", false));
    EXPECT_EQ(ini.readInteger(u"Velamo", u"c", 0), 16);
    EXPECT_EQ(ini.readInteger(u"Velamo", u"d", 3), 3);
    EXPECT_EQ(ini.readInteger(u"Velamo", u"missing", -4), -4);
}

TEST_F(IniFileTest, MissingFile_ReadsAsEmpty) {
    const IniFile ini(file("absent.ini"));
    EXPECT_EQ(ini.readString(u"Velamo", u"autoSave"), std::nullopt);
    EXPECT_TRUE(ini.contents().isEmpty());
}

struct WriteCase {
    const char* name;
    const char* before;
    const char* after;
};

TEST_F(IniFileTest, Write_ChangesOnlyItsKeysAndKeepsEveryOtherByte) {
    const WriteCase cases[] = {
        {"empty file", "", "[Velamo]\nautoSave=1\nautoSaveType=-1\n"},
        {"rewrites in place",
         "; first\r\n[Other]\r\nautoSave=0\r\n\r\n[Velamo]\r\nautoSaveType=7\r\nautoSave=0\r\n"
         "keep = me\r\n",
         "; first\r\n[Other]\r\nautoSave=0\r\n\r\n[Velamo]\r\nautoSaveType=-1\r\nautoSave=1\r\n"
         "keep = me\r\n"},
        {"keeps spelling before '='", "[VELAMO]\n  AutoSave = 0x10 \n",
         "[VELAMO]\n  AutoSave =1\nautoSaveType=-1\n"},
        {"new key before the blank lines", "[Velamo]\nother=x\n\n\n[Next]\nautoSave=0\n",
         "[Velamo]\nother=x\nautoSave=1\nautoSaveType=-1\n\n\n[Next]\nautoSave=0\n"},
        {"section is the last line", "[a]\nk=v\n[Velamo]",
         "[a]\nk=v\n[Velamo]\nautoSave=1\nautoSaveType=-1\n"},
        {"new section after other text", "[a]\nk=v",
         "[a]\nk=v\n\n[Velamo]\nautoSave=1\nautoSaveType=-1\n"},
        {"new section after a blank line", "[a]\r\n\r\n",
         "[a]\r\n\r\n[Velamo]\r\nautoSave=1\r\nautoSaveType=-1\r\n"},
        {"comment that looks like the key stays", "[Velamo]\n;autoSave=0\n",
         "[Velamo]\n;autoSave=0\nautoSave=1\nautoSaveType=-1\n"},
        {"only the first section", "[Velamo]\nautoSave=0\n[velamo]\nautoSave=0\n",
         "[Velamo]\nautoSave=1\nautoSaveType=-1\n[velamo]\nautoSave=0\n"},
        {"byte order mark kept", "\xEF\xBB\xBF[Velamo]\nautoSave=0\n",
         "\xEF\xBB\xBF[Velamo]\nautoSave=1\nautoSaveType=-1\n"},
        {"non-UTF-8 bytes elsewhere kept", "[x]\nname=\xE7\xFE\n[Velamo]\nautoSave=0\n",
         "[x]\nname=\xE7\xFE\n[Velamo]\nautoSave=1\nautoSaveType=-1\n"},
    };
    for (const auto& c : cases) {
        writeAll(file(), c.before);
        IniFile ini(file());
        ini.writeBool(u"Velamo", u"autoSave", true);
        ini.writeInteger(u"Velamo", u"autoSaveType", -1);
        ini.save();
        EXPECT_EQ(readAll(file()), QByteArray(c.after)) << c.name;
    }
}

TEST_F(IniFileTest, WriteBool_StoresOneOrZero) {
    IniFile ini(file());
    ini.writeBool(u"Velamo", u"a", true);
    ini.writeBool(u"Velamo", u"b", false);
    ini.writeInteger(u"Velamo", u"c", 1234567);
    ini.save();
    EXPECT_EQ(readAll(file()), QByteArray("[Velamo]\na=1\nb=0\nc=1234567\n"));
    EXPECT_EQ(IniFile(file()).readInteger(u"Velamo", u"c", 0), 1234567);
}

TEST_F(IniFileTest, Save_CreatesMissingFoldersAndLeavesNoTemporaryFiles) {
    const QString path = dir.filePath("a/b/velamo.ini");
    IniFile ini(path);
    ini.writeBool(u"Velamo", u"autoSave", false);
    ini.save();
    EXPECT_EQ(readAll(path), QByteArray("[Velamo]\nautoSave=0\n"));
    EXPECT_EQ(QDir(dir.filePath("a/b")).entryList(QDir::Files | QDir::Hidden),
              QStringList{"velamo.ini"});
}

TEST_F(IniFileTest, Save_FolderCannotBeMade_RaisesUnableToWrite) {
    writeAll(file("plain"), "x");
    const QString path = dir.filePath("plain/velamo.ini");
    IniFile ini(path);
    ini.writeBool(u"Velamo", u"autoSave", true);
    try {
        ini.save();
        FAIL() << "no error";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), "\"" + path + "\" dosyasına yazılamıyor");
    }
    EXPECT_EQ(readAll(file("plain")), QByteArray("x"));
}

TEST_F(IniFileTest, Save_PathIsAFolder_RaisesAndKeepsFolder) {
    ASSERT_TRUE(QDir(dir.path()).mkpath("velamo.ini/inner"));
    IniFile ini(file());
    ini.writeBool(u"Velamo", u"autoSave", true);
    EXPECT_THROW(ini.save(), Error);
    EXPECT_TRUE(QFileInfo(file()).isDir());
    EXPECT_TRUE(QFileInfo(file("velamo.ini/inner")).isDir());
}

TEST_F(IniFileTest, Save_UnreadableExistingFile_IsNotReplaced) {
    writeAll(file(), "[Velamo]\nautoSave=1\n[Keep]\nsecret=1\n");
    test::runAsUnprivileged({QFileInfo(file()).absolutePath()}, [&] {
        ASSERT_TRUE(QFile::setPermissions(file(), QFileDevice::WriteOwner));
        QFile probe(file());
        ASSERT_FALSE(probe.open(QIODevice::ReadOnly));
        IniFile ini(file());
        ini.writeBool(u"Velamo", u"autoSave", false);
        EXPECT_THROW(ini.save(), Error);
        QFile::setPermissions(file(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        EXPECT_EQ(readAll(file()), QByteArray("[Velamo]\nautoSave=1\n[Keep]\nsecret=1\n"));
    });
}

// A write that fails half-way (here: past the file size limit, which binds root too) must
// leave the old file whole.
TEST_F(IniFileTest, Save_FailingMidWrite_LeavesOldFileIntact) {
    const QByteArray original = "[Velamo]\nautoSave=0\n";
    writeAll(file(), original);
    IniFile ini(file());
    ini.writeBool(u"Velamo", u"autoSave", true);
    for (int i = 0; i < 200; ++i)
        ini.writeInteger(u"Padding", QString("key%1").arg(i), i);

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    bool threw = false;
    try {
        ini.save();
    } catch (const Error& e) {
        threw = e.message() == "\"" + file() + "\" dosyasına yazılamıyor";
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_TRUE(threw);
    EXPECT_EQ(readAll(file()), original);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"velamo.ini"});
}

// Resident memory of this process in kB, from /proc.
long residentKb() {
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toLong();
    return -1;
}

struct OddFileCase {
    const char* name;
    std::function<void(const QString& path)> make;
    const char* reason;
};

// Before: a FIFO hung the open for ever, a link to /dev/zero read without end, and a
// 100 MB file took half a minute and gigabytes. Each now reads as empty at once, and the
// write that would replace it says why and leaves it as it is.
TEST_F(IniFileTest, NotAPlainSmallFile_ReadsAsEmptyAtOnceAndIsNeverReplaced) {
    const OddFileCase cases[] = {
        {"fifo.ini",
         [](const QString& path) {
             ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
         },
         "Sıradan bir dosya değil"},
        {"zero.ini", [](const QString& path) { ASSERT_TRUE(QFile::link("/dev/zero", path)); },
         "Sıradan bir dosya değil"},
        {"100mb.ini",
         [](const QString& path) {
             QFile f(path);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             const QByteArray block =
                 QByteArray("[Velamo]\nautoSave=1\n") + QByteArray("x=1\n").repeated(256 * 1024);
             for (qint64 written = 0; written < 100LL * 1024 * 1024; written += block.size())
                 ASSERT_EQ(f.write(block), block.size());
         },
         "1048576 bayttan büyük"},
    };
    for (const OddFileCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = file(c.name);
        c.make(path);
        const QFileInfo before(path);
        const long residentBefore = residentKb();
        // A read that blocks (the fifo) ends the test at its time limit; a whole read of a
        // large file shows in the memory it takes.
        IniFile ini(path);
        EXPECT_LT(residentKb() - residentBefore, 20 * 1024);
        EXPECT_FALSE(ini.readString(u"Velamo", u"autoSave").has_value());

        ini.writeBool(u"Velamo", u"autoSave", false);
        try {
            ini.save();
            ADD_FAILURE() << "no error";
        } catch (const Error& e) {
            EXPECT_TRUE(
                e.message().startsWith("\"" + path + "\" dosyasına yazılamıyor. " + c.reason))
                << e.message().toStdString();
        }
        const QFileInfo after(path);
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.isFile(), before.isFile());
        EXPECT_EQ(after.size(), before.size());
    }
}

TEST_F(IniFileTest, Read_FileJustUnderTheLimit_IsReadWhole) {
    QByteArray text = "[Other]\n" + QByteArray("x=1\n").repeated(200 * 1024);
    text += "[Velamo]\nautoSave=5\n";
    ASSERT_LE(text.size(), kIniFileLimit);
    writeAll(file(), text);
    IniFile ini(file());
    EXPECT_EQ(ini.readInteger(u"Velamo", u"autoSave", 0), 5);
    ini.writeBool(u"Velamo", u"autoSave", false);
    ini.save();
    text.chop(2);
    EXPECT_EQ(readAll(file()), text + "0\n");
}

// Before: a read-only configuration folder refused the temporary file, and a writable
// settings file in it could not be written at all.
TEST_F(IniFileTest, Save_FolderRefusesTemporaryFile_WritesInPlace) {
    const QString folder = file("config");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + "/velamo.ini";
    writeAll(path, "[Keep]\na=1\n[Velamo]\nautoSave=0\n");
    test::runAsUnprivileged({dir.path()}, [&] {
        ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        IniFile ini(path);
        ini.writeBool(u"Velamo", u"autoSave", true);
        EXPECT_NO_THROW(ini.save());
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner);
        EXPECT_EQ(readAll(path), QByteArray("[Keep]\na=1\n[Velamo]\nautoSave=1\n"));
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"velamo.ini"});
    });
}

} // namespace
} // namespace velamo
