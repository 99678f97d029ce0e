// The real app, headless, on a bundle folder where one wallpaper's file is not a picture.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <regex>

#include "app_process.h"

namespace orvane::testing {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

std::string quoted(const std::string& text) { return "text:\"" + text + "\""; }

// The installed bundle the tests run against.
fs::path installedBundle() {
    if (const char* dir = std::getenv("ORVANE_BUNDLE_DIR"); dir != nullptr && dir[0] != '\0') return dir;
    return fs::path(orvaneBinary()).parent_path() / "wallpapers";
}

// A bundle folder of its own: Wallpaper1.jpg is noise, Wallpaper2.jpg a copy of the real
// picture, every other name a link to the installed file.
class BrokenBundle {
public:
    BrokenBundle() : dir_(home_.root() / "bundle") {
        fs::create_directories(dir_);
        const fs::path installed = installedBundle();
        for (int id = 3; id <= 1217; ++id) {
            const std::string file = "Wallpaper" + std::to_string(id) + ".jpg";
            fs::create_symlink(installed / file, dir_ / file);
        }
        fs::copy_file(installed / "Wallpaper2.jpg", dir_ / "Wallpaper2.jpg");
        std::mt19937 engine(11);
        std::string noise(50'000, '\0');
        for (auto& b : noise) b = static_cast<char>(engine());
        std::ofstream(dir_ / "Wallpaper1.jpg", std::ios::binary) << noise;
    }

    const fs::path& path() const { return dir_; }

private:
    AppHome home_;  // only for its folder, removed at the end
    fs::path dir_;
};

// The page's download count, with the info card scrolled into view.
long pageDownloads(AppProcess& app) {
    app.scrollTo(quoted("Download"));
    const auto nodes = app.nodes();
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
        if (nodes[i].value("symbol", "") != "arrow.down.circle.fill" || nodes[i + 1].value("role", "") != "text") continue;
        const std::string value = nodes[i + 1].value("label", "");
        if (std::regex_match(value, std::regex("[0-9]+"))) return std::stol(value);
    }
    return -1;
}

// Runs the app's event loop until `query` is on screen, for at most 10 s.
bool waitFor(AppProcess& app, const std::string& query) {
    for (int i = 0; i < 200; ++i) {
        if (app.exists(query)) return true;
        app.wait(50);
    }
    return false;
}

TEST(BrokenBundleFile, DownloadOfAWallpaperWhoseFileIsNoPictureSavesNothingAndCountsNothing) {
    const BrokenBundle bundle;
    ASSERT_TRUE(fs::is_regular_file(bundle.path() / "Wallpaper2.jpg"));
    AppHome home;
    home.recordReview();  // the walk takes longer than 8 s on a loaded machine
    AppProcess app(home, AppProcess::Options{.environment = {{"ORVANE_BUNDLE_DIR", bundle.path().string()}}});

    // The Nature list starts with Wallpaper1 and draws it without a picture.
    ASSERT_TRUE(app.tap(quoted("Categories")));
    app.wait(50);
    ASSERT_TRUE(app.tap(quoted("Nature")));
    app.wait(400);
    ASSERT_TRUE(app.exists("image:Wallpaper1"));

    // From the card.
    ASSERT_TRUE(app.tap("symbol:arrow.down.circle.fill#0"));
    app.wait(300);
    EXPECT_FALSE(app.exists(quoted("Downloaded!")));
    EXPECT_TRUE(home.savedPictures().empty());

    // From the detail page.
    ASSERT_TRUE(app.tap("image:Wallpaper1"));
    app.wait(100);
    ASSERT_TRUE(app.exists(quoted("Wallpaper1")));
    const long before = pageDownloads(app);
    ASSERT_GE(before, 0);
    ASSERT_TRUE(app.tap(quoted("Download")));
    app.wait(300);
    EXPECT_FALSE(app.exists(quoted("Downloaded!")));
    EXPECT_TRUE(home.savedPictures().empty());
    EXPECT_EQ(pageDownloads(app), before) << "the count stays";
    EXPECT_EQ(home.preferences().value("adSaveCount", 0), 0) << "no save was counted";

    // Sharing it offers nothing to do with it.
    ASSERT_TRUE(app.tap(quoted("Share")));
    app.wait(300);
    EXPECT_TRUE(app.exists(quoted("No actions available")));
    ASSERT_TRUE(app.tap("id:shareSheet.close"));
    app.wait(300);

    // The next page is a real picture in the same folder: it saves.
    ASSERT_TRUE(app.swipe("left"));
    app.wait(300);
    ASSERT_TRUE(app.exists("image:Wallpaper2"));
    EXPECT_TRUE(app.exists(quoted("page 2 of 152")));
    ASSERT_TRUE(app.scrollTo(quoted("Download")));
    ASSERT_TRUE(app.tap(quoted("Download")));
    EXPECT_TRUE(waitFor(app, quoted("Downloaded!")));
    ASSERT_EQ(home.savedPictures().size(), 1u) << "only the real picture, and nothing late from the broken one";
    EXPECT_EQ(home.savedPictures()[0].filename(), "Wallpaper2.jpg");
    EXPECT_EQ(app.quit(), 0) << app.standardError();
}

}  // namespace
}  // namespace orvane::testing
