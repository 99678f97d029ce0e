// The real app, headless, driven through its automation protocol in a fresh home folder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>

#include "app_process.h"

namespace orvane::testing {
namespace {

using json = nlohmann::json;

// The images of the cards in the carousel under `title`, in row order (those on screen).
std::vector<std::string> carouselImages(AppProcess& app, const std::string& title) {
    std::vector<std::string> images;
    bool inSection = false;
    for (const auto& node : app.nodes()) {
        const std::string label = node.value("label", "");
        const std::string role = node.value("role", "");
        if (role == "text" && (label == "Latest" || label == "Top Rated" || label == "Top Downloaded" ||
                               label == "Top Shared")) {
            inSection = label == title;
            continue;
        }
        if (inSection && role == "image") images.push_back(node.value("image", ""));
    }
    return images;
}

// The values of the page's statistics: rating, downloads and shares.
struct Stats {
    double rating = -1;
    long downloads = -1;
    long shares = -1;
};

// Scrolls the page's info card into view first.
Stats pageStats(AppProcess& app) {
    Stats stats;
    app.scrollTo("symbol:star.fill");
    const auto nodes = app.nodes();
    for (std::size_t i = 0; i + 1 < nodes.size(); ++i) {
        const std::string symbol = nodes[i].value("symbol", "");
        const json& next = nodes[i + 1];
        if (nodes[i].value("role", "") != "symbol" || next.value("role", "") != "text") continue;
        const std::string value = next.value("label", "");
        if (!std::regex_match(value, std::regex("[0-9]+(\\.[0-9])?"))) continue;
        if (symbol == "star.fill") stats.rating = std::stod(value);
        if (symbol == "arrow.down.circle.fill") stats.downloads = std::stol(value);
        if (symbol == "square.and.arrow.up.fill") stats.shares = std::stol(value);
    }
    return stats;
}

std::optional<json> first(AppProcess& app, const std::string& query) {
    auto all = app.findAll(query);
    if (all.empty()) return std::nullopt;
    return all.front();
}

// The colour at the centre of a node's frame on a 2x screenshot.
QColor colourAt(AppProcess& app, const json& node, const std::string& path) {
    if (!app.ok("screenshot " + path)) return {};
    QImage shot(QString::fromStdString(path));
    const auto& f = node["frame"];
    const double x = (f["x"].get<double>() + f["width"].get<double>() / 2) * 2;
    const double y = (f["y"].get<double>() + f["height"].get<double>() / 2) * 2;
    return shot.pixelColor(static_cast<int>(x), static_cast<int>(y));
}

std::string quoted(const std::string& text) { return "text:\"" + text + "\""; }

// Runs the app's event loop until `query` matches, for work finished on another thread (a
// save is written on the photo library's): at most `limitMs` of the app's time.
bool waitFor(AppProcess& app, const std::string& query, int limitMs = 20000) {
    for (int waited = 0; waited < limitMs; waited += 50) {
        if (app.exists(query)) return true;
        app.wait(50);
    }
    return app.exists(query);
}

TEST(MainRoad, LaunchesOnAFreshConfigOnHome) {
    AppHome home;
    AppProcess app(home);
    ASSERT_TRUE(app.running());
    app.wait(100);
    EXPECT_TRUE(app.exists(quoted("Orvane")));
    EXPECT_TRUE(app.exists(quoted("Discover stunning wallpapers")));
    EXPECT_TRUE(app.exists(quoted("Latest")));
    for (const char* tab : {"Home", "Categories", "Favorites", "Settings"}) EXPECT_TRUE(app.exists(quoted(tab))) << tab;
    EXPECT_FALSE(carouselImages(app, "Latest").empty());
    EXPECT_EQ(app.quit(), 0) << app.standardError();
}

TEST(MainRoad, TheThirdTopRatedCardOpensThePagerOnItsPageAndPagesThroughTheList) {
    AppHome home;
    home.recordReview();  // the paging takes longer than 8 s on a loaded machine
    AppProcess app(home);
    ASSERT_TRUE(app.scrollTo(quoted("Top Rated")));
    const auto row = carouselImages(app, "Top Rated");
    ASSERT_GE(row.size(), 3u);
    ASSERT_TRUE(app.scrollTo("image:" + row[2]));
    ASSERT_TRUE(app.tap("image:" + row[2]));
    app.wait(50);
    EXPECT_TRUE(app.exists("image:" + row[2]));
    EXPECT_TRUE(app.exists(quoted("page 3 of 20")));

    // The list is ordered by rating: paging on never shows a higher one.
    double previous = pageStats(app).rating;
    ASSERT_GE(previous, 3.5);
    for (int page = 4; page <= 6; ++page) {
        ASSERT_TRUE(app.swipe("left"));
        EXPECT_TRUE(app.exists(quoted("page " + std::to_string(page) + " of 20")));
        const double rating = pageStats(app).rating;
        EXPECT_LE(rating, previous);
        previous = rating;
    }
    ASSERT_TRUE(app.swipe("right"));
    EXPECT_TRUE(app.exists(quoted("page 5 of 20")));
    EXPECT_EQ(home.preferences().value("adViewCount", -1), 1);
    EXPECT_EQ(home.preferences().value("adCarouselScrollCount", -1), 3) << "the first change is only noted";
}

TEST(MainRoad, AFavouriteFromACardShowsTheRedHeartAndIsKeptWithTheThemeAcrossALaunch) {
    AppHome home;
    home.recordReview();  // no rating card over the screen of either launch
    std::string favourite;
    {
        AppProcess app(home);
        const auto row = carouselImages(app, "Latest");
        ASSERT_FALSE(row.empty());
        favourite = row[0];
        ASSERT_TRUE(app.tap("symbol:heart#0"));
        app.wait(50);
        auto heart = first(app, "symbol:heart.fill");
        ASSERT_TRUE(heart);
        const QColor colour = colourAt(app, *heart, (home.root() / "heart.png").string());
        EXPECT_GT(colour.red(), 200);
        EXPECT_LT(colour.green(), 110);
        EXPECT_LT(colour.blue(), 110);

        ASSERT_TRUE(app.tap(quoted("Settings")));
        ASSERT_TRUE(app.tap(quoted("Theme")));
        ASSERT_TRUE(app.tap(quoted("Dark")));
        app.wait(50);
        EXPECT_EQ(home.preferences().value("appTheme", ""), "Dark");
        EXPECT_EQ(app.quit(), 0);
    }
    const std::int64_t id = std::stoll(favourite.substr(std::string("Wallpaper").size()));
    EXPECT_EQ(home.preferences().value("favorites", json::array()), json::array({id}));

    AppProcess app(home);
    app.wait(50);
    // Drawn dark from the first frame: the top of Home is near black.
    json top = {{"frame", {{"x", 195}, {"y", 10}, {"width", 0}, {"height", 0}}}};
    EXPECT_LT(colourAt(app, top, (home.root() / "dark.png").string()).lightness(), 60);
    ASSERT_TRUE(app.tap(quoted("Favorites")));
    app.wait(50);
    EXPECT_TRUE(app.exists("image:" + favourite));
}

TEST(MainRoad, ASaveWritesANewPictureShowsTheAlertAndCountsAndTheSecondShowsAnInterstitial) {
    AppHome home;
    home.recordReview();  // no rating card over the alert of a slow save
    AppProcess app(home);
    const auto row = carouselImages(app, "Latest");
    ASSERT_FALSE(row.empty());
    ASSERT_TRUE(app.tap("image:" + row[0]));
    ASSERT_TRUE(app.scrollTo(quoted("Download")));
    const Stats before = pageStats(app);
    ASSERT_GE(before.downloads, 0);

    ASSERT_TRUE(app.tap(quoted("Download")));
    ASSERT_TRUE(waitFor(app, quoted("Downloaded!")));
    EXPECT_TRUE(app.exists(quoted("Wallpaper saved to your photos")));
    ASSERT_EQ(home.savedPictures().size(), 1u);
    EXPECT_EQ(home.savedPictures()[0].filename(), row[0] + ".jpg");
    EXPECT_EQ(home.preferences().value("adSaveCount", -1), 1);
    ASSERT_TRUE(app.tap(quoted("OK")));
    app.wait(50);
    EXPECT_EQ(pageStats(app).downloads, before.downloads + 1);
    EXPECT_FALSE(app.exists("id:interstitial"));

    ASSERT_TRUE(app.tap(quoted("Download")));
    ASSERT_TRUE(waitFor(app, "id:interstitial"));
    EXPECT_EQ(home.savedPictures().size(), 2u) << "a second file, never over the first";
    ASSERT_TRUE(app.tap("id:interstitial.close"));
    app.wait(50);
    EXPECT_FALSE(app.exists("id:interstitial"));
    EXPECT_TRUE(app.exists(quoted("Downloaded!")));
}

TEST(MainRoad, ASaveWithPermissionRefusedDoesNothing) {
    AppHome home;
    AppProcess app(home, AppProcess::Options{.environment = {{"ORVANE_PHOTOS", "deny"}}});
    ASSERT_TRUE(app.tap("symbol:arrow.down.circle.fill#0"));
    app.wait(300);
    EXPECT_FALSE(app.exists(quoted("Downloaded!")));
    EXPECT_TRUE(home.savedPictures().empty());
    EXPECT_FALSE(home.preferences().contains("adSaveCount") && home.preferences()["adSaveCount"] != 0);
}

TEST(MainRoad, TheReviewPromptComesAfter8SecondsOnTheFirstLaunchAndNeverOnceRecorded) {
    AppHome home;
    {
        using namespace std::chrono;
        const auto launched = steady_clock::now();
        const auto sinceLaunch = [launched] { return duration_cast<milliseconds>(steady_clock::now() - launched); };
        AppProcess app(home);
        const int first = static_cast<int>(std::max<milliseconds::rep>(0, 7000 - sinceLaunch().count()));
        app.wait(first);
        const bool early = app.exists("id:reviewPrompt");
        // The prompt's 8 s run from a moment after the launch: only an answer that came back
        // within 8 s of the launch can tell that the prompt was not there too soon.
        if (sinceLaunch() < 8s) {
            EXPECT_FALSE(early);
        }
        // The app reads commands once its timer is armed: 8.5 s of its own time since then.
        EXPECT_TRUE(waitFor(app, "id:reviewPrompt", 8500 - first));
        EXPECT_TRUE(app.exists(quoted("Enjoying Orvane?")));
        ASSERT_TRUE(app.tap(quoted("Not Now")));
        EXPECT_FALSE(app.exists("id:reviewPrompt"));
        EXPECT_EQ(app.quit(), 0);
    }
    EXPECT_EQ(home.preferences().value("hasReviewedApp", false), true);
    AppProcess app(home);
    app.wait(9000);
    EXPECT_FALSE(app.exists("id:reviewPrompt"));
    // A return to the foreground does not ask again either.
    EXPECT_TRUE(app.ok("background"));
    EXPECT_TRUE(app.ok("foreground"));
    app.wait(100);
    EXPECT_FALSE(app.exists("id:reviewPrompt"));
}

TEST(MainRoad, AReturnToTheForegroundAfterEnoughOpensAsksForTheReviewAtOnce) {
    AppHome home;
    std::filesystem::create_directories(home.preferencesFile().parent_path());
    std::ofstream(home.preferencesFile()) << R"({"appOpenCount": 3})";
    AppProcess app(home);
    app.wait(100);
    EXPECT_FALSE(app.exists("id:reviewPrompt"));
    ASSERT_TRUE(app.ok("background"));
    ASSERT_TRUE(app.ok("foreground"));
    EXPECT_TRUE(app.exists("id:reviewPrompt"));
    EXPECT_EQ(home.preferences().value("hasReviewedApp", false), true);
}

}  // namespace
}  // namespace orvane::testing
