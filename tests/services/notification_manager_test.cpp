/*
 * Tests that a notification launch with permission granted clears the pending queue and then
 * schedules 60 one-off calendar requests. They start at 16:23 local time on the next Monday and
 * are spaced 21 minutes apart, each with a randomly drawn message. Each test builds the manager
 * from a fixture environment: a memory notification centre, a fixed clock, a swappable calendar
 * pointer, a scripted random sequence and a console capture, all under the Berlin time zone.
 * Authorization and scheduling finish on the centre's own thread. So every launch waits for the
 * centre to go idle before reading the queue or the log.
 */
#include "services/notification_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>

#include "platform/console.h"
#include "platform/iso_date.h"
#include "support/scoped_time_zone.h"

namespace orvane::services {
namespace {

using platform::CalendarTrigger;
using platform::Date;
using platform::NotificationRequest;

// Calls value() on the parse result, so the text must be a valid ISO date.
Date utc(const char* text) { return platform::parseIsoDate(text).value(); }

class NotificationManagerTest : public ::testing::Test {
protected:
    // Dereferences calendar_ and random_ at call time, so a test that repoints either one before
    // launching gets the replacement.
    NotificationManager::Environment env() { return {center_, clock_, *calendar_, *random_}; }

    // A launch at `now` with the permission granted; returns the pending queue afterwards.
    std::vector<NotificationRequest> launchGranted(Date now) {
        clock_.set(now);
        center_.setAuthorization(true);
        // The manager goes out of scope at the end of this helper, but only after waitIdle, so the
        // queued completions have already run.
        auto manager = NotificationManager::create(env());
        center_.waitIdle();
        return center_.pendingNotificationRequests();
    }

    // Completions may still use the pieces below the centre.
    void TearDown() override { center_.waitIdle(); }

    // Local dates in these tests are Berlin wall-clock times, which is why the cases cross
    // daylight-saving changes.
    testing::ScopedTimeZone zone_{"Europe/Berlin"};
    platform::MemoryNotificationCenter center_;
    platform::FixedClock clock_;
    platform::LocalCalendar localCalendar_;
    const platform::Calendar* calendar_ = &localCalendar_;
    // The three values are repeated verbatim in the message test, which replays the same draws to
    // predict each body.
    std::unique_ptr<platform::SequenceRandom> random_ = std::make_unique<platform::SequenceRandom>(
        std::vector<std::uint64_t>{0x0123456789abcdefULL, 0xfedcba9876543210ULL, 0x8000000000000000ULL});
    // Captures the error log lines, which the failure tests compare exactly or expect to be empty.
    platform::ConsoleCapture console_;
};

TEST_F(NotificationManagerTest, TheBatchStartsAt1623OnTheNextMondayAndRuns60Times21MinutesApart) {
    struct Case {
        const char* what;
        const char* now;
        int year, month, monday;
    };
    // Worked example: 2024-03-04T08:00Z is 09:00 on Monday in Berlin, yet the batch starts on the
    // 11th. The current Monday is never used, even before 16:23.
    const Case cases[] = {
        {"Sunday", "2024-03-03T09:00:00Z", 2024, 3, 4},
        {"Monday morning", "2024-03-04T08:00:00Z", 2024, 3, 11},
        {"Monday after 16:23", "2024-03-04T16:00:00Z", 2024, 3, 11},
        {"Saturday 23:59", "2024-03-09T22:59:00Z", 2024, 3, 11},
        {"Saturday before the spring change", "2024-03-30T11:00:00Z", 2024, 4, 1},
        {"Sunday night before the spring change", "2024-03-31T00:30:00Z", 2024, 4, 1},
        {"Sunday in the repeated autumn hour", "2024-10-27T01:30:00Z", 2024, 10, 28},
        {"Wednesday at new year", "2025-12-31T12:00:00Z", 2026, 1, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Empties the queue so each case is judged only on what its own launch left.
        center_.setPending({});
        auto pending = launchGranted(utc(c.now));
        ASSERT_EQ(pending.size(), 60u);
        // The expected first fire is formed through the same calendar, so both sides agree on the
        // local time zone.
        auto firstFire = localCalendar_.date(c.year, c.month, c.monday, 16, 23);
        ASSERT_TRUE(firstFire);
        for (int i = 0; i < 60; ++i) {
            const auto& r = pending[static_cast<std::size_t>(i)];
            EXPECT_EQ(r.identifier, "daily_wallpaper_" + std::to_string(i));
            const auto fire = localCalendar_.date(r.trigger.year, r.trigger.month, r.trigger.day, r.trigger.hour,
                                                  r.trigger.minute);
            ASSERT_TRUE(fire);
            // Compares elapsed time between fire dates, not wall-clock fields, so request i must
            // sit exactly 21·i minutes after the first.
            EXPECT_EQ(*fire - *firstFire, std::chrono::minutes(21 * i)) << r.identifier;
            EXPECT_FALSE(r.trigger.repeats);
        }
        EXPECT_EQ(pending.front().trigger, (CalendarTrigger{c.year, c.month, c.monday, 16, 23, false}));
        // Request 59 fires 59 × 21 = 1239 minutes (20 h 39 min) after 16:23, which lands at 13:02
        // the next day.
        EXPECT_EQ(pending.back().trigger.hour, 13);
        EXPECT_EQ(pending.back().trigger.minute, 2);
        EXPECT_EQ(*localCalendar_.weekday(*localCalendar_.date(pending.back().trigger.year, pending.back().trigger.month,
                                                              pending.back().trigger.day, 13, 2)),
                  3);  // Tuesday
    }
}

TEST_F(NotificationManagerTest, RequestsCarryTitleBadgeDefaultSoundAndAFreshRandomMessageEach) {
    auto pending = launchGranted(utc("2024-03-03T09:00:00Z"));
    ASSERT_EQ(pending.size(), 60u);
    // Uses a separate generator with the launch's sequence, so it reproduces the launch's draws in
    // order: one draw per request.
    platform::SequenceRandom replay({0x0123456789abcdefULL, 0xfedcba9876543210ULL, 0x8000000000000000ULL});
    center_.setAuthorization(false);
    // A refused launch leaves the queue alone (see the refusal test), so this manager serves only
    // to expose the message list.
    auto manager = NotificationManager::create(env());  // refused: only for its messages
    const auto& messages = manager->messages();
    for (const auto& r : pending) {
        EXPECT_EQ(r.title, "Orvane");
        EXPECT_EQ(r.badge, 1);
        EXPECT_TRUE(r.defaultSound);
        // Each body must equal the message at the index uniformBelow draws from the replayed
        // sequence for that position.
        EXPECT_EQ(r.body, messages[platform::uniformBelow(replay, messages.size())]) << r.identifier;
    }
}

TEST_F(NotificationManagerTest, TheMessagesAreTheSeventyOneTextsInOrder) {
    center_.setAuthorization(false);
    auto manager = NotificationManager::create(env());
    const auto& messages = manager->messages();
    // Checks the count, a few fixed positions including raw UTF-8 bytes, and that no two texts are
    // equal.
    ASSERT_EQ(messages.size(), 71u);
    EXPECT_EQ(messages[0], "🌟 Discover new stunning wallpapers today!");
    EXPECT_EQ(messages[17], "🏙\xEF\xB8\x8F Urban wallpapers collection updated!");  // keeps U+FE0F
    EXPECT_EQ(messages[37], "\xE2\x9D\x84\xEF\xB8\x8F Winter wonderland wallpapers!");
    EXPECT_EQ(messages[70], "🌌 Astronomy wallpapers updated!");
    const std::set<std::string_view> distinct(messages.begin(), messages.end());
    EXPECT_EQ(distinct.size(), 71u);
}

TEST_F(NotificationManagerTest, TheSameMessageMayBeDrawnTwice) {
    // A one-value sequence repeats the same draw, so the test expects all 60 bodies to be the same
    // message, meaning draws are not de-duplicated.
    random_ = std::make_unique<platform::SequenceRandom>(std::vector<std::uint64_t>{0x7777777777777777ULL});
    auto pending = launchGranted(utc("2024-03-03T09:00:00Z"));
    ASSERT_EQ(pending.size(), 60u);
    for (const auto& r : pending) EXPECT_EQ(r.body, pending.front().body);
}

TEST_F(NotificationManagerTest, AGrantedLaunchReplacesWhateverWasPending) {
    NotificationRequest old;
    old.identifier = "something_else";
    NotificationRequest stale;
    stale.identifier = "daily_wallpaper_3";
    stale.body = "old text";
    center_.setPending({old, stale});
    auto pending = launchGranted(utc("2024-03-03T09:00:00Z"));
    // One removeAll clears everything, including identifiers outside the daily_wallpaper_ series.
    EXPECT_EQ(center_.removeAllCount(), 1);
    ASSERT_EQ(pending.size(), 60u);
    for (const auto& r : pending) EXPECT_NE(r.body, "old text");
    // Exactly one authorization request is made, carrying the option mask shown.
    EXPECT_EQ(center_.authorizationRequests(), std::vector<unsigned>{7});
    // Scheduling happened on the centre's thread, not on the launching one.
    for (auto id : center_.completionThreads()) EXPECT_NE(id, std::this_thread::get_id());
}

TEST_F(NotificationManagerTest, ARefusalOrAnErrorLeavesThePendingQueueAlone) {
    NotificationRequest old;
    old.identifier = "daily_wallpaper_0";
    center_.setPending({old});
    // Runs a plain refusal and a refusal with an error; neither may remove, add or log anything.
    for (auto error : {std::optional<platform::NotificationError>{}, std::optional(platform::NotificationError{"denied"})}) {
        center_.setAuthorization(false, error);
        auto manager = NotificationManager::create(env());
        center_.waitIdle();
    }
    EXPECT_EQ(center_.removeAllCount(), 0);
    EXPECT_EQ(center_.pendingNotificationRequests().size(), 1u);
    EXPECT_TRUE(console_.lines().empty());

    // Granted together with an error: the error is ignored.
    center_.setAuthorization(true, platform::NotificationError{"odd"});
    auto manager = NotificationManager::create(env());
    center_.waitIdle();
    // Permission decides alone: an error alongside a grant still yields the full batch of 60.
    EXPECT_EQ(center_.pendingNotificationRequests().size(), 60u);
}

TEST_F(NotificationManagerTest, AFailedSubmissionIsLoggedAndTheOthersGoAhead) {
    // Only the add of request 7 fails; the log must hold exactly one line, made of the prefix and
    // the error text.
    center_.failAddOf("daily_wallpaper_7", {"The disk is full."});
    auto pending = launchGranted(utc("2024-03-03T09:00:00Z"));
    EXPECT_EQ(pending.size(), 59u);
    EXPECT_THAT(console_.lines(), ::testing::ElementsAre("Error scheduling notification: The disk is full."));
}

TEST_F(NotificationManagerTest, DatesTheCalendarCannotFormStopTheBatchOrSkipOneRequest) {
    platform::FailingCalendar failing;
    calendar_ = &failing;

    failing.failAddingDays(true);
    // When the next-Monday date cannot be formed, nothing is scheduled, but the queue was already
    // cleared.
    EXPECT_TRUE(launchGranted(utc("2024-03-03T09:00:00Z")).empty());
    EXPECT_EQ(center_.removeAllCount(), 1);  // removed before the batch stopped
    failing.failAddingDays(false);

    failing.failDate(true);
    EXPECT_TRUE(launchGranted(utc("2024-03-03T09:00:00Z")).empty());
    failing.failDate(false);

    // Adding the offsets 63 and 1239 minutes fails, which matches requests 3 and 59. Those two are
    // skipped silently, leaving 58 and no log line.
    failing.failAddingMinutes({3 * 21, 59 * 21});
    auto pending = launchGranted(utc("2024-03-03T09:00:00Z"));
    ASSERT_EQ(pending.size(), 58u);
    for (const auto& r : pending) {
        EXPECT_NE(r.identifier, "daily_wallpaper_3");
        EXPECT_NE(r.identifier, "daily_wallpaper_59");
    }
    EXPECT_TRUE(console_.lines().empty());
}

}  // namespace
}  // namespace orvane::services
