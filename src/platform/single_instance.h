#pragma once
// One copy of the program at a time: the first process claims a system-wide name and keeps
// it until it exits; a later process finds it taken. Plain C++ on purpose: it runs before
// the toolkit is started, so a second copy never connects to the display.
#include <string>
#include <vector>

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

    // The claim's places on this platform, tried in order: Velamo.lock in $XDG_RUNTIME_DIR,
    // then in the private folder /tmp/velamo-<uid>, then in velamo/ of the user's cache
    // folder. A place that cannot hold a claim of ours passes to the next.
    static std::vector<Location> defaultLocations();

    SingleInstance() : SingleInstance(defaultLocations()) {}
    explicit SingleInstance(std::string location)
        : SingleInstance(std::vector<Location>{{std::move(location), false}}) {}
    explicit SingleInstance(std::vector<Location> locations);
    ~SingleInstance(); // gives the claim up
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Tries once, without waiting. Holding it again after First changes nothing.
    Claim claim();

    // Gives the claim up before the process ends, so that a new copy can start while this
    // one finishes. Claiming again is possible.
    void release();

    // Where the claim is held (empty until claimed).
    const std::string& location() const { return held_; }

  private:
    Claim claimAt(const Location& location);

    std::vector<Location> locations_;
    std::string held_;
    int handle_ = -1;
};

} // namespace velamo
