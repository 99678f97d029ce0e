/*
 * Tests conversion of Date to and from ISO 8601 text in UTC. Formatting always writes nine
 * fraction digits and a Z. Parsing accepts zero to nine fraction digits, but only the exact form
 * with an upper-case T and a Z, real calendar dates and times, and years a Date can hold.
 */
#include "platform/iso_date.h"

#include <gtest/gtest.h>

#include <chrono>

namespace orvane::platform {
namespace {

using namespace std::chrono;

// Builds a Date from a calendar day plus an offset within it; a day before 1970 gives a negative
// count.
Date at(sys_days day, nanoseconds inDay = {}) { return Date{day.time_since_epoch() + inDay}; }

TEST(IsoDate, FormatsUtcWithNineFractionDigitsAndParsesBack) {
    struct Case {
        Date date;
        const char* text;
    };
    const Case cases[] = {
        {Date{}, "1970-01-01T00:00:00.000000000Z"},
        {at(2024y / May / 1, 9h + 30min + 5s + 123456789ns), "2024-05-01T09:30:05.123456789Z"},
        {at(2024y / February / 29, 23h + 59min + 59s + 999999999ns), "2024-02-29T23:59:59.999999999Z"},
        {at(1969y / December / 31, 23h + 59min + 59s + 1ns), "1969-12-31T23:59:59.000000001Z"},
    };
    // The 1969 case lies 999999999 ns before the epoch. Formatting must round down to second 59
    // with a fraction of 000000001, not round toward zero.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(formatIsoDate(c.date), c.text);
        EXPECT_EQ(parseIsoDate(c.text), c.date);
    }
}

TEST(IsoDate, AcceptsShorterFractionsOrNone) {
    EXPECT_EQ(parseIsoDate("2024-05-01T09:30:05Z"), at(2024y / May / 1, 9h + 30min + 5s));
    // A short fraction counts as if padded with zeros: .5 is 500 ms and .123 is 123 ms.
    EXPECT_EQ(parseIsoDate("2024-05-01T09:30:05.5Z"), at(2024y / May / 1, 9h + 30min + 5s + 500ms));
    EXPECT_EQ(parseIsoDate("2024-05-01T09:30:05.123Z"), at(2024y / May / 1, 9h + 30min + 5s + 123ms));
}

TEST(IsoDate, RejectsAnythingElse) {
    const char* bad[] = {
        "",
        "yesterday",
        "2024-05-01T09:30:05",              // no zone
        "2024-05-01T09:30:05+00:00",        // only Z
        "2024-05-01t09:30:05Z",             // lower-case separator
        "2024-05-01 09:30:05Z",
        "2024-13-01T09:30:05Z",             // month 13
        "2023-02-29T09:30:05Z",             // not a leap year
        "2024-05-01T24:00:00Z",
        "2024-05-01T09:60:00Z",
        "2024-05-01T09:30:60Z",
        "2024-05-01T09:30:05.Z",            // empty fraction
        "2024-05-01T09:30:05.1234567890Z",  // ten digits
        "2024-05-01T09:30:05.12a4Z",
        "2024-05-01T09:30:05ZZ",
        "+024-05-01T09:30:05Z",
        "2300-01-01T00:00:00Z",             // beyond what a date holds
        "1600-01-01T00:00:00Z",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // Years 2300 and 1600 are well formed but outside what a Date holds, so they parse to
        // nullopt like malformed text.
        EXPECT_EQ(parseIsoDate(text), std::nullopt);
    }
}

}  // namespace
}  // namespace orvane::platform
