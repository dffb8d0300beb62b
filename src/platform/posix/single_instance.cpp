// The single-instance claim as an exclusive flock on a lock file of the user's own.
#include "platform/single_instance.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velamo {
namespace {

std::string folderOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Only a folder of ours that no one else may write into keeps others from putting a file,
// folder, FIFO or link at the claim's name.
bool isPrivateFolder(const std::string& folder) {
    struct stat info {};
    return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

void makeFolders(const std::string& folder) {
    for (std::string::size_type at = 1; at != std::string::npos;) {
        at = folder.find('/', at + 1);
        mkdir(folder.substr(0, at).c_str(), 0700);
    }
}

} // namespace

std::vector<SingleInstance::Location> SingleInstance::defaultLocations() {
    std::vector<Location> places;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime)
        places.push_back({std::string(runtime) + "/Velamo.lock", false});
    places.push_back({"/tmp/velamo-" + std::to_string(geteuid()) + "/Velamo.lock", true});
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    if (cache && *cache == '/')
        places.push_back({std::string(cache) + "/velamo/Velamo.lock", true});
    else if (home && *home == '/')
        places.push_back({std::string(home) + "/.cache/velamo/Velamo.lock", true});
    return places;
}

SingleInstance::SingleInstance(std::vector<Location> locations)
    : locations_(std::move(locations)) {}

SingleInstance::~SingleInstance() {
    release();
}

void SingleInstance::release() {
    if (handle_ >= 0)
        close(handle_);
    handle_ = -1;
    held_.clear();
}

SingleInstance::Claim SingleInstance::claim() {
    if (handle_ >= 0)
        return Claim::First;
    for (const Location& place : locations_) {
        const Claim claim = claimAt(place);
        if (claim != Claim::NotAvailable)
            return claim;
    }
    return Claim::NotAvailable;
}

SingleInstance::Claim SingleInstance::claimAt(const Location& place) {
    const std::string folder = folderOf(place.path);
    if (place.createFolder)
        makeFolders(folder);
    if (!isPrivateFolder(folder))
        return Claim::NotAvailable;
    // O_NOFOLLOW: a symlink must not redirect the open. O_NONBLOCK: a FIFO must not hang it.
    // O_CLOEXEC: a child process must not inherit (and outlive us with) the claim.
    int fd;
    do {
        fd = open(place.path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return Claim::NotAvailable;

    // Anything but a regular file of ours is no claim.
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) {
        close(fd);
        return Claim::NotAvailable;
    }

    int locked;
    do {
        locked = flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        const int reason = errno;
        close(fd);
        return reason == EWOULDBLOCK ? Claim::AnotherRuns : Claim::NotAvailable;
    }
    handle_ = fd;
    held_ = place.path;
    return Claim::First;
}

} // namespace velamo
