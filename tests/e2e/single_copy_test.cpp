// One running copy per configuration folder, and the temporaries of interrupted writes cleared
// at start: the real binary on a real home folder.

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "app_process.h"
#include "support/dead_pid.h"
#include "support/file_text.h"

namespace orvane::testing {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using namespace std::chrono_literals;

// Every entry under `root`: its kind, mode, modification time and, for a file, its bytes.
std::map<std::string, std::string> snapshot(const fs::path& root) {
    std::map<std::string, std::string> entries;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        std::string state = std::to_string(info.st_mode) + " " + std::to_string(info.st_mtim.tv_sec) + "." +
                            std::to_string(info.st_mtim.tv_nsec);
        if (S_ISREG(info.st_mode)) {
            std::ifstream in(entry.path(), std::ios::binary);
            state += " " + std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        entries[entry.path().string()] = std::move(state);
    }
    return entries;
}

TEST(SingleCopy, ASecondStartOnTheSameHomeSaysSoInOneLineAndTouchesNothing) {
    AppHome home;
    home.recordReview();  // no timer of a running copy writes on its own
    AppProcess first(home);
    ASSERT_TRUE(first.tap("symbol:heart#0"));
    first.wait(50);
    const json favourites = home.preferences().value("favorites", json::array());
    ASSERT_EQ(favourites.size(), 1u);

    // Stopped while the second starts, so any change to the home is the second's doing.
    ASSERT_EQ(::kill(first.pid(), SIGSTOP), 0);
    const auto before = snapshot(home.root());
    AppProcess second(home);
    const int status = second.waitForExit(10s);
    const auto after = snapshot(home.root());
    ::kill(first.pid(), SIGCONT);

    EXPECT_EQ(status, 1);
    EXPECT_EQ(second.standardError(), "orvane: Orvane is already running (configuration folder " +
                                          (home.configDir() / "orvane").string() + "); close it first\n");
    EXPECT_EQ(after, before);

    // The first copy goes on, keeps what it stored, and once it has quit the app starts again.
    ASSERT_TRUE(first.tap("symbol:heart#1"));
    first.wait(50);
    EXPECT_EQ(first.quit(), 0);
    EXPECT_EQ(home.preferences().value("favorites", json::array()).size(), 2u);
    AppProcess third(home);
    EXPECT_TRUE(third.ok("tree"));
    EXPECT_EQ(third.quit(), 0) << third.standardError();
}

TEST(SingleCopy, CopiesWithTheirOwnFoldersRunSideBySideAndAKilledCopyLeavesNoLock) {
    AppHome one, two;
    AppProcess a(one);
    AppProcess b(two);
    EXPECT_TRUE(a.ok("tree"));
    EXPECT_TRUE(b.ok("tree"));

    ASSERT_EQ(::kill(a.pid(), SIGKILL), 0);
    EXPECT_EQ(a.waitForExit(10s), -1);
    AppProcess again(one);
    EXPECT_TRUE(again.ok("tree")) << again.standardError();
    EXPECT_EQ(again.quit(), 0);
    EXPECT_EQ(b.quit(), 0);
}

TEST(SingleCopy, WithoutALockFileTheAppStillRunsAndSaysSo) {
    AppHome home;
    fs::create_directories(home.configDir() / "orvane" / "orvane.lock");  // a folder in its place
    AppProcess app(home);
    EXPECT_TRUE(app.ok("tree"));
    EXPECT_EQ(app.quit(), 0);
    EXPECT_THAT(app.standardError(), ::testing::HasSubstr("orvane: running without the single-copy lock: "));
}

TEST(LeftoverTemporaries, StaleOnesInOurFoldersGoAtStartAndEverythingElseStays) {
    AppHome home;
    const fs::path cache = home.root() / "cache";
    const pid_t dead = deadPid();  // a writer that has certainly ended
    ASSERT_GT(dead, 0);
    const auto part = [](long pid, int n) { return ".orvane-" + std::to_string(pid) + "-" + std::to_string(n) + ".part"; };

    const fs::path config = home.configDir() / "orvane";
    const fs::path data = home.dataDir() / "orvane";
    const fs::path photos = home.picturesDir() / "Orvane";
    const fs::path viewer = cache / "orvane" / "shared";
    const std::vector<fs::path> stale = {
        config / ".preferences.json.Ab12Cd", data / part(dead, 0), data / part(dead, 1),
        photos / part(dead, 2),              viewer / part(dead, 3),
    };
    const std::vector<fs::path> kept = {
        config / ".preferences.json.old",
        data / part(::getpid(), 0),  // a live writer: this test
        data / "notes.txt",
        photos / "Wallpaper1.jpg",
        photos / (part(dead, 4) + ".jpg"),
        viewer / "Wallpaper1.jpg",
        home.root() / "Downloads" / part(dead, 5),  // the user's folder, not ours
        home.picturesDir() / part(dead, 6),
    };
    home.recordReview();
    for (const auto& path : stale) writeText(path, "\xff\xd8\xff half a picture");
    for (const auto& path : kept) writeText(path, "kept");
    fs::create_symlink(home.root() / "Downloads" / part(dead, 5), photos / part(dead, 7));

    AppProcess app(home, {.environment = {{"XDG_CACHE_HOME", cache.string()}}});
    EXPECT_TRUE(app.ok("tree"));
    EXPECT_EQ(app.quit(), 0);

    for (const auto& path : stale) EXPECT_FALSE(fs::exists(path)) << path;
    for (const auto& path : kept) EXPECT_TRUE(fs::exists(path)) << path;
    EXPECT_TRUE(fs::is_symlink(photos / part(dead, 7)));
    EXPECT_EQ(home.preferences(), json::parse("{\"hasReviewedApp\": true}"));
    EXPECT_THAT(app.standardError(),
                ::testing::HasSubstr("orvane: removed 5 temporary files left by interrupted writes\n"));
}

}  // namespace
}  // namespace orvane::testing
