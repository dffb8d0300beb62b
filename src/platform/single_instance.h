#pragma once
// One copy of the program at a time: the first process claims a system-wide name and keeps
// it until it exits; a later process finds it taken. Plain C++ on purpose: it runs before
// the toolkit is started, so a second copy never connects to the display.
#include <string>

namespace velamo {

class SingleInstance {
  public:
    enum class Claim {
        First,        // claimed: this process is the one copy
        AnotherRuns,  // another process holds the claim
        NotAvailable, // the claim could not be tried (no place for it): start anyway
    };

    // The claim's place on this platform: Velamo.lock in $XDG_RUNTIME_DIR, or
    // /tmp/Velamo-<uid>.lock when that variable is unset or empty.
    static std::string defaultLocation();

    explicit SingleInstance(std::string location = defaultLocation());
    ~SingleInstance(); // gives the claim up
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // Tries once, without waiting. Holding it again after First changes nothing.
    Claim claim();

    const std::string& location() const { return location_; }

  private:
    std::string location_;
    int handle_ = -1;
};

} // namespace velamo
