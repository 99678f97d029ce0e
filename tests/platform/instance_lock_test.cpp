/*
 * Tests InstanceLock, which creates its folder and a lock file and reports held, heldElsewhere or
 * unavailable, with a problem text. Holding is tied to the object's lifetime and to its process. A
 * second lock on one folder conflicts even within one process, and a killed holder leaves nothing
 * behind. Any obstacle to making or locking the file gives unavailable rather than a refusal. One
 * test takes the lock from a forked child with flock, so the class's lock must conflict with an
 * flock held elsewhere.
 */
#include "platform/instance_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "support/temp_dir.h"

namespace orvane::platform {
namespace {

namespace fs = std::filesystem;
using State = InstanceLock::State;

// Every entry under `root` with its kind, mode, size and modification time.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> entries;
    // Records each entry's mode, size and modification time to the nanosecond. lstat describes a
    // symbolic link itself, not its target. Equal snapshots mean nothing was created, truncated or
    // touched.
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        entries[entry.path().string()] = std::to_string(info.st_mode) + " " + std::to_string(info.st_size) + " " +
                                         std::to_string(info.st_mtim.tv_sec) + "." +
                                         std::to_string(info.st_mtim.tv_nsec);
    }
    return entries;
}

TEST(InstanceLockTest, ASecondLockOnTheSameFolderConflictsEvenInOneProcess) {
    testing::TempDir dir;
    const fs::path folder = dir.path() / "config" / "orvane";
    {
        InstanceLock first(folder);
        ASSERT_EQ(first.state(), State::held) << first.problem();
        // Only the permission bits are compared: 0700 for the folder and 0600 for the lock file.
        EXPECT_EQ(fs::status(folder).permissions() & fs::perms::all, fs::perms::owner_all);
        EXPECT_EQ(fs::status(folder / InstanceLock::kFileName).permissions() & fs::perms::all,
                  fs::perms::owner_read | fs::perms::owner_write);

        const auto before = snapshot(dir.path());
        InstanceLock second(folder);
        EXPECT_EQ(second.state(), State::heldElsewhere);
        // A failed attempt must leave every file as it was, not even updating the lock file's
        // time.
        EXPECT_EQ(snapshot(dir.path()), before);

        InstanceLock elsewhere(dir.path() / "other");
        EXPECT_EQ(elsewhere.state(), State::held) << "another folder is another copy's";
    }
    InstanceLock again(folder);
    EXPECT_EQ(again.state(), State::held) << "released with its holder";
}

// A copy that dies without cleaning up (kill -9) leaves no lock behind.
TEST(InstanceLockTest, ALockDiesWithItsProcess) {
    testing::TempDir dir;
    { InstanceLock create(dir.path()); }
    const std::string file = (dir.path() / InstanceLock::kFileName).string();
    int ready[2];
    // The pipe tells the parent that the child holds the lock. The parent closes its write end, so
    // if the child dies before writing, read returns 0 and the assertion fails instead of hanging.
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only system calls between fork and exit.
        const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        const char ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'y' : 'n';
        if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
        // The child holds the lock by staying alive until the parent kills it.
        for (;;) ::pause();
    }
    ::close(ready[1]);
    char answer = 0;
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    ASSERT_EQ(answer, 'y');

    EXPECT_EQ(InstanceLock(dir.path()).state(), State::heldElsewhere);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(InstanceLock(dir.path()).state(), State::held);
}

// Whatever is in the way, the app still runs (unlocked) and says why.
TEST(InstanceLockTest, ALockFileThatCannotBeMadeOrLockedIsUnavailableNotRefused) {
    struct Case {
        const char* what;
        void (*prepare)(const fs::path& folder);
    };
    // Each case puts something other than a plain folder and a plain file in the way: a file as
    // the folder or as its parent, or a directory, symbolic link or FIFO as the lock file.
    const Case cases[] = {
        {"the folder is a file",
         [](const fs::path& folder) {
             fs::create_directories(folder.parent_path());
             std::ofstream(folder) << "not a folder";
         }},
        {"a parent of the folder is a file",
         [](const fs::path& folder) {
             fs::create_directories(folder.parent_path().parent_path());
             std::ofstream(folder.parent_path()) << "not a folder";
         }},
        {"the lock file is a folder",
         [](const fs::path& folder) { fs::create_directories(folder / InstanceLock::kFileName); }},
        {"the lock file is a symbolic link",
         [](const fs::path& folder) {
             fs::create_directories(folder);
             std::ofstream(folder / "target") << "";
             fs::create_symlink(folder / "target", folder / InstanceLock::kFileName);
         }},
        {"the lock file is a FIFO",
         [](const fs::path& folder) {
             fs::create_directories(folder);
             ::mkfifo((folder / InstanceLock::kFileName).c_str(), 0600);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::TempDir dir;
        const fs::path folder = dir.path() / "config" / "orvane";
        c.prepare(folder);
        const InstanceLock lock(folder);
        EXPECT_EQ(lock.state(), State::unavailable);
        EXPECT_FALSE(lock.problem().empty());
    }
}

TEST(InstanceLockTest, AReadOnlyLockFileStillLocks) {
    testing::TempDir dir;
    { InstanceLock create(dir.path()); }
    // Only read permission is left, so the owner (unless root) can no longer open the file for
    // writing; the lock must still be held and still conflict.
    fs::permissions(dir.path() / InstanceLock::kFileName, fs::perms::owner_read, fs::perm_options::replace);
    const InstanceLock first(dir.path());
    EXPECT_EQ(first.state(), State::held) << first.problem();
    EXPECT_EQ(InstanceLock(dir.path()).state(), State::heldElsewhere);
}

}  // namespace
}  // namespace orvane::platform
