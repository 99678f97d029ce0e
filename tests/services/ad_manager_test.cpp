/*
 * Tests AdManager, which counts user actions, stores the counts in preferences, and shows an
 * interstitial ad when an action's count reaches its threshold. The manager is built from an
 * Environment holding an ad SDK, a preference store and a window scene provider. On creation it
 * starts the SDK, requests one interstitial and then reads the five counters. RecordingAdSdk lets
 * a test complete or fail each load request by index and records each ad's presentations, and
 * ConsoleCapture collects the lines logged. objectWillChange notifications are counted per action
 * to check how often published state changes.
 */
#include "services/ad_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>

#include "platform/console.h"

namespace orvane::services {
namespace {

using platform::AdError;
using platform::MemoryPreferences;
using platform::RecordingAdSdk;
using platform::RootViewController;
using platform::SettableWindowSceneProvider;
using platform::WindowScene;
using ::testing::ElementsAre;

// The preference keys of the five counters, in the order the manager reads them.
constexpr const char* kKeys[] = {"adSaveCount", "adShareCount", "adFavoriteCount", "adViewCount",
                                 "adCarouselScrollCount"};

class AdManagerTest : public ::testing::Test {
protected:
    std::unique_ptr<AdManager> make() {
        return std::make_unique<AdManager>(AdManager::Environment{sdk_, prefs_, scenes_});
    }

    std::int64_t stored(const char* key) const {
        auto value = prefs_.objectForKey(key);
        // -1 marks a key that is absent or not stored as an integer, which no stored count can be.
        return value && value->isInteger() ? value->asInteger() : -1;
    }

    // Creates the manager and fills its first request, as after launch.
    std::unique_ptr<AdManager> makeWithAd() {
        auto manager = make();
        // Fills the load request the constructor made, so the manager holds firstAd_.
        firstAd_ = sdk_.completeLoad();
        return manager;
    }

    int notifications(AdManager& manager, const std::function<void()>& action) {
        int count = 0;
        // The subscription lives only for the action, so notifications from other calls are not
        // counted.
        auto subscription = manager.objectWillChange().subscribe([&] { ++count; });
        action();
        return count;
    }

    RecordingAdSdk sdk_;
    MemoryPreferences prefs_;
    WindowScene scene_{1, RootViewController{42}};
    SettableWindowSceneProvider scenes_{scene_};
    std::shared_ptr<RecordingAdSdk::Ad> firstAd_;
    platform::ConsoleCapture console_;
};

// Records the order of SDK calls and preference reads.
class OrderLog {
public:
    // One entry for each SDK call and each preference read or write, in the order they happened.
    std::vector<std::string> events;
};

class LoggingSdk final : public platform::AdSdk {
public:
    explicit LoggingSdk(OrderLog& log) : log_(log) {}
    void start() override { log_.events.push_back("start"); }
    void loadInterstitial(const std::string& unit, platform::InterstitialLoadCompletion) override {
        log_.events.push_back("load " + unit);
    }
    std::shared_ptr<platform::NativeAdLoader> makeNativeAdLoader(const std::string&, const RootViewController&) override {
        return nullptr;
    }

private:
    OrderLog& log_;
};

class LoggingPreferences final : public platform::PreferenceStore {
public:
    explicit LoggingPreferences(OrderLog& log) : log_(log) {}
    std::optional<platform::PrefValue> objectForKey(std::string_view key) const override {
        log_.events.push_back("read " + std::string(key));
        // Every read finds nothing, so all counters start at zero.
        return std::nullopt;
    }
    void setObject(std::string_view key, platform::PrefValue) override {
        log_.events.push_back("write " + std::string(key));
    }
    void removeObject(std::string_view) override {}

private:
    OrderLog& log_;
};

TEST(AdManagerCreation, StartsTheServiceRequestsAnAdThenRestoresTheCounters) {
    OrderLog log;
    LoggingSdk sdk(log);
    LoggingPreferences prefs(log);
    SettableWindowSceneProvider scenes;
    AdManager manager({sdk, prefs, scenes});
    // The SDK is started and the ad requested before any counter is read.
    EXPECT_THAT(log.events, ElementsAre("start", "load orvane-local/interstitial", "read adSaveCount",
                                        "read adShareCount", "read adFavoriteCount", "read adViewCount",
                                        "read adCarouselScrollCount"));
    EXPECT_EQ(manager.saveCount.get() + manager.shareCount.get() + manager.favoriteCount.get() +
                  manager.viewCount.get() + manager.carouselScrollCount.get(),
              0);
    // No ad is held, because LoggingSdk never calls the completion.
    EXPECT_FALSE(manager.interstitialAd());
    EXPECT_EQ(manager.nativeAdUnitID, "orvane-local/native");
    EXPECT_NE(manager.nativeAdUnitID, manager.interstitialAdUnitID);
}

TEST_F(AdManagerTest, RestoresStoredCountersReadingOddValuesAsIntegers) {
    prefs_.setInteger("adSaveCount", 1);
    // Non-integer values are converted: a numeric string is parsed, other text gives 0, 2.9 is
    // truncated to 2, and true reads as 1.
    prefs_.setObject("adShareCount", platform::PrefValue("3"));
    prefs_.setObject("adFavoriteCount", platform::PrefValue("lots"));
    prefs_.setObject("adViewCount", platform::PrefValue(2.9));
    prefs_.setObject("adCarouselScrollCount", platform::PrefValue(true));
    auto manager = make();
    EXPECT_EQ(manager->saveCount.get(), 1);
    EXPECT_EQ(manager->shareCount.get(), 3);
    EXPECT_EQ(manager->favoriteCount.get(), 0);
    EXPECT_EQ(manager->viewCount.get(), 2);
    EXPECT_EQ(manager->carouselScrollCount.get(), 1);
    // Restoring assigns each counter: five notifications.
    EXPECT_EQ(notifications(*manager, [&] { manager->loadCounters(); }), 5);
}

TEST_F(AdManagerTest, EachActionReachesItsOwnThresholdAndCountsSeparately) {
    struct Case {
        const char* name;
        void (AdManager::*record)();
        platform::Published<std::int64_t> AdManager::*counter;
        int threshold;
    };
    // Save, share and favorite show an ad at two actions, views at five and carousel scrolls at
    // four.
    const Case cases[] = {
        {"save", &AdManager::recordSave, &AdManager::saveCount, 2},
        {"share", &AdManager::recordShare, &AdManager::shareCount, 2},
        {"favorite", &AdManager::recordFavorite, &AdManager::favoriteCount, 2},
        {"view", &AdManager::recordView, &AdManager::viewCount, 5},
        {"carousel", &AdManager::recordCarouselScroll, &AdManager::carouselScrollCount, 4},
    };
    auto manager = makeWithAd();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shownBefore = firstAd_->presentations().size();
        // Two rounds check that the counter starts over after each reset and that the held ad is
        // presented again.
        for (int round = 0; round < 2; ++round) {
            for (int i = 1; i < c.threshold; ++i) {
                EXPECT_EQ(notifications(*manager, [&] { ((*manager).*c.record)(); }), 1);
                EXPECT_EQ(((*manager).*c.counter).get(), i);
            }
            // Below the threshold nothing is presented.
            EXPECT_EQ(firstAd_->presentations().size(), shownBefore + round);
            EXPECT_EQ(notifications(*manager, [&] { ((*manager).*c.record)(); }), 2);  // +1, then reset
            // The counter is reset in memory, but the value stored is the count that reached the
            // threshold.
            EXPECT_EQ(((*manager).*c.counter).get(), 0);
            EXPECT_EQ(firstAd_->presentations().size(), shownBefore + round + 1);
        }
    }
    // The last run's reset is not stored yet; every earlier one was stored by a later action.
    for (const char* key : kKeys) EXPECT_EQ(stored(key), std::string(key) == "adCarouselScrollCount" ? 4 : 0) << key;
}

TEST_F(AdManagerTest, TheResetIsStoredOnlyByTheNextRecordOperation) {
    auto manager = makeWithAd();
    manager->recordSave();
    // Every key was written by this one save: the save count as 1 and the rest as 0.
    for (const char* key : kKeys) EXPECT_EQ(stored(key), std::string(key) == "adSaveCount" ? 1 : 0) << key;
    EXPECT_TRUE(firstAd_->presentations().empty());
    EXPECT_EQ(sdk_.loadRequests().size(), 1u);

    manager->recordSave();
    EXPECT_EQ(manager->saveCount.get(), 0);
    EXPECT_EQ(stored("adSaveCount"), 2);  // the reset is not written here
    EXPECT_THAT(firstAd_->presentations(), ElementsAre(RootViewController{42}));
    EXPECT_EQ(sdk_.loadRequests().size(), 2u);  // the next ad, while this one is on screen

    manager->recordView();
    // Any record operation writes all the counters, so the save's reset reaches storage here.
    EXPECT_EQ(stored("adSaveCount"), 0);
    EXPECT_EQ(stored("adViewCount"), 1);
}

TEST_F(AdManagerTest, ARestoredCountAtItsThresholdShowsAtTheNextAction) {
    prefs_.setInteger("adSaveCount", 2);
    auto manager = makeWithAd();
    EXPECT_EQ(manager->saveCount.get(), 2);
    // The restored 2 goes up to 3 and is stored, then the ad is shown and the counter reset, so a
    // count at or above the threshold triggers.
    manager->recordSave();
    EXPECT_EQ(stored("adSaveCount"), 3);
    EXPECT_EQ(manager->saveCount.get(), 0);
    EXPECT_EQ(firstAd_->presentations().size(), 1u);
}

TEST_F(AdManagerTest, ACountAtTheTopOfTheRangeDoesNotOverflow) {
    prefs_.setInteger("adViewCount", std::numeric_limits<std::int64_t>::max());
    auto manager = makeWithAd();
    // The stored value stays at the maximum instead of wrapping around, and the count still
    // reaches the threshold.
    manager->recordView();
    EXPECT_EQ(stored("adViewCount"), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(manager->viewCount.get(), 0);
    EXPECT_EQ(firstAd_->presentations().size(), 1u);
}

TEST_F(AdManagerTest, WithNoAdHeldAThresholdStartsTwoLoadsAndShowsNothing) {
    auto manager = make();  // the first request never completes
    manager->recordShare();
    manager->recordShare();
    EXPECT_EQ(manager->shareCount.get(), 0);
    // The request made at creation, plus the two started by the threshold with no ad held.
    EXPECT_EQ(sdk_.loadRequests().size(), 3u);
    EXPECT_FALSE(manager->interstitialAd());
}

TEST_F(AdManagerTest, TwoThresholdsBeforeTheNextAdLoadsPresentTheSameAdTwice) {
    auto manager = makeWithAd();
    manager->recordSave();
    manager->recordSave();
    manager->recordShare();
    manager->recordShare();
    // Presenting does not clear the held ad, so the same one is shown at both thresholds before a
    // new ad arrives.
    EXPECT_EQ(firstAd_->presentations().size(), 2u);
    EXPECT_EQ(manager->interstitialAd(), firstAd_);
}

TEST_F(AdManagerTest, WithoutAWindowSceneNothingIsShownAndOnlyTheRecordOperationLoads) {
    // With no window scene, the threshold presents nothing and requests one load, not the two that
    // are started when no ad is held.
    scenes_.setFirstWindowScene(std::nullopt);
    auto manager = makeWithAd();
    manager->recordFavorite();
    manager->recordFavorite();
    EXPECT_TRUE(firstAd_->presentations().empty());
    EXPECT_EQ(sdk_.loadRequests().size(), 2u);
    EXPECT_EQ(manager->favoriteCount.get(), 0);
}

TEST_F(AdManagerTest, LoadResultsReplaceTheHeldAdOrLeaveItOnFailure) {
    auto manager = makeWithAd();
    ASSERT_EQ(manager->interstitialAd(), firstAd_);
    // A loaded ad is given a full-screen content delegate.
    EXPECT_TRUE(firstAd_->fullScreenContentDelegate());

    // Two requests under way: the last to complete without an error decides.
    manager->loadInterstitialAd();
    manager->loadInterstitialAd();
    auto later = std::make_shared<RecordingAdSdk::Ad>("orvane-local/interstitial");
    auto earlier = std::make_shared<RecordingAdSdk::Ad>("orvane-local/interstitial");
    // The requests complete out of order by index, and the one that finishes last replaces the
    // held ad.
    sdk_.completeLoad(1, later);
    sdk_.completeLoad(0, earlier);
    EXPECT_EQ(manager->interstitialAd(), earlier);

    manager->loadInterstitialAd();
    // A failed load keeps the held ad, logs the SDK's message and requests nothing more.
    sdk_.failLoad(AdError{"No ad to show."});
    EXPECT_EQ(manager->interstitialAd(), earlier);
    EXPECT_THAT(console_.lines(), ElementsAre("Failed to load interstitial ad: No ad to show."));
    EXPECT_EQ(sdk_.pendingLoadCount(), 0u);  // no retry
}

TEST_F(AdManagerTest, DismissalAndPresentFailureEachRequestOneLoad) {
    auto manager = makeWithAd();
    const auto before = sdk_.loadRequests().size();
    // A dismissal requests the next ad and logs nothing.
    firstAd_->fireDismissed();
    EXPECT_EQ(sdk_.loadRequests().size(), before + 1);
    EXPECT_TRUE(console_.lines().empty());

    firstAd_->fireFailedToPresent(AdError{"The ad is already on screen."});
    EXPECT_EQ(sdk_.loadRequests().size(), before + 2);
    EXPECT_THAT(console_.lines(), ElementsAre("Failed to present ad: The ad is already on screen."));
    // A failure to present logs the message but keeps the held ad.
    EXPECT_EQ(manager->interstitialAd(), firstAd_);
}

TEST_F(AdManagerTest, CallbacksAfterTheManagerIsGoneDoNothing) {
    auto manager = makeWithAd();
    manager->loadInterstitialAd();
    // The manager goes away while a load is pending and the held ad still has its delegate, and
    // none of the later callbacks may log or load.
    manager.reset();
    sdk_.completeLoad();
    sdk_.failLoad(AdError{"late"}, 0);
    firstAd_->fireDismissed();
    firstAd_->fireFailedToPresent(AdError{"late"});
    EXPECT_TRUE(console_.lines().empty());
    // Only the load made at creation and the explicit request exist.
    EXPECT_EQ(sdk_.loadRequests().size(), 2u);
}

}  // namespace
}  // namespace orvane::services
