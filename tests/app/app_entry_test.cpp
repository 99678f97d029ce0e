// The app entry and the root tab view: start-up order, the review hooks, tabs and theme.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/main_tab_view.h"
#include "app/orvane_app.h"
#include "app_harness.h"
#include "platform/calendar.h"
#include "platform/notifications.h"
#include "platform/store_review.h"

namespace orvane::testing {
namespace {

using ::testing::ElementsAre;
using namespace std::chrono_literals;

// Extends the harness with a recording store review, a local calendar and an in-memory
// notification centre. The review manager is built only when the app calls its factory.
class AppEntryTest : public AppHarness {
protected:
    AppEntryTest() {
        // Created only when the app asks for it, so that the start-up order can be seen.
        makeReviewManager = [this] {
            return services::ReviewManager::create(
                services::ReviewManager::Environment{preferences, storeReview, scenes, clock, calendar, queue});
        };
    }
    // Waits for the notification centre's pending work before the members it uses are destroyed.
    ~AppEntryTest() override { notifications.waitIdle(); }

    // Builds the app from four factories. Each factory records its step in `order` when one is
    // given, so a test can see the order in which the app calls them.
    app::OrvaneApp makeApp(std::vector<std::string>* order = nullptr) {
        auto note = [order](const char* step) {
            if (order) order->push_back(step);
        };
        return app::OrvaneApp(app::OrvaneApp::Services{
            [this, note] {
                note("ad SDK started");
                adSdk.start();
            },
            [this, note] {
                note("AdManager");
                // Hands out the harness's own ad manager, so tests can read its counters
                // afterwards.
                return adManager;
            },
            [this, note] {
                note("ReviewManager");
                return makeReviewManager();
            },
            [this, note] {
                note("NotificationManager");
                return services::NotificationManager::create(
                    services::NotificationManager::Environment{notifications, clock, calendar, random});
            }});
    }
    void showApp(const app::OrvaneApp& app, ui::qt::DeviceClass device = ui::qt::DeviceClass::phone) {
        show([&app] { return app.body(); }, device);
    }

    platform::RecordingStoreReview storeReview;
    platform::LocalCalendar calendar;
    platform::MemoryNotificationCenter notifications;
    std::function<std::shared_ptr<services::ReviewManager>()> makeReviewManager;
};

TEST_F(AppEntryTest, StartsTheAdSdkThenCreatesTheThreeServicesInOrder) {
    std::vector<std::string> order;
    // Taking a baseline first means only the start made by the app is counted.
    const int startsBefore = adSdk.startCount();
    auto app = makeApp(&order);
    EXPECT_THAT(order, ElementsAre("ad SDK started", "AdManager", "ReviewManager", "NotificationManager"));
    EXPECT_EQ(adSdk.startCount(), startsBefore + 1);
    EXPECT_EQ(preferences.integerForKey("appOpenCount"), 1) << "the review manager's first check counts an open";
    // Lets the notification centre finish its queued work before its authorization requests are
    // counted.
    notifications.waitIdle();
    EXPECT_EQ(notifications.authorizationRequests().size(), 1u) << "the notification manager asks at creation";
}

TEST_F(AppEntryTest, TheRootOpensOnHomeWithFourTabsAndArmsTheReviewRequestFor8Seconds) {
    auto app = makeApp();
    showApp(app);
    const auto tabs = driver->findAll("symbol:house.fill");
    ASSERT_FALSE(tabs.empty());
    std::vector<std::string> labels;
    // Reads the labels of the tab bar's children from the accessibility tree, with "*" marking the
    // selected tab.
    for (const auto& node : driver->tree().children) {
        if (node.role != "tabBar") continue;
        for (const auto& tab : node.children) labels.push_back(tab.label + (tab.selected ? "*" : ""));
    }
    EXPECT_THAT(labels, ElementsAre("Home*", "Categories", "Favorites", "Settings"));
    EXPECT_TRUE(exists("text:\"Discover stunning wallpapers\""));

    // 7.9 s is still short of 8 s; the next 200 ms (8.1 s in all) crosses the mark.
    pump(7900ms);
    EXPECT_TRUE(storeReview.requests().empty());
    pump(200ms);
    EXPECT_EQ(storeReview.requests().size(), 1u);
    EXPECT_TRUE(preferences.boolForKey("hasReviewedApp"));

    // Switching tabs counts nothing and asks for nothing.
    const auto counters = std::make_tuple(adManager->viewCount.get(), adManager->favoriteCount.get());
    ASSERT_TRUE(tap("text:\"Categories\""));
    ASSERT_TRUE(tap("text:\"Home\""));
    EXPECT_EQ(counters, std::make_tuple(adManager->viewCount.get(), adManager->favoriteCount.get()));
    // Nine more seconds confirm that the armed request fires once only.
    pump(9000ms);
    EXPECT_EQ(storeReview.requests().size(), 1u);
}

struct ForegroundCase {
    const char* name;
    bool reviewed;
    std::int64_t opens;
    std::size_t requests;
};

class ForegroundEntry : public AppEntryTest, public ::testing::WithParamInterface<ForegroundCase> {};

// The preferences are written after makeApp, so the review manager's check at creation has already
// run. handleForegroundEntry then checks against these values.
TEST_P(ForegroundEntry, RequestsTheReviewOnlyWhenTheCheckRaisesTheFlag) {
    const auto c = GetParam();
    auto app = makeApp();
    preferences.setBool("hasReviewedApp", c.reviewed);
    preferences.setInteger("appOpenCount", c.opens);
    app.handleForegroundEntry();
    EXPECT_EQ(storeReview.requests().size(), c.requests);
}

// Already reviewed with 10 opens gives no request, 3 opens without a review gives one, and 2 opens
// gives none.
INSTANTIATE_TEST_SUITE_P(Cases, ForegroundEntry,
                         ::testing::Values(ForegroundCase{"alreadyRecorded", true, 10, 0},
                                           ForegroundCase{"threeOpens", false, 3, 1},
                                           ForegroundCase{"twoOpens", false, 2, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppEntryTest, ForegroundWithoutAWindowSceneRequestsNothing) {
    auto app = makeApp();
    // Without a window scene, even an open count of 5 leads to no request.
    scenes.setFirstWindowScene(std::nullopt);
    preferences.setInteger("appOpenCount", 5);
    app.handleForegroundEntry();
    EXPECT_TRUE(storeReview.requests().empty());
}

struct ThemeCase {
    std::optional<std::string> stored;
    ui::ColorScheme system;
    ui::ColorScheme drawn;
};

class ThemeAtLaunch : public AppEntryTest, public ::testing::WithParamInterface<ThemeCase> {};

TEST_P(ThemeAtLaunch, TheStoredThemeSetsTheSchemeAndTheAccentIsPurple) {
    const auto c = GetParam();
    // The theme is stored before makeApp so that the app reads it at launch; nullopt leaves the
    // key unset.
    if (c.stored) preferences.setObject("appTheme", platform::PrefValue(*c.stored));
    auto app = makeApp();
    showApp(app);
    // The system scheme changes after showing, and settle lets the runtime take the change before
    // the checks.
    host->setSystemColorScheme(c.system);
    settle();
    EXPECT_EQ(host->runtime().effectiveColorScheme(), c.drawn);
    // The accent is purple, resolved in the scheme that is actually drawn.
    EXPECT_EQ(host->runtime().accentColor(), ui::Color::purple().resolve(c.drawn));
}

// An unset theme and "System" follow the system scheme, while "Dark" and "Light" override it.
// Lowercase "dark" does not force dark: under a light system the drawn scheme stays light.
INSTANTIATE_TEST_SUITE_P(
    Themes, ThemeAtLaunch,
    ::testing::Values(ThemeCase{std::nullopt, ui::ColorScheme::light, ui::ColorScheme::light},
                      ThemeCase{std::nullopt, ui::ColorScheme::dark, ui::ColorScheme::dark},
                      ThemeCase{"System", ui::ColorScheme::dark, ui::ColorScheme::dark},
                      ThemeCase{"Dark", ui::ColorScheme::light, ui::ColorScheme::dark},
                      ThemeCase{"Light", ui::ColorScheme::dark, ui::ColorScheme::light},
                      ThemeCase{"dark", ui::ColorScheme::light, ui::ColorScheme::light}));

}  // namespace
}  // namespace orvane::testing
