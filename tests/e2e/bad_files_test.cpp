// The real app with bad files in its own folders: it starts, runs and quits cleanly, and loses
// nothing but what could not be read.

#include <sys/stat.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "app_process.h"
#include "support/file_text.h"

namespace orvane::testing {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

// The one `<name>.corrupt-*` beside `file`, or an empty path.
fs::path asideCopy(const fs::path& file) {
    fs::path found;
    int count = 0;
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        if (entry.path().filename().string().starts_with(file.filename().string() + ".corrupt-")) {
            found = entry.path();
            ++count;
        }
    }
    return count == 1 ? found : fs::path();
}

// The wallpaper id of the first card of the "Latest" carousel.
std::int64_t firstLatestId(AppProcess& app) {
    bool inLatest = false;
    for (const auto& node : app.nodes()) {
        const std::string role = node.value("role", "");
        if (role == "text" && node.value("label", "") == "Latest") inLatest = true;
        if (inLatest && role == "image") {
            const std::string image = node.value("image", "");
            if (image.starts_with("Wallpaper")) return std::stoll(image.substr(std::string("Wallpaper").size()));
        }
    }
    return -1;
}

TEST(BadFiles, TheAppStartsRunsAndQuitsWithUnreadableFilesInItsFolders) {
    AppHome home;
    const fs::path data = home.dataDir() / "orvane";
    // Preferences nested 40,000 deep (80 KB), the permission answers a folder, the pending
    // notifications a FIFO.
    const std::string deep = "{\"favorites\": " + std::string(39999, '[') + std::string(39999, ']') + "}";
    writeText(home.preferencesFile(), deep);
    fs::create_directories(data / "permissions.json" / "inside");
    ASSERT_EQ(::mkfifo((data / "notifications.json").c_str(), 0600), 0);

    // No preset notification answer: the start looks for a remembered one, then asks.
    AppProcess app(home, AppProcess::Options{.environment = {{"ORVANE_NOTIFICATIONS", ""}}});
    ASSERT_TRUE(app.running());
    app.wait(200);
    ASSERT_TRUE(app.tap("text:\"Allow\"")) << app.standardError();
    app.wait(200);
    const std::int64_t favourite = firstLatestId(app);
    ASSERT_GT(favourite, 0);
    ASSERT_TRUE(app.tap("symbol:heart#0"));
    app.wait(100);
    EXPECT_EQ(app.quit(), 0) << app.standardError();

    // Each bad file is kept aside as it was; the new ones hold what this run stored.
    const fs::path prefsAside = asideCopy(home.preferencesFile());
    ASSERT_FALSE(prefsAside.empty());
    EXPECT_EQ(readText(prefsAside), deep);
    EXPECT_EQ(home.preferences().value("favorites", json::array()), json::array({favourite}));
    const fs::path answersAside = asideCopy(data / "permissions.json");
    ASSERT_FALSE(answersAside.empty());
    EXPECT_TRUE(fs::is_directory(answersAside / "inside"));
    EXPECT_EQ(json::parse(readText(data / "permissions.json"), nullptr, false).value("notifications", ""), "allowed");
    const fs::path pendingAside = asideCopy(data / "notifications.json");
    ASSERT_FALSE(pendingAside.empty());
    EXPECT_TRUE(fs::is_fifo(pendingAside));
    EXPECT_TRUE(fs::is_regular_file(data / "notifications.json"));
}

TEST(BadFiles, OneValueOfUnknownFormCostsOnlyItself) {
    AppHome home;
    writeText(home.preferencesFile(), R"({"favorites":[3],"appTheme":null,"hasReviewedApp":true})");
    AppProcess app(home);
    ASSERT_TRUE(app.running());
    app.wait(100);
    ASSERT_TRUE(app.tap("text:\"Favorites\""));
    app.wait(100);
    EXPECT_TRUE(app.exists("image:Wallpaper3")) << "the favourite is kept";
    ASSERT_TRUE(app.tap("text:\"Settings\""));
    app.wait(100);
    EXPECT_TRUE(app.exists("symbol:circle.lefthalf.filled")) << "the theme reads as System";
    // The review was recorded: no prompt at the 8 s mark.
    app.wait(9000);
    EXPECT_FALSE(app.exists("id:reviewPrompt"));

    ASSERT_TRUE(app.tap("text:\"Home\""));
    app.wait(100);
    const std::int64_t toggled = firstLatestId(app);
    ASSERT_GT(toggled, 0);
    ASSERT_TRUE(app.tap("symbol:heart#0"));
    app.wait(100);
    EXPECT_EQ(app.quit(), 0) << app.standardError();

    const json stored = home.preferences();
    ASSERT_TRUE(stored.contains("appTheme"));
    EXPECT_TRUE(stored["appTheme"].is_null()) << "the odd value is written back as it was";
    EXPECT_EQ(stored.value("hasReviewedApp", false), true);
    std::set<std::int64_t> expected{3};
    if (!expected.erase(toggled)) expected.insert(toggled);
    const auto favourites = stored.value("favorites", json::array());
    EXPECT_EQ(favourites.get<std::set<std::int64_t>>(), expected);
    EXPECT_TRUE(asideCopy(home.preferencesFile()).empty());
}

}  // namespace
}  // namespace orvane::testing
