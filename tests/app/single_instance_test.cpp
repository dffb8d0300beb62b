#include "app/entry.h"
#include "platform/single_instance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace velamo {
namespace {

using Claim = SingleInstance::Claim;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old, hadOld_ = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (hadOld_)
            setenv(name_, old_.c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::string old_;
    bool hadOld_ = false;
};

TEST(SingleInstanceLocation, UsesRuntimeDirElseTmpWithUserId) {
    const std::string perUser = "/tmp/Velamo-" + std::to_string(getuid()) + ".lock";
    {
        ScopedEnv env("XDG_RUNTIME_DIR", "/run/user/4321");
        EXPECT_EQ(SingleInstance::defaultLocation(), "/run/user/4321/Velamo.lock");
    }
    {
        ScopedEnv env("XDG_RUNTIME_DIR", nullptr);
        EXPECT_EQ(SingleInstance::defaultLocation(), perUser);
    }
    {
        ScopedEnv env("XDG_RUNTIME_DIR", "");
        EXPECT_EQ(SingleInstance::defaultLocation(), perUser);
    }
}

TEST(SingleInstance, FirstClaimWinsAndASecondFindsItTaken) {
    QTemporaryDir dir;
    const std::string lock = (dir.path() + "/Velamo.lock").toStdString();
    SingleInstance first(lock);
    EXPECT_EQ(first.claim(), Claim::First);
    EXPECT_EQ(first.claim(), Claim::First); // asking again keeps it

    SingleInstance second(lock);
    EXPECT_EQ(second.claim(), Claim::AnotherRuns);
    EXPECT_EQ(second.claim(), Claim::AnotherRuns);
}

TEST(SingleInstance, ClaimIsFreeAgainOnceItsHolderIsGone) {
    QTemporaryDir dir;
    const std::string lock = (dir.path() + "/Velamo.lock").toStdString();
    {
        SingleInstance first(lock);
        ASSERT_EQ(first.claim(), Claim::First);
    }
    SingleInstance next(lock);
    EXPECT_EQ(next.claim(), Claim::First);
}

TEST(SingleInstance, LockFileIsPrivateToItsUser) {
    QTemporaryDir dir;
    const std::string lock = (dir.path() + "/Velamo.lock").toStdString();
    const mode_t oldMask = umask(0);
    SingleInstance first(lock);
    const Claim claim = first.claim();
    umask(oldMask);
    ASSERT_EQ(claim, Claim::First);
    struct stat info {};
    ASSERT_EQ(stat(lock.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(SingleInstance, AnExistingStaleLockFileIsReused) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/Velamo.lock";
    QFile stale(path);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("left over");
    stale.close();
    SingleInstance first(path.toStdString());
    EXPECT_EQ(first.claim(), Claim::First);
    QFile check(path);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("left over")); // claiming never truncates
}

TEST(SingleInstance, PlacesThatCannotHoldTheClaimLetTheStartGoOn) {
    QTemporaryDir dir;
    const QString target = dir.path() + "/victim";
    const QString symlink = dir.path() + "/link.lock";
    ASSERT_TRUE(QFile::link(target, symlink));
    const QString folder = dir.path() + "/folder.lock";
    ASSERT_TRUE(QDir().mkpath(folder));

    const std::vector<QString> places = {symlink, folder, dir.path() + "/missing/Velamo.lock"};
    for (const QString& place : places) {
        SingleInstance instance(place.toStdString());
        EXPECT_EQ(instance.claim(), Claim::NotAvailable) << place.toStdString();
    }
    // The symlink was not followed: nothing was created at its target.
    EXPECT_FALSE(QFileInfo::exists(target));
}

struct HiddenCase {
    std::vector<const char*> args; // after the program name
    bool hidden;
};

TEST(HiddenStart, OnlyExactDashHdAsFirstArgument) {
    const HiddenCase cases[] = {
        {{"-hd"}, true},       {{"-hd", "x"}, true}, {{}, false},       {{"-HD"}, false},
        {{"-Hd"}, false},      {{"/hd"}, false},     {{"-hdx"}, false}, {{"-h"}, false},
        {{"hd"}, false},       {{"-hd "}, false},    {{" -hd"}, false}, {{"\"-hd\""}, false},
        {{"x", "-hd"}, false}, {{""}, false},
    };
    for (const HiddenCase& c : cases) {
        std::vector<const char*> argv{"velamo"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string shown;
        for (const char* a : c.args)
            shown += std::string("[") + a + "]";
        EXPECT_EQ(isHiddenStart(int(argv.size()), argv.data()), c.hidden) << shown;
    }
}

} // namespace
} // namespace velamo
