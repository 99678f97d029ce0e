/*
 * Tests the sweep that deletes leftover temporary files in the app's folders. temporaryWriter
 * reads the writer's pid from names shaped .orvane-<pid>-<n>.part and gives 0 for any other name.
 * isTemporaryOf matches mkstemp-style names: a dot, the target name, a dot and six letters or
 * digits. removeStaleTemporaries takes a folder and an optional locked file name, removes only
 * regular files whose writer is gone and that no one holds a flock on, and returns a count and a
 * list of problems. appTemporaryFolders lists the folders to sweep, resolved from the XDG
 * environment and the user-dirs file.
 */
#include "platform/stale_files.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "platform/file_writes.h"
#include "support/dead_pid.h"
#include "support/file_text.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace orvane::platform {
namespace {

namespace fs = std::filesystem;

using testing::deadPid;

// Builds a name the sweep recognises, for example part(123, 0) gives .orvane-123-0.part.
std::string part(long pid, int n) { return ".orvane-" + std::to_string(pid) + "-" + std::to_string(n) + ".part"; }

// The sweep tests never create their folder themselves, so these writes are what bring the folders
// into being.
void touch(const fs::path& path, const std::string& text = "half a picture") { testing::writeText(path, text); }

// A set makes comparisons independent of directory iteration order, and only direct entries are
// listed.
std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

TEST(StaleFilesTest, RecognisesOnlyOurTemporaryNames) {
    struct Case {
        std::string_view name;
        long writer;
    };
    // A writer of 0 means the name is not one of ours. An empty or zero pid, a signed or non-digit
    // pid, a missing counter, a wrong suffix, a missing leading dot and a pid beyond the accepted
    // range all give 0.
    const Case parts[] = {
        {".orvane-123-0.part", 123},
        {".orvane-4194304-17.part", 4194304},
        {".orvane--0.part", 0},
        {".orvane-0-1.part", 0},
        {".orvane-12a-0.part", 0},
        {".orvane-+12-0.part", 0},
        {".orvane-123-.part", 0},
        {".orvane-123.part", 0},
        {".orvane-123-0.partial", 0},
        {".orvane-123-0.part.jpg", 0},
        {"orvane-123-0.part", 0},
        {".orvane-99999999999-1.part", 0},
        {"Wallpaper12.jpg", 0},
    };
    for (const auto& c : parts) EXPECT_EQ(temporaryWriter(c.name), c.writer) << c.name;

    struct Mkstemp {
        std::string_view name;
        bool matches;
    };
    // The target name must have a dot before it, then a dot and exactly six alphanumerics after
    // it; five, seven or a hyphen fail.
    const Mkstemp temps[] = {
        {".preferences.json.Ab12Cd", true},  {".preferences.json.ZZZZZZ", true},
        {".preferences.json.Ab12C", false},  {".preferences.json.Ab12Cd7", false},
        {".preferences.json.Ab-2Cd", false}, {"preferences.json.Ab12Cd", false},
        {".other.json.Ab12Cd", false},       {".preferences.json", false},
        {"preferences.json", false},
    };
    for (const auto& c : temps) EXPECT_EQ(isTemporaryOf(c.name, "preferences.json"), c.matches) << c.name;
    // An empty target name never matches, even though the name has the dot, dot and six-character
    // shape.
    EXPECT_FALSE(isTemporaryOf("..Ab12Cd", ""));
}

class StaleFilesSweepTest : public ::testing::Test {
protected:
    testing::TempDir dir;
    fs::path folder = dir.path() / "orvane";
    // deadPid supplies a pid with no running process, so temporaries named with it count as
    // abandoned.
    const pid_t dead = deadPid();
};

TEST_F(StaleFilesSweepTest, RemovesOnlyRegularTemporariesWhoseWriterIsGone) {
    const fs::path outside = dir.path() / "outside.jpg";
    touch(outside, "someone else's file");
    // Only these two are well-formed plain files whose writer is dead.
    const std::set<std::string> removable = {part(dead, 0), part(dead, 41)};
    // Each entry fails one condition: its pid is ours or belongs to a live process, its name has
    // the wrong shape, it is not a temporary name, it is an mkstemp name with no locked file
    // given, or it is not a regular file.
    const std::set<std::string> kept = {
        part(::getpid(), 0),   // ours: being written right now
        part(::getppid(), 3),  // a live process
        part(dead, 7) + ".jpg",
        ".orvane-" + std::to_string(dead) + ".part",
        "Wallpaper12.jpg",
        "Wallpaper12 (2).jpg",
        "preferences.json",
        ".preferences.json.Ab12Cd",  // no lock held on the folder: its owner is unknown
        "notifications.json",
        "permissions.json.lock",
        part(dead, 8),  // a symbolic link
        part(dead, 9),  // a folder
    };
    for (const auto& name : removable) touch(folder / name);
    for (const auto& name : kept) {
        if (name == part(dead, 8)) {
            // The link points at a file outside the folder, and both the link and its target must
            // survive.
            fs::create_symlink(outside, folder / name);
        } else if (name == part(dead, 9)) {
            touch(folder / name / part(dead, 1));  // not entered either
        } else {
            touch(folder / name);
        }
    }

    // An empty locked file name turns off mkstemp matching.
    const auto result = removeStaleTemporaries({folder, {}});
    EXPECT_EQ(result.removed, removable.size());
    EXPECT_TRUE(result.problems.empty());
    EXPECT_EQ(namesIn(folder), kept);
    // The sweep does not recurse, so a dead writer's temporary inside the subfolder remains.
    EXPECT_TRUE(fs::exists(folder / part(dead, 9) / part(dead, 1)));
    EXPECT_TRUE(fs::exists(outside));
}

TEST_F(StaleFilesSweepTest, APreferencesTemporaryGoesOnlyUnderTheInstanceLock) {
    touch(folder / ".preferences.json.Ab12Cd");
    touch(folder / ".preferences.json.keep");
    touch(folder / ".notifications.json.Ab12Cd");
    touch(folder / "preferences.json", "{}");

    // Without the locked file named, the preferences temporary is left alone.
    EXPECT_EQ(removeStaleTemporaries({folder, {}}).removed, 0u);
    // With it named, only the six-character preferences temporary goes: .keep has four characters,
    // and the notifications temporary belongs to another file.
    EXPECT_EQ(removeStaleTemporaries({folder, "preferences.json"}).removed, 1u);
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{".preferences.json.keep", ".notifications.json.Ab12Cd",
                                                      "preferences.json"}));
}

// A writer holds a lock on its temporary while writing: where its pid means nothing here (another
// machine or pid namespace sharing the folder) the file is still left alone.
TEST_F(StaleFilesSweepTest, ATemporaryLockedByItsWriterIsKept) {
    touch(folder / part(dead, 0));
    // The file is opened on the test's own descriptor, so the lock is held by someone other than
    // the sweep.
    const int writer = ::open((folder / part(dead, 0)).c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    // The name's writer is dead, yet the exclusive flock keeps the file.
    EXPECT_EQ(removeStaleTemporaries({folder, {}}).removed, 0u);
    EXPECT_TRUE(fs::exists(folder / part(dead, 0)));
    ::close(writer);
    // With the descriptor closed the flock is gone, and the same file is now removed.
    EXPECT_EQ(removeStaleTemporaries({folder, {}}).removed, 1u);
    EXPECT_FALSE(fs::exists(folder / part(dead, 0)));
}

TEST_F(StaleFilesSweepTest, AMissingFolderIsNoProblemAndWritesStillWork) {
    // A folder that does not exist gives no removals and no problems, with or without a locked
    // file.
    EXPECT_EQ(removeStaleTemporaries({folder, "preferences.json"}).removed, 0u);
    EXPECT_TRUE(removeStaleTemporaries({folder, {}}).problems.empty());

    // Writes beside leftovers still work, and lock their own temporary only while writing.
    touch(folder / part(::getpid(), 0));
    touch(folder / part(dead, 0));
    // The write must succeed even though a temporary under this process's pid with counter 0
    // already exists.
    ASSERT_TRUE(writeNewFile(folder, "Wallpaper1", ".jpg", "picture"));
    EXPECT_EQ(removeStaleTemporaries({folder, {}}).removed, 1u);
    // The own-pid leftover survives because this process is alive, and the write left no temporary
    // of its own behind.
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{part(::getpid(), 0), "Wallpaper1.jpg"}));
}

TEST(StaleFilesFoldersTest, TheAppsOwnFoldersAndNotDownloads) {
    testing::TempDir dir;
    const fs::path home = dir.path();
    // Every variable points into the temporary home, so each resolved folder lies inside it.
    testing::ScopedEnv homeEnv("HOME", home.c_str());
    testing::ScopedEnv config("XDG_CONFIG_HOME", (home / "config").c_str());
    testing::ScopedEnv data("XDG_DATA_HOME", (home / "data").c_str());
    testing::ScopedEnv cache("XDG_CACHE_HOME", (home / "cache").c_str());
    // The pictures entry moves the photos folder, and the download entry must not bring the
    // downloads folder into the list.
    touch(home / "config" / "user-dirs.dirs",
          "XDG_PICTURES_DIR=\"$HOME/Photos\"\nXDG_DOWNLOAD_DIR=\"$HOME/Incoming\"\n");

    // Only the true variant marks preferences.json, and only in the config folder.
    const auto locked = appTemporaryFolders(true);
    std::vector<fs::path> paths;
    for (const auto& f : locked) paths.push_back(f.path);
    // The order is config, data, pictures, then the cache's shared folder, and Incoming never
    // appears.
    EXPECT_EQ(paths, (std::vector<fs::path>{home / "config" / "orvane", home / "data" / "orvane",
                                            home / "Photos" / "Orvane", home / "cache" / "orvane" / "shared"}));
    EXPECT_EQ(locked[0].lockedFile, "preferences.json");
    for (std::size_t i = 1; i < locked.size(); ++i) EXPECT_EQ(locked[i].lockedFile, "");
    for (const auto& f : appTemporaryFolders(false)) EXPECT_EQ(f.lockedFile, "") << f.path;
}

}  // namespace
}  // namespace orvane::platform
