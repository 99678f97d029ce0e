/*
 * Tests LocalCalendar under a time zone fixed by ScopedTimeZone, Europe/Berlin in the fixture. The
 * cases cover local components and weekdays, adding days at the same wall-clock time, and building
 * instants from components across DST gaps and repeats. They also cover minutes as elapsed time,
 * whole-day differences, and empty results when a Date cannot hold the answer. The helpers parse
 * ISO instants and print optional results as text, so failures show readable dates.
 */
#include "platform/calendar.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/iso_date.h"
#include "support/scoped_time_zone.h"

namespace orvane::platform {
namespace {

using namespace std::chrono_literals;

// A parse failure is recorded as a non-fatal failure and a default Date is returned, so the
// remaining checks still run.
Date utc(const char* text) {
    auto date = parseIsoDate(text);
    EXPECT_TRUE(date.has_value()) << text;
    return date.value_or(Date{});
}

// An empty result prints as "none", which lets EXPECT_EQ compare every outcome against a plain
// expected string.
std::string iso(std::optional<Date> date) { return date ? formatIsoDate(*date) : std::string("none"); }

class CalendarTest : public ::testing::Test {
protected:
    // zone_ is declared before calendar_, so the zone is set before the calendar is constructed
    // and is restored only after the calendar is destroyed.
    testing::ScopedTimeZone zone_{"Europe/Berlin"};
    LocalCalendar calendar_;
};

TEST_F(CalendarTest, ComponentsAndWeekdayAreLocal) {
    struct Case {
        const char* instant;
        int weekday, year, month, day, hour, minute;
    };
    // Weekdays run from 1 for Sunday to 7 for Saturday. For example, 2024-03-09T23:30Z plus one
    // hour (CET) is 00:30 on 10 March, a Sunday, so 1. Likewise 1969-12-31T23:00Z is local
    // midnight on Thursday 1 January 1970, so 5.
    const Case cases[] = {
        {"2024-03-03T09:00:00Z", 1, 2024, 3, 3, 10, 0},    // Sunday, CET
        {"2024-03-04T15:23:00Z", 2, 2024, 3, 4, 16, 23},   // Monday
        {"2024-03-09T22:59:00Z", 7, 2024, 3, 9, 23, 59},   // Saturday 23:59
        {"2024-03-09T23:30:00Z", 1, 2024, 3, 10, 0, 30},   // already Sunday in Berlin
        {"2024-07-01T12:00:00Z", 2, 2024, 7, 1, 14, 0},    // CEST
        {"1969-12-31T23:00:00Z", 5, 1970, 1, 1, 0, 0},     // before the epoch
    };
    for (const auto& c : cases) {
        auto parts = calendar_.components(utc(c.instant));
        ASSERT_TRUE(parts) << c.instant;
        EXPECT_EQ(calendar_.weekday(utc(c.instant)), c.weekday) << c.instant;
        EXPECT_EQ(parts->year, c.year) << c.instant;
        EXPECT_EQ(parts->month, c.month) << c.instant;
        EXPECT_EQ(parts->day, c.day) << c.instant;
        EXPECT_EQ(parts->hour, c.hour) << c.instant;
        EXPECT_EQ(parts->minute, c.minute) << c.instant;
    }
}

TEST_F(CalendarTest, AddingDaysKeepsTheLocalTimeAcrossDaylightSavingChanges) {
    struct Case {
        const char* from;
        std::int64_t days;
        const char* expected;
    };
    // Worked example: 15:23:00.25Z on 30 March is 16:23 CET, and a day later 16:23 CEST is 14:23Z,
    // only 23 hours on with the fraction kept. In the last case, 01:30Z is 02:30 CET, but 02:30
    // does not exist on 31 March, so the result moves forward to 03:30 CEST, which is 01:30Z.
    const Case cases[] = {
        {"2024-03-30T15:23:00.250000000Z", 1, "2024-03-31T14:23:00.250000000Z"},  // 23-hour day
        {"2024-10-26T10:00:00.000000000Z", 1, "2024-10-27T11:00:00.000000000Z"},  // 25-hour day
        {"2024-03-25T15:23:00.000000000Z", -7, "2024-03-18T15:23:00.000000000Z"},
        {"2024-01-31T12:00:00.000000000Z", 30, "2024-03-01T12:00:00.000000000Z"},  // leap year carry
        {"2024-03-30T01:30:00.000000000Z", 1, "2024-03-31T01:30:00.000000000Z"},   // 02:30 skipped: 03:30
    };
    for (const auto& c : cases) {
        EXPECT_EQ(iso(calendar_.addingDays(c.days, utc(c.from))), c.expected) << c.from << " + " << c.days;
    }
}

TEST_F(CalendarTest, DateFromComponentsResolvesGapsForwardAndRepeatsToTheFirst) {
    struct Case {
        int year, month, day, hour, minute;
        const char* expected;
    };
    // Out-of-range components roll over: month 13 of 2024 gives 2025-01-01 00:00 CET, which is
    // 2024-12-31T23:00Z, and 29 February 2023 gives 1 March. The repeated 02:30 on 27 October
    // takes the earlier CEST reading, 00:30Z, not 01:30Z.
    const Case cases[] = {
        {2024, 4, 1, 16, 23, "2024-04-01T14:23:00.000000000Z"},
        {2024, 1, 15, 16, 23, "2024-01-15T15:23:00.000000000Z"},
        {2024, 3, 31, 2, 30, "2024-03-31T01:30:00.000000000Z"},    // skipped hour: 03:30 CEST
        {2024, 10, 27, 2, 30, "2024-10-27T00:30:00.000000000Z"},   // repeated hour: first (CEST)
        {2024, 13, 1, 0, 0, "2024-12-31T23:00:00.000000000Z"},     // month 13 is January 2025
        {2023, 2, 29, 8, 0, "2023-03-01T07:00:00.000000000Z"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(iso(calendar_.date(c.year, c.month, c.day, c.hour, c.minute)), c.expected)
            << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute;
    }
}

TEST_F(CalendarTest, AddingMinutesIsElapsedTime) {
    // 59 × 21 = 1239 minutes = 20h39m, and 14:23Z + 20:39 = 11:02Z the next day.
    EXPECT_EQ(iso(calendar_.addingMinutes(59 * 21, utc("2024-04-01T14:23:00Z"))), "2024-04-02T11:02:00.000000000Z");
    // Across the spring change: 01:50 CET + 20 min = 03:10 CEST.
    EXPECT_EQ(iso(calendar_.addingMinutes(20, utc("2024-03-31T00:50:00Z"))), "2024-03-31T01:10:00.000000000Z");
}

TEST_F(CalendarTest, DaysBetweenCountsWholeCalendarDays) {
    struct Case {
        const char* from;
        const char* to;
        std::int64_t days;
    };
    // The result counts whole local calendar days and truncates toward zero. Jan 1 10:00Z is 11:00
    // CET, and Mar 31 09:00Z is 11:00 CEST: exactly 90 local days. Oct 26 10:00Z (12:00 CEST) to
    // Oct 27 11:00Z (12:00 CET) is one day across 25 hours.
    const Case cases[] = {
        {"2024-01-01T10:00:00Z", "2024-01-01T10:00:00Z", 0},
        {"2024-01-01T10:00:00Z", "2024-01-02T09:59:59Z", 0},
        {"2024-01-01T10:00:00Z", "2024-01-02T10:00:00Z", 1},
        {"2024-01-01T10:00:00Z", "2024-03-30T10:00:00Z", 89},
        {"2024-01-01T10:00:00Z", "2024-03-31T09:00:00Z", 90},  // 90 days less the lost hour
        {"2024-01-01T10:00:00Z", "2024-03-31T08:59:59Z", 89},
        {"2024-10-26T10:00:00Z", "2024-10-27T10:59:59Z", 0},   // the 25-hour day
        {"2024-10-26T10:00:00Z", "2024-10-27T11:00:00Z", 1},
        {"2024-01-02T10:00:00Z", "2024-01-01T11:00:00Z", 0},   // earlier, under a day
        {"2024-01-03T10:00:00Z", "2024-01-01T10:00:00Z", -2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(calendar_.daysBetween(utc(c.from), utc(c.to)), c.days) << c.from << " -> " << c.to;
    }
}

// Every overflow, whether from adding past Date::max or Date::min or from a year the date type
// cannot reach, comes back as an empty optional instead of wrapping.
TEST_F(CalendarTest, ResultsADateCannotHoldAreNone) {
    const Date latest = Date::max();
    const Date earliest = Date::min();
    EXPECT_FALSE(calendar_.addingDays(1, latest));
    EXPECT_FALSE(calendar_.addingDays(std::numeric_limits<std::int64_t>::max(), utc("2024-01-01T00:00:00Z")));
    EXPECT_FALSE(calendar_.addingMinutes(std::numeric_limits<std::int64_t>::max() / 2, utc("2024-01-01T00:00:00Z")));
    EXPECT_FALSE(calendar_.addingMinutes(-1, earliest));
    EXPECT_FALSE(calendar_.date(1'000'000, 1, 1, 0, 0));
    EXPECT_FALSE(calendar_.date(std::numeric_limits<int>::min(), 1, 1, 0, 0));
    // Far apart but representable instants still compare without overflow.
    EXPECT_GT(calendar_.daysBetween(earliest, latest).value_or(0), 200'000);
}

// The calendar is built before either zone is set, so it must read the zone in force at each call.
// 03:00Z on 4 March is Monday (2) in UTC and 22:00 Sunday (1) in New York. There 02:30 on 10 March
// is skipped and resolves to 03:30 EDT, which is 07:30Z.
TEST(LocalCalendar, FollowsTheZoneInForce) {
    LocalCalendar calendar;
    const Date instant = utc("2024-03-04T03:00:00Z");
    {
        testing::ScopedTimeZone zone("UTC");
        EXPECT_EQ(calendar.weekday(instant), 2);
    }
    {
        testing::ScopedTimeZone zone("America/New_York");
        EXPECT_EQ(calendar.weekday(instant), 1);  // still Sunday evening
        EXPECT_EQ(iso(calendar.date(2024, 3, 10, 2, 30)), "2024-03-10T07:30:00.000000000Z");  // 03:30 EDT
    }
}

}  // namespace
}  // namespace orvane::platform
