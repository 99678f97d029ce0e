#pragma once
// One running copy per folder: an advisory lock (flock) on `<folder>/orvane.lock`, held for as
// long as the object lives. The kernel drops it when the process ends in any way, so a crash
// never leaves a stale lock. Locks taken through two objects conflict even in one process.

#include <filesystem>
#include <string>

namespace orvane::platform {

class InstanceLock {
public:
    enum class State {
        held,           // this object holds the lock
        heldElsewhere,  // another open lock file (another running copy) holds it
        unavailable,    // the lock file cannot be made or locked; see problem()
    };

    static constexpr const char* kFileName = "orvane.lock";

    // Tries once, without waiting. Creates `folder` (0700) and the lock file (0600) when
    // missing; a folder that is already locked is left exactly as it is.
    explicit InstanceLock(std::filesystem::path folder);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    State state() const { return state_; }
    bool held() const { return state_ == State::held; }
    const std::filesystem::path& folder() const { return folder_; }
    // Why the lock is unavailable, readable by a person; empty otherwise.
    const std::string& problem() const { return problem_; }

private:
    std::filesystem::path folder_;
    int fd_ = -1;
    State state_ = State::unavailable;
    std::string problem_;
};

}  // namespace orvane::platform
