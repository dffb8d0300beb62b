/*
 * Checks that only one copy of the program holds the claim for a user, and that a start with -hd
 * is recognised. Each SingleInstance object plays one running copy, with lock paths inside a
 * temporary folder. claim() goes through its list of places and answers First, AnotherRuns or
 * NotAvailable, after which location() and folder() tell where the lock was taken or found. A
 * claim lasts until release() or the end of the object, so the order in which the objects are
 * made, asked and destroyed decides each result.
 */
#include "app/entry.h"
#include "platform/single_instance.h"
#include "support/scoped_env.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace velamo {
namespace {

using test::ScopedEnv;

using Claim = SingleInstance::Claim;

// Keeps only the paths, in order, so a whole list can be compared at once; createFolder is checked
// separately.
std::vector<std::string> paths(const std::vector<SingleInstance::Location>& places) {
    std::vector<std::string> out;
    for (const auto& p : places)
        out.push_back(p.path);
    return out;
}

// Before: a copy started without XDG_RUNTIME_DIR took its lock elsewhere than one started
// with it, and both ran. The places now depend on the user alone.
TEST(SingleInstanceLocation, TheUsersRuntimeFolderThenPrivateFoldersWhateverTheEnvironment) {
    const std::string uid = std::to_string(geteuid());
    const std::vector<std::string> expected{
        "/run/user/" + uid + "/Velamo.lock", "/tmp/velamo-" + uid + "/Velamo.lock",
        "/dev/shm/velamo-" + uid + "/Velamo.lock", "/var/tmp/velamo-" + uid + "/Velamo.lock",
        "/home/someone/.cache/velamo/Velamo.lock"};
    ScopedEnv home("HOME", "/home/someone");
    // With this unset, the cache folder comes from HOME, which gives the last expected path,
    // /home/someone/.cache/velamo.
    ScopedEnv cache("XDG_CACHE_HOME", nullptr);
    // Has to be unset too, because a value here replaces the whole list with a single place.
    ScopedEnv own("VELAMO_RUNTIME_DIR", nullptr);
    // The cast gives the list a single element type; a bare nullptr beside string literals would
    // not compile. Null stands for an unset variable, which is a different case from an empty one.
    for (const char* runtime :
         {"/run/user/4321", "/elsewhere", "", static_cast<const char*>(nullptr)}) {
        ScopedEnv env("XDG_RUNTIME_DIR", runtime);
        EXPECT_EQ(paths(SingleInstance::defaultLocations()), expected)
            << (runtime ? runtime : "unset");
    }
    const auto places = SingleInstance::locationsFor(geteuid(), "/home/someone/.cache");
    // Runtime folder, three private folders and the cache folder make five; the assertion also
    // keeps front() from being called on an empty list.
    ASSERT_EQ(places.size(), 5u);
    EXPECT_FALSE(places.front().createFolder); // the system makes the runtime folder
}

TEST(SingleInstanceLocation, AFolderOfItsOwnForTestsIsTheOnlyPlace) {
    ScopedEnv own("VELAMO_RUNTIME_DIR", "/somewhere/velamo");
    EXPECT_EQ(paths(SingleInstance::defaultLocations()),
              (std::vector<std::string>{"/somewhere/velamo/Velamo.lock"}));
}

// A copy that started while the runtime folder was missing (before the login made it, or
// the first private folder was planted) is still found by one that starts after.
TEST(SingleInstance, ACopyAtALaterPlaceIsFoundByOneThatCanUseAnEarlierOne) {
    QTemporaryDir dir;
    const std::string runtime = (dir.path() + "/run-user").toStdString();
    const std::string later = (dir.path() + "/tmp/velamo-1/Velamo.lock").toStdString();
    // Only the first place may not be created. While its folder is missing the claim has to pass
    // over it and settle on the second, whose folder it makes itself.
    const std::vector<SingleInstance::Location> places = {
        {runtime + "/Velamo.lock", false},
        {later, true},
        {(dir.path() + "/cache/velamo/Velamo.lock").toStdString(), true}};

    // Held in an optional so that reset() can end this copy halfway through the test.
    std::optional<SingleInstance> first(std::in_place, places);
    ASSERT_EQ(first->claim(), Claim::First);
    EXPECT_EQ(first->location(), later);
    EXPECT_EQ(first->folder(), (dir.path() + "/tmp/velamo-1").toStdString());
    // Only one folder is made: the next places are not needed.
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/cache"));

    // The earlier place becomes usable only now, after the first copy has settled on the later
    // one.
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    SingleInstance second(places);
    // The runtime place is free, so a copy that stopped at the first lock it could take would
    // answer First here. It has to look at the later places as well.
    EXPECT_EQ(second.claim(), Claim::AnotherRuns);
    // folder() names the place where the other copy was found, while location() stays empty
    // because this copy holds nothing.
    EXPECT_EQ(second.folder(), (dir.path() + "/tmp/velamo-1").toStdString());
    EXPECT_TRUE(second.location().empty());

    // Once the first is gone, a new copy holds every place that exists.
    first.reset();
    SingleInstance third(places);
    ASSERT_EQ(third.claim(), Claim::First);
    EXPECT_EQ(third.location(), runtime + "/Velamo.lock");
    // Given only the second place, this copy still finds it taken: the third one locked it as well
    // as the runtime place that it reports.
    SingleInstance fourth(std::vector<SingleInstance::Location>{places[1]});
    EXPECT_EQ(fourth.claim(), Claim::AnotherRuns);
}

TEST(SingleInstance, NoUsablePlaceIsNoClaim) {
    QTemporaryDir dir;
    const QString shared = dir.path() + "/shared";
    ASSERT_TRUE(QDir().mkpath(shared));
    // Set with chmod because the mode of a newly made folder is cut by the umask. 01777 lets every
    // user write, with the sticky bit.
    ASSERT_EQ(chmod(shared.toLocal8Bit().constData(), 01777), 0);
    SingleInstance instance({{(shared + "/Velamo.lock").toStdString(), false},
                             {(dir.path() + "/missing/Velamo.lock").toStdString(), false}});
    // Neither place can hold a lock, which must not be confused with AnotherRuns: nobody was
    // found, and nothing was claimed.
    EXPECT_EQ(instance.claim(), Claim::NotAvailable);
    EXPECT_TRUE(instance.folder().empty());
}

TEST(SingleInstance, FirstClaimWinsAndASecondFindsItTaken) {
    QTemporaryDir dir;
    const std::string lock = (dir.path() + "/Velamo.lock").toStdString();
    SingleInstance first(lock);
    EXPECT_EQ(first.claim(), Claim::First);
    // The holder must not run into its own lock when it asks a second time.
    EXPECT_EQ(first.claim(), Claim::First); // asking again keeps it

    // Both objects live in one process, so the lock has to belong to the object; one owned by the
    // whole process would let the second in.
    SingleInstance second(lock);
    EXPECT_EQ(second.claim(), Claim::AnotherRuns);
    EXPECT_EQ(second.claim(), Claim::AnotherRuns);
}

TEST(SingleInstance, ClaimIsFreeAgainOnceItsHolderIsGone) {
    QTemporaryDir dir;
    const std::string lock = (dir.path() + "/Velamo.lock").toStdString();
    {
        // The inner scope destroys the holder, which must free the claim without a call to
        // release().
        SingleInstance first(lock);
        ASSERT_EQ(first.claim(), Claim::First);
    }
    SingleInstance next(lock);
    EXPECT_EQ(next.claim(), Claim::First);
}

TEST(SingleInstance, ReleasedClaimIsFreeWhileItsHolderLives) {
    QTemporaryDir dir;
    const std::string lock = (dir.path() + "/Velamo.lock").toStdString();
    SingleInstance first(lock);
    ASSERT_EQ(first.claim(), Claim::First);
    first.release();
    EXPECT_TRUE(first.location().empty());
    SingleInstance next(lock);
    EXPECT_EQ(next.claim(), Claim::First);
    // A released object may ask again, but it has no priority over the copy that claimed in
    // between.
    EXPECT_EQ(first.claim(), Claim::AnotherRuns);
}

TEST(SingleInstance, LockFileIsPrivateToItsUser) {
    QTemporaryDir dir;
    const std::string lock = (dir.path() + "/Velamo.lock").toStdString();
    // With the mask cleared, the mode on disk is exactly what the lock code asked for. A mask of
    // 077 would turn 0666 into 0600 and hide a wrong mode.
    const mode_t oldMask = umask(0);
    SingleInstance first(lock);
    const Claim claim = first.claim();
    // Put back before the first assertion, since a failing ASSERT leaves the test at once and
    // would keep the mask at 0 for later tests.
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

TEST(SingleInstance, PlacesThatCannotHoldTheClaimAreNoClaim) {
    QTemporaryDir dir;
    const QString target = dir.path() + "/victim";
    const QString symlink = dir.path() + "/link.lock";
    // The target does not exist, so opening the link with permission to create would make a file
    // there; the last check looks for that.
    ASSERT_TRUE(QFile::link(target, symlink));
    const QString folder = dir.path() + "/folder.lock";
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = dir.path() + "/fifo.lock";
    // A plain open of a fifo can wait for its other end, so this place also shows that claim()
    // returns instead of hanging.
    ASSERT_EQ(mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);

    const std::vector<QString> places = {symlink, folder, fifo,
                                         dir.path() + "/missing/Velamo.lock"};
    for (const QString& place : places) {
        SingleInstance instance(place.toStdString());
        EXPECT_EQ(instance.claim(), Claim::NotAvailable) << place.toStdString();
    }
    // The symlink was not followed: nothing was created at its target.
    EXPECT_FALSE(QFileInfo::exists(target));
}

// Whatever another user put in a shared folder, two copies never both run: the claim moves
// on to the next private place, where the second copy finds the first.
TEST(SingleInstance, ASharedOrPlantedPlacePassesToTheNextPrivateOne) {
    QTemporaryDir dir;
    const QString shared = dir.path() + "/shared";
    ASSERT_TRUE(QDir().mkpath(shared));
    ASSERT_EQ(chmod(shared.toLocal8Bit().constData(), 01777), 0); // like /tmp
    const QString planted = dir.path() + "/planted";
    ASSERT_TRUE(QDir().mkpath(planted));
    // Here the folder may be usable, but the lock's name is already taken by something that is not
    // a regular file.
    ASSERT_EQ(mkfifo((planted + "/Velamo.lock").toLocal8Bit().constData(), 0600), 0);
    const std::string fallback = (dir.path() + "/private/velamo/Velamo.lock").toStdString();

    const std::vector<SingleInstance::Location> places = {
        {(shared + "/Velamo.lock").toStdString(), false},
        {(planted + "/Velamo.lock").toStdString(), false},
        {fallback, true}};
    SingleInstance first(places);
    ASSERT_EQ(first.claim(), Claim::First);
    EXPECT_EQ(first.location(), fallback);
    // The shared folder is passed over before a lock file is made in it.
    EXPECT_FALSE(QFileInfo::exists(shared + "/Velamo.lock"));
    struct stat info {};
    ASSERT_EQ(stat((dir.path() + "/private/velamo").toLocal8Bit().constData(), &info), 0);
    // The claim made this folder itself, and only its owner may enter it.
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    SingleInstance second(places);
    EXPECT_EQ(second.claim(), Claim::AnotherRuns);
}

struct HiddenCase {
    std::vector<const char*> args; // after the program name
    bool hidden;
};

// The match is exact in case, length and position: "-HD", "-hdx" and "-hd " fail, and so does
// "-hd" as the second argument. Arguments after it do not matter.
TEST(HiddenStart, OnlyExactDashHdAsFirstArgument) {
    const HiddenCase cases[] = {
        {{"-hd"}, true},       {{"-hd", "x"}, true}, {{}, false},       {{"-HD"}, false},
        {{"-Hd"}, false},      {{"/hd"}, false},     {{"-hdx"}, false}, {{"-h"}, false},
        {{"hd"}, false},       {{"-hd "}, false},    {{" -hd"}, false}, {{"\"-hd\""}, false},
        {{"x", "-hd"}, false}, {{""}, false},
    };
    for (const HiddenCase& c : cases) {
        // The program name comes first, as in main, so {"-hd", "x"} gives a count of 3 and no
        // arguments give 1. No null closes this array, so the count is the only limit.
        std::vector<const char*> argv{"velamo"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        std::string shown;
        // Brackets make stray spaces and empty arguments visible in a failure message, as in "[-hd
        // ]".
        for (const char* a : c.args)
            shown += std::string("[") + a + "]";
        EXPECT_EQ(isHiddenStart(int(argv.size()), argv.data()), c.hidden) << shown;
    }
}

} // namespace
} // namespace velamo
