#pragma once
// One copy of the program per user at a time: the first process claims a name of the user's
// and keeps it until it exits; a later process finds it taken. Plain C++ on purpose: it runs
// before the toolkit is started, so a second copy never connects to the display.
#include <string>
#include <vector>

#include <sys/types.h>

namespace velamo {

class SingleInstance {
  public:
    enum class Claim {
        First,        // claimed: this process is the one copy
        AnotherRuns,  // another process holds the claim
        NotAvailable, // the claim could not be tried (no place for it): start anyway
    };

    // A place for the claim. Its folder must be the user's own and writable by nobody
    // else, so that no other user can put anything at the name; createFolder makes it
    // (mode 0700) when missing.
    struct Location {
        std::string path;
        bool createFolder = false;
    };

    // The claim's places for a user, best first: Velamo.lock in the user's runtime folder
    // /run/user/<uid> (used only when it is there and the user's own), then in the private
    // folders velamo-<uid> of /tmp, /dev/shm and /var/tmp, then in velamo/ of cacheHome.
    // Nothing in the session's environment moves them, so every copy of a user meets.
    static std::vector<Location> locationsFor(uid_t uid, const std::string& cacheHome);
    // The places of this process's user ($XDG_CACHE_HOME or ~/.cache for the cache). When
    // $VELAMO_RUNTIME_DIR is set (tests, sandboxes), that folder is the only place.
    static std::vector<Location> defaultLocations();

    SingleInstance() : SingleInstance(defaultLocations()) {}
    explicit SingleInstance(std::string location)
        : SingleInstance(std::vector<Location>{{std::move(location), false}}) {}
    explicit SingleInstance(std::vector<Location> locations);
    ~SingleInstance(); // gives the claim up
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Tries once, without waiting. The claim is taken at every usable place that exists,
    // so that a copy that had to start at a later place (the runtime folder was not there
    // yet, an earlier folder was planted) is still found; a missing folder is made only
    // while nothing is held. Holding it again after First changes nothing.
    Claim claim();

    // Gives the claim up before the process ends, so that a new copy can start while this
    // one finishes. Claiming again is possible.
    void release();

    // Where the claim is held: the first place taken (empty until claimed).
    const std::string& location() const { return held_; }
    // The private folder of the claim: after First, the folder of location(), where the
    // program may keep other things of its own; after AnotherRuns, the folder where the
    // running copy was found. Empty otherwise.
    std::string folder() const;

  private:
    Claim claimAt(const Location& location, bool createFolder);

    std::vector<Location> locations_;
    std::string held_;
    std::string foundAt_;
    std::vector<int> handles_;
};

} // namespace velamo
