// The real app, headless: the "Colorful" list with its ad slots, and the theme across the tabs.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "app/screens2_list_scan.h"
#include "app_process.h"
#include "catalog/wallpaper_view_model.h"
#include "platform/preferences.h"

namespace orvane::testing {
namespace {

using json = nlohmann::json;

std::string quoted(const std::string& text) { return "text:\"" + text + "\""; }

// How many nodes the protocol's text query matches: texts, leaves and tabs with that label.
int textMatches(const json& node, const std::string& label) {
    const std::string role = node.value("role", "");
    const bool leaf = !node.contains("children") || node["children"].empty();
    int n = node.value("label", "") == label && (role == "text" || role == "tab" || leaf) ? 1 : 0;
    if (node.contains("children"))
        for (const auto& child : node["children"]) n += textMatches(child, label);
    return n;
}

// Taps the last match of a text: the tab bar comes after the screen in tree order.
bool tapTab(AppProcess& app, const std::string& title) {
    const int matches = textMatches(app.tree(), title);
    if (matches == 0) return false;
    const bool tapped = app.tap(quoted(title) + "#" + std::to_string(matches - 1));
    app.wait(50);
    return tapped;
}

// The image names of a category's list as the catalogue orders it.
std::vector<std::string> categoryNames(catalog::WallpaperCategory category) {
    platform::MemoryPreferences preferences;
    const catalog::WallpaperViewModel viewModel(preferences);
    std::vector<std::string> names;
    for (const auto& w : viewModel.wallpapersFor(category)) names.push_back(w.name);
    return names;
}

class ColorfulList : public ::testing::TestWithParam<std::string> {};

TEST_P(ColorfulList, Holds153CardsAndFifteenAdSlotsInPlace) {
    const bool tablet = GetParam() == "tablet";
    AppHome home;
    home.recordReview();  // the walk takes longer than 8 s on a loaded machine
    AppProcess app(home, {.device = GetParam(), .environment = {}});
    ASSERT_TRUE(tapTab(app, "Categories"));
    ASSERT_TRUE(app.scrollTo(quoted("Colorful")));
    ASSERT_TRUE(app.tap(quoted("Colorful")));
    app.wait(400);

    const auto names = categoryNames(catalog::WallpaperCategory::colorful);
    ASSERT_EQ(names.size(), 153u);
    const WallpaperListScan scan = scanWallpaperList(
        names,
        [&app](const std::string& query) {
            if (app.scrollTo(query)) return true;
            app.swipe("up");  // past the estimated end of the lazy list; answers once it settled
            return app.scrollTo(query);
        },
        [&app] { return app.tree(); });

    EXPECT_EQ(scan.cards.size(), 153u);
    EXPECT_EQ(scan.adBefore.size(), 15u);
    EXPECT_TRUE(scan.adsBetweenCards);
    EXPECT_EQ(scan.rows().size(), tablet ? 51u : 77u);
    if (tablet) {
        EXPECT_EQ(scan.rowOf.at(names[10]), (std::vector<std::string>{names[9], names[10], names[11]}));
        EXPECT_EQ(scan.adBefore.at(names[12]), names[11]) << "the ad of entry 10 below the row of 9, 10, 11";
        EXPECT_EQ(scan.rowOf.at(names[30]), (std::vector<std::string>{names[30], names[31], names[32]}));
        EXPECT_EQ(scan.adBefore.at(names[30]), names[29]) << "the ad of entry 30 above its row";
    } else {
        EXPECT_EQ(scan.adBefore.at(names[10]), names[9]);
        EXPECT_EQ(scan.rowOf.at(names.back()), std::vector<std::string>{names.back()}) << "a card and a spacer";
    }
    EXPECT_EQ(app.quit(), 0);
}

INSTANTIATE_TEST_SUITE_P(Devices, ColorfulList, ::testing::Values("phone", "tablet"));

TEST(Theme, ChoosingDarkSwitchesAllFourTabsAndIsStored) {
    AppHome home;
    home.recordReview();  // no rating card over a tab, however long the screenshots take
    AppProcess app(home);
    const std::string shot = (home.root() / "tab.png").string();
    // Lightness of the screen's background beside the top edge, under the status bar.
    auto background = [&app, &shot] {
        if (!app.ok("screenshot " + shot)) return -1;
        return QImage(QString::fromStdString(shot)).pixelColor(8, 120).lightness();
    };
    for (const char* tab : {"Home", "Categories", "Favorites", "Settings"}) {
        ASSERT_TRUE(tapTab(app, tab));
        EXPECT_GT(background(), 200) << tab << " starts light";
    }
    ASSERT_TRUE(app.tap(quoted("Theme")));
    ASSERT_TRUE(app.tap(quoted("Dark")));
    app.wait(50);
    EXPECT_EQ(home.preferences().value("appTheme", ""), "Dark");
    for (const char* tab : {"Settings", "Home", "Categories", "Favorites"}) {
        ASSERT_TRUE(tapTab(app, tab));
        EXPECT_LT(background(), 60) << tab;
    }
    EXPECT_EQ(app.quit(), 0);
}

}  // namespace
}  // namespace orvane::testing
