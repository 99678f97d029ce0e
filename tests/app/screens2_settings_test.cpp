// The settings screen, its theme picker in the whole app, and the privacy policy sheet.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "app/main_tab_view.h"
#include "platform/console.h"
#include "screens/settings_view.h"
#include "screens2_harness.h"
#include "services/theme_manager.h"

namespace orvane::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The labels of the texts on screen, in tree order.
void collectTexts(const nlohmann::json& node, std::vector<std::string>& out) {
    // Visits a node before its children, so labels come out in tree order; a text with no label
    // adds an empty string.
    if (node.value("role", "") == "text") out.push_back(node.value("label", ""));
    if (node.contains("children"))
        for (const auto& child : node.at("children")) collectTexts(child, out);
}

class SettingsTest : public Screens2Harness {
protected:
    SettingsTest() {
        themeManager = std::make_shared<services::ThemeManager>(preferences);
        // The managers are copied into locals so the view builder captures the shared pointers,
        // not the fixture.
        auto theme = themeManager;
        auto review = reviewManager;
        show([theme, review] {
            return ui::component<screens::SettingsView>().environmentObject(theme).environmentObject(review);
        });
        // Tall enough for the whole list.
        host->setViewportSize({390, 1700});
        settle();
    }

    std::vector<std::string> texts() {
        std::vector<std::string> out;
        collectTexts(ui::qt::toJson(driver->tree()), out);
        return out;
    }

    std::optional<platform::Date> lastRequestDate() const {
        // An absent key and a value that is not a date both answer nullopt.
        auto v = preferences.objectForKey("lastReviewRequestDate");
        if (!v || !v->isDate()) return std::nullopt;
        return v->asDate();
    }

    std::shared_ptr<services::ThemeManager> themeManager;
};

TEST_F(SettingsTest, ListsTheFiveSectionsInOrder) {
    // "System" is the theme shown before any choice, and the screen's title "Settings" comes last
    // in tree order.
    EXPECT_THAT(texts(), ElementsAre("ACTIONS", "Rate App", "APP INFORMATION", "Orvane", "Version 1.0.0", "APPEARANCE",
                                     "Theme", "System", "FEATURES", "1217 HD Wallpapers", "High quality 8K wallpapers",
                                     "Top Rated Collection", "Curated by community ratings", "Favorites",
                                     "Save your favorite wallpapers", "8 Categories", "Organized by themes",
                                     "Easy Download", "Download with one tap", "Privacy Policy", "Settings"));
    // Checked one by one, with the symbol streamed into the failure message.
    for (const char* symbol : {"star.fill", "chevron.right", "app.fill", "circle.lefthalf.filled", "photo.fill",
                               "heart.fill", "square.grid.2x2.fill", "arrow.down.circle.fill", "lock.shield.fill"})
        EXPECT_TRUE(exists(std::string("symbol:") + symbol)) << symbol;
}

TEST_F(SettingsTest, RateAppRequestsInTheWindowSceneAndRecordsEveryTap) {
    ASSERT_TRUE(tap("text:\"Rate App\""));
    ASSERT_EQ(storeReview.requests().size(), 1u);
    // The request names the first window scene; the tap also sets hasReviewedApp and stamps the
    // clock's current time.
    EXPECT_EQ(storeReview.requests()[0], *scenes.firstWindowScene());
    EXPECT_TRUE(preferences.boolForKey("hasReviewedApp"));
    EXPECT_EQ(lastRequestDate(), clock.now());

    // Already recorded: a second tap requests again and overwrites the date.
    clock.advance(std::chrono::hours(30));
    ASSERT_TRUE(tap("text:\"Rate App\""));
    EXPECT_EQ(storeReview.requests().size(), 2u);
    EXPECT_EQ(lastRequestDate(), clock.now());
}

// Without a scene the tap is ignored: no request, no change to the flag, no date.
TEST_F(SettingsTest, RateAppWithoutAWindowSceneDoesNothing) {
    scenes.setFirstWindowScene(std::nullopt);
    // Compared with its value before the tap rather than with false.
    const bool reviewedBefore = preferences.boolForKey("hasReviewedApp");
    ASSERT_TRUE(tap("text:\"Rate App\""));
    EXPECT_TRUE(storeReview.requests().empty());
    EXPECT_EQ(preferences.boolForKey("hasReviewedApp"), reviewedBefore);
    EXPECT_FALSE(lastRequestDate().has_value());
}

TEST_F(SettingsTest, PrivacyRowOpensThePolicyDoneClosesItAndItOpensAgain) {
    // Taller than the fixture's viewport so the full policy text lies on screen.
    host->setViewportSize({390, 4000});  // the whole policy on screen
    settle();
    for (int round = 0; round < 2; ++round) {
        // Failures name the round they happened in.
        SCOPED_TRACE(round);
        ASSERT_TRUE(tap("text:\"Privacy Policy\""));
        ASSERT_TRUE(exists("text:\"Done\""));
        const auto shown = texts();
        // The inline title, the large title, then the nine sections and the last-updated line.
        const std::vector<std::string> titles{"Introduction",         "Information We Collect", "How We Use Your Information",
                                              "Data Storage",         "Photo Library Access",   "Third-Party Services",
                                              "Children's Privacy",   "Changes to This Policy", "Contact Us"};
        std::vector<std::string> seen;
        // Filtering keeps screen order, so ElementsAreArray checks that all nine titles appear and
        // in this order.
        for (const auto& t : shown)
            if (std::find(titles.begin(), titles.end(), t) != titles.end()) seen.push_back(t);
        EXPECT_THAT(seen, ElementsAreArray(titles));
        // The inline title and the large title each count once.
        EXPECT_GE(std::count(shown.begin(), shown.end(), "Privacy Policy"), 2);
        // Answers the index of t, or shown.size() when t is missing, which the next line rules
        // out.
        auto at = [&shown](const std::string& t) { return std::find(shown.begin(), shown.end(), t) - shown.begin(); };
        EXPECT_LT(at("Last updated: December 2025"), static_cast<std::ptrdiff_t>(shown.size()));
        EXPECT_GT(at("Last updated: December 2025"), at("Contact Us"));
        // Quotes inside the quoted query text are escaped with a backslash.
        EXPECT_TRUE(exists(
            "text:\"Orvane (\\\"we\\\", \\\"our\\\", or \\\"us\\\") is committed to protecting your privacy. This Privacy "
            "Policy explains how we collect, use, and safeguard your information when you use our mobile application.\""));
        // Matched as one whole label, line breaks and bullets included.
        const std::string collect =
            "We collect minimal information necessary to provide you with the best experience:\n\n"
            "\u2022 App Usage Data: We may collect anonymous usage statistics to improve our app\n"
            "\u2022 Favorites: Your favorite wallpapers are stored locally on your device\n"
            "\u2022 Settings: Your app preferences (theme, etc.) are stored locally";
        EXPECT_NE(std::find(shown.begin(), shown.end(), collect), shown.end());
        const std::string use =
            "The information we collect is used to:\n\n\u2022 Provide and maintain our service\n\u2022 Improve user "
            "experience\n\u2022 Analyze app performance\n\u2022 Personalize your experience";
        EXPECT_NE(std::find(shown.begin(), shown.end(), use), shown.end());

        ASSERT_TRUE(tap("text:\"Done\""));
        // Done and the first section both gone means the sheet closed.
        EXPECT_FALSE(exists("text:\"Done\""));
        EXPECT_FALSE(exists("text:\"Introduction\""));
    }
    // Escape (the platform's dismissal) closes it too, and it opens again.
    ASSERT_TRUE(tap("text:\"Privacy Policy\""));
    host->runtime().key(ui::Key::escape);
    settle();
    EXPECT_FALSE(exists("text:\"Done\""));
    // Reopening after Escape shows the sheet can still be brought back.
    ASSERT_TRUE(tap("text:\"Privacy Policy\""));
    EXPECT_TRUE(exists("text:\"Done\""));
}

// The whole app: the picker in Settings switches every tab.
class ThemeTest : public Screens2Harness {
protected:
    ThemeTest() {
        // The shared managers are copied so the view builder does not capture the fixture.
        auto ads = adManager;
        auto review = reviewManager;
        show([ads, review] {
            return ui::component<app::MainTabView>().environmentObject(ads).environmentObject(review);
        });
        // A light system scheme gives the System choice a known look to check against.
        host->setSystemColorScheme(ui::ColorScheme::light);
        settle();
    }

    void selectTab(const std::string& title) {
        // The tab bar comes last in tree order.
        const auto all = driver->findAll("text:\"" + title + "\"");
        ASSERT_FALSE(all.empty());
        // Tapping the centre of the last match picks the tab bar item over any other text with the
        // same title.
        driver->tapAt(all.back().frame.center());
        settle();
    }

    // Brightness (0...255) of the screen's background next to the top edge, below the status bar.
    int backgroundBrightness() {
        const QImage image = driver->screenshot(1);
        // qGray weighs red, green and blue into one brightness value.
        return qGray(image.pixel(4, 60));
    }
};

TEST_F(ThemeTest, ChoosingDarkStoresItAndSwitchesEveryTab) {
    selectTab("Settings");
    EXPECT_TRUE(exists("text:\"System\"")) << "the theme loaded at start";
    ASSERT_TRUE(tap("text:\"Theme\""));
    ASSERT_TRUE(tap("text:\"Dark\""));
    // Choosing Dark writes "Dark" under appTheme and forces the dark scheme.
    EXPECT_EQ(preferences.stringForKey("appTheme"), "Dark");
    EXPECT_EQ(host->runtime().effectiveColorScheme(), ui::ColorScheme::dark);
    for (const char* tab : {"Home", "Categories", "Favorites", "Settings"}) {
        selectTab(tab);
        // Under 60 counts as dark; each failure names its tab.
        EXPECT_LT(backgroundBrightness(), 60) << tab;
    }

    ASSERT_TRUE(tap("text:\"Theme\""));
    ASSERT_TRUE(tap("text:\"System\""));
    EXPECT_EQ(preferences.stringForKey("appTheme"), "System");
    EXPECT_EQ(host->runtime().effectiveColorScheme(), ui::ColorScheme::light) << "no forced scheme: the system's";
    // Above 200 counts as light, matching the light system scheme the fixture set.
    EXPECT_GT(backgroundBrightness(), 200);
}

}  // namespace
}  // namespace orvane::testing
