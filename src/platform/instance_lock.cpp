#include "platform/instance_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvane::platform {

namespace fs = std::filesystem;

namespace {

// mkdir -p, mode 0700 for every folder it creates.
bool makeFolders(const fs::path& folder, std::string& problem) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) return true;
        problem = folder.string() + " is not a folder";
        return false;
    }
    if (folder.has_parent_path() && folder.parent_path() != folder && !makeFolders(folder.parent_path(), problem))
        return false;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        problem = "cannot create " + folder.string() + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

InstanceLock::InstanceLock(fs::path folder) : folder_(std::move(folder)) {
    if (!makeFolders(folder_, problem_)) return;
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
