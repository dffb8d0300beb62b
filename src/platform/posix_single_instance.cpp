// The single-instance claim as an exclusive flock on a lock file of the user's own.
#include "platform/single_instance.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velamo {

std::string SingleInstance::defaultLocation() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime)
        return std::string(runtime) + "/Velamo.lock";
    return "/tmp/Velamo-" + std::to_string(getuid()) + ".lock";
}

SingleInstance::SingleInstance(std::string location) : location_(std::move(location)) {}

SingleInstance::~SingleInstance() {
    if (handle_ >= 0)
        close(handle_);
}

SingleInstance::Claim SingleInstance::claim() {
    if (handle_ >= 0)
        return Claim::First;
    // O_NOFOLLOW: a symlink planted in a shared folder must not redirect the open.
    // O_CLOEXEC: a child process must not inherit (and outlive us with) the claim.
    int fd;
    do {
        fd = open(location_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return Claim::NotAvailable;

    // A file some other user made (in /tmp) would let that user lock us out for good:
    // such a file is no claim of ours.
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
    return Claim::First;
}

} // namespace velamo
