#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/file_writes.h"

namespace orvane::platform {

namespace fs = std::filesystem;

InstanceLock::InstanceLock(fs::path folder) : folder_(std::move(folder)) {
    if (!makePrivateFolders(folder_, problem_)) return;
    const fs::path file = folder_ / kFileName;
    // O_NONBLOCK: a FIFO in its place must not hang the start; it is refused below.
    constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;
    fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | kFlags, 0600);
    // A lock file we may only read (or a read-only file system) locks just as well.
    if (fd_ < 0 && (errno == EACCES || errno == EROFS)) fd_ = ::open(file.c_str(), O_RDONLY | kFlags);
    if (fd_ < 0) {
        problem_ = "cannot open " + file.string() + ": " + std::strerror(errno);
        return;
    }
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        problem_ = file.string() + " is not a regular file";
        return;
    }
    int rc;
    do {
        rc = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        state_ = State::held;
    } else if (errno == EWOULDBLOCK) {
        state_ = State::heldElsewhere;
    } else {
        problem_ = "cannot lock " + file.string() + ": " + std::strerror(errno);
    }
}

InstanceLock::~InstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace orvane::platform
