/*
 * Tests the review prompt. Each launch counts an app open in preferences and raises
 * shouldShowReview from the fourth counted open on. It is blocked once the app was reviewed, when
 * the last request is under 90 calendar days old, or when the day count cannot be formed.
 * scheduleReviewRequest queues an 8-second delayed request on a manually driven main queue. When
 * it fires, it asks the store for the first window scene, records hasReviewedApp and the request
 * date, and lowers the flag. The fixture's clock sits at 12:00 Berlin time on 2024-05-06.
 */
#include "services/review_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/iso_date.h"
#include "support/scoped_time_zone.h"

namespace orvane::services {
namespace {

using namespace std::chrono_literals;
using platform::Date;
using platform::PrefValue;

Date utc(const char* text) { return platform::parseIsoDate(text).value(); }

class ReviewManagerTest : public ::testing::Test {
protected:
    // Reads calendar_ when called, so a test can install a failing calendar before launching.
    ReviewManager::Environment env() { return {prefs_, review_, scenes_, clock_, *calendar_, queue_}; }

    // Creation itself runs the eligibility check, so each launch counts an open unless a check
    // blocks it.
    std::shared_ptr<ReviewManager> launch() { return ReviewManager::create(env()); }

    // Returns the raw stored value, or nothing when the key is absent.
    std::optional<PrefValue> stored(const char* key) const { return prefs_.objectForKey(key); }

    testing::ScopedTimeZone zone_{"Europe/Berlin"};
    platform::MemoryPreferences prefs_;
    platform::RecordingStoreReview review_;
    platform::WindowScene scene_{3, platform::RootViewController{9}};
    platform::SettableWindowSceneProvider scenes_{scene_};
    platform::FixedClock clock_{utc("2024-05-06T10:00:00Z")};
    platform::LocalCalendar localCalendar_;
    const platform::Calendar* calendar_ = &localCalendar_;
    platform::ManualMainQueue queue_;
};

// Counts change notifications sent while action runs; the subscription object is held until the
// function returns.
int notificationsDuring(ReviewManager& manager, const std::function<void()>& action) {
    int count = 0;
    auto sub = manager.objectWillChange().subscribe([&] { ++count; });
    action();
    return count;
}

TEST_F(ReviewManagerTest, FirstLaunchCountsAnOpenAndRequestsTheReviewEightSecondsAfterTheRootAppears) {
    auto manager = launch();
    EXPECT_EQ(stored("appOpenCount"), PrefValue(1));
    EXPECT_FALSE(manager->shouldShowReview.get());

    manager->scheduleReviewRequest();
    clock_.advance(8s);
    // Only the queue drives the delay: 7999 ms is not enough, and the extra 1 ms at 248 fires the
    // request.
    queue_.advance(7999ms);
    EXPECT_TRUE(review_.requests().empty());

    std::vector<bool> flag;
    auto sub = manager->objectWillChange().subscribe([&] { flag.push_back(manager->shouldShowReview.get()); });
    queue_.advance(1ms);
    EXPECT_THAT(review_.requests(), ::testing::ElementsAre(scene_));
    EXPECT_EQ(stored("hasReviewedApp"), PrefValue(true));
    // The stored date is the clock's time when the request fires, which here is the launch time
    // plus 8 s.
    EXPECT_EQ(stored("lastReviewRequestDate"), PrefValue(clock_.now()));
    EXPECT_FALSE(manager->shouldShowReview.get());
    EXPECT_EQ(flag.size(), 2u);  // raised, then lowered after the request
}

TEST_F(ReviewManagerTest, OnceAskedEveryCheckLowersTheFlagAndCountsNothing) {
    prefs_.setBool("hasReviewedApp", true);
    prefs_.setInteger("appOpenCount", 5);
    auto manager = launch();
    // Once reviewed, a check still sends one notification and lowers the flag, but leaves the
    // count at 5.
    EXPECT_EQ(notificationsDuring(*manager, [&] { manager->checkReviewEligibility(); }), 1);
    EXPECT_FALSE(manager->shouldShowReview.get());
    EXPECT_EQ(stored("appOpenCount"), PrefValue(5));

    manager->scheduleReviewRequest();
    queue_.advance(8s);
    // Even with the flag forced up, a direct request asks nothing once the app is marked reviewed.
    manager->shouldShowReview = true;
    manager->requestReview();
    EXPECT_TRUE(review_.requests().empty());
}

TEST_F(ReviewManagerTest, TheFourthCountedOpenRaisesTheFlag) {
    struct Case {
        std::int64_t storedCount;
        bool flagBefore;
        bool flagAfter;
    };
    const Case cases[] = {
        {0, false, false},
        {2, false, false},
        {2, true, true},  // below the threshold the flag is left as it was
        {3, false, true},
        {40, false, true},
    };
    // Launch already counts one open, so the stored count is reset before the checked call.
    // Example: stored 3 becomes 4, which raises the flag; stored 2 becomes 3, which leaves it as
    // set.
    for (const auto& c : cases) {
        prefs_.setInteger("appOpenCount", c.storedCount);
        auto manager = launch();
        prefs_.setInteger("appOpenCount", c.storedCount);
        manager->shouldShowReview = c.flagBefore;
        manager->checkReviewEligibility();
        EXPECT_EQ(manager->shouldShowReview.get(), c.flagAfter) << c.storedCount;
        EXPECT_EQ(stored("appOpenCount"), PrefValue(c.storedCount + 1)) << c.storedCount;
    }
}

TEST_F(ReviewManagerTest, ARequestLessThanNinetyCalendarDaysBackStopsTheCount) {
    struct Case {
        const char* lastRequest;
        bool counted;
    };
    // Now is 2024-05-06 12:00 in Berlin. 90 calendar days back crosses the change to
    // summer time, so it is 90 days less one hour of elapsed time.
    const Case cases[] = {
        {"2024-02-06T11:00:00Z", true},   // 89 days, 23 hours of elapsed time: 90 calendar days
        {"2024-02-06T11:00:01Z", false},  // one second short
        {"2024-02-07T11:00:00Z", false},  // 89 days
        {"2023-01-01T00:00:00Z", true},
        {"2024-06-01T00:00:00Z", false},  // a date in the future
    };
    for (const auto& c : cases) {
        prefs_.setObject("lastReviewRequestDate", PrefValue(utc(c.lastRequest)));
        prefs_.setInteger("appOpenCount", 3);
        auto manager = launch();
        // A blocked launch neither counts the open nor raises the flag, so count and flag move
        // together here.
        EXPECT_EQ(stored("appOpenCount"), PrefValue(c.counted ? 4 : 3)) << c.lastRequest;
        EXPECT_EQ(manager->shouldShowReview.get(), c.counted) << c.lastRequest;
    }
}

TEST_F(ReviewManagerTest, ANonDateUnderTheRequestDateCountsAsNoDate) {
    // A string, a number or a bool under the date key is ignored, so stored count 3 becomes 4 and
    // the flag goes up.
    for (const PrefValue& odd : {PrefValue("2024-05-01T00:00:00Z"), PrefValue(12345), PrefValue(true)}) {
        prefs_.setObject("lastReviewRequestDate", odd);
        prefs_.setInteger("appOpenCount", 3);
        auto manager = launch();
        EXPECT_EQ(stored("appOpenCount"), PrefValue(4));
        EXPECT_TRUE(manager->shouldShowReview.get());
    }
}

TEST_F(ReviewManagerTest, ADayCountTheCalendarCannotFormLowersTheFlag) {
    platform::FailingCalendar failing;
    failing.failDaysBetween(true);
    calendar_ = &failing;
    prefs_.setObject("lastReviewRequestDate", PrefValue(utc("2020-01-01T00:00:00Z")));
    prefs_.setInteger("appOpenCount", 3);
    // Despite a date years old, a failed day count lowers the flag and stops the count at 3.
    auto manager = launch();
    EXPECT_FALSE(manager->shouldShowReview.get());
    EXPECT_EQ(stored("appOpenCount"), PrefValue(3));
}

TEST_F(ReviewManagerTest, WithoutAWindowSceneTheRequestWaitsForTheNextForegroundEntry) {
    scenes_.setFirstWindowScene(std::nullopt);
    auto manager = launch();
    manager->scheduleReviewRequest();
    queue_.advance(8s);
    EXPECT_TRUE(review_.requests().empty());
    EXPECT_FALSE(stored("hasReviewedApp"));
    // With no scene, nothing is asked or recorded, but the raised flag stays up for a later
    // attempt.
    EXPECT_TRUE(manager->shouldShowReview.get());

    // Foreground entry with the window back: check, then request while the flag is up.
    scenes_.setFirstWindowScene(scene_);
    // Stored count 1 becomes 2, below the threshold, so the check leaves the raised flag
    // untouched.
    manager->checkReviewEligibility();  // stored count 1: the raised flag is left alone
    ASSERT_TRUE(manager->shouldShowReview.get());
    manager->requestReview();
    EXPECT_EQ(review_.requests().size(), 1u);
}

TEST_F(ReviewManagerTest, TwoScheduledRequestsAskOnce) {
    auto manager = launch();
    manager->scheduleReviewRequest();
    manager->scheduleReviewRequest();
    queue_.advance(8s);
    // Two pending scheduled requests produce a single store request.
    EXPECT_EQ(review_.requests().size(), 1u);
}

TEST_F(ReviewManagerTest, TheScheduledRequestKeepsTheManagerAlive) {
    std::weak_ptr<ReviewManager> weak;
    {
        auto manager = launch();
        weak = manager;
        manager->scheduleReviewRequest();
    }
    // The queued request holds the manager alive past its last outside owner; once it has run, the
    // manager is released.
    EXPECT_FALSE(weak.expired());
    queue_.advance(8s);
    EXPECT_EQ(review_.requests().size(), 1u);
    EXPECT_TRUE(weak.expired());
}

TEST_F(ReviewManagerTest, RateAppStopsAutomaticPromptsForGood) {
    prefs_.setInteger("appOpenCount", 7);
    auto manager = launch();
    ASSERT_TRUE(manager->shouldShowReview.get());
    // markAsReviewed records the same keys a real request would, but shows no prompt itself.
    manager->markAsReviewed();
    EXPECT_FALSE(manager->shouldShowReview.get());
    EXPECT_EQ(stored("hasReviewedApp"), PrefValue(true));
    EXPECT_EQ(stored("lastReviewRequestDate"), PrefValue(clock_.now()));
    EXPECT_TRUE(review_.requests().empty());  // it shows nothing itself

    manager->scheduleReviewRequest();
    queue_.advance(8s);
    manager->checkReviewEligibility();
    manager->requestReview();
    // A relaunch reads hasReviewedApp and keeps the flag down even though appOpenCount is 7.
    auto relaunched = launch();
    relaunched->requestReview();
    EXPECT_TRUE(review_.requests().empty());
    EXPECT_FALSE(relaunched->shouldShowReview.get());
}

}  // namespace
}  // namespace orvane::services
