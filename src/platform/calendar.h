#pragma once
// Calendar arithmetic in the local time zone (TZ respected).
// Day arithmetic keeps the wall-clock time, so a day across a daylight-saving change
// is 23 or 25 hours long; minute arithmetic is elapsed time.

#include <cstdint>
#include <mutex>
#include <optional>
#include <set>

#include "platform/clock.h"

namespace orvane::platform {

struct DateComponents {
    int year = 0;
    int month = 0;    // 1 ... 12
    int day = 0;      // 1 ... 31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int weekday = 0;  // 1 = Sunday ... 7 = Saturday
};

class Calendar {
public:
    virtual ~Calendar() = default;

    // The local date components of `date`; no value when the zone cannot express it.
    virtual std::optional<DateComponents> components(Date date) const = 0;
    // 1 = Sunday, 2 = Monday, ... 7 = Saturday; no value as for components().
    std::optional<int> weekday(Date date) const;

    // `date` moved by `days` calendar days at the same local time of day (sub-second part
    // kept). A local time skipped by a daylight-saving change moves forward by the gap;
    // a repeated local time takes its first occurrence.
    virtual std::optional<Date> addingDays(std::int64_t days, Date date) const = 0;
    // `date` plus `minutes` minutes of elapsed time.
    virtual std::optional<Date> addingMinutes(std::int64_t minutes, Date date) const = 0;
    // The local time year-month-day hour:minute:00 (out-of-range fields carry over).
    virtual std::optional<Date> date(int year, int month, int day, int hour, int minute) const = 0;
    // Whole calendar days from `from` to `to`: the largest n with from + n days <= to
    // (negative and truncated toward zero when `to` is earlier).
    virtual std::optional<std::int64_t> daysBetween(Date from, Date to) const = 0;
};

// The process's local time zone, read through the C library (localtime_r / mktime).
// Thread-safe.
class LocalCalendar final : public Calendar {
public:
    std::optional<DateComponents> components(Date date) const override;
    std::optional<Date> addingDays(std::int64_t days, Date date) const override;
    std::optional<Date> addingMinutes(std::int64_t minutes, Date date) const override;
    std::optional<Date> date(int year, int month, int day, int hour, int minute) const override;
    std::optional<std::int64_t> daysBetween(Date from, Date to) const override;
};

// Test calendar: the local calendar, with chosen operations made to fail.
class FailingCalendar final : public Calendar {
public:
    void failAddingDays(bool fail);
    void failDate(bool fail);
    void failDaysBetween(bool fail);
    // Fails addingMinutes for these minute amounts.
    void failAddingMinutes(std::set<std::int64_t> minutes);

    std::optional<DateComponents> components(Date date) const override;
    std::optional<Date> addingDays(std::int64_t days, Date date) const override;
    std::optional<Date> addingMinutes(std::int64_t minutes, Date date) const override;
    std::optional<Date> date(int year, int month, int day, int hour, int minute) const override;
    std::optional<std::int64_t> daysBetween(Date from, Date to) const override;

private:
    LocalCalendar local_;
    mutable std::mutex mutex_;
    bool failAddingDays_ = false;
    bool failDate_ = false;
    bool failDaysBetween_ = false;
    std::set<std::int64_t> failMinutes_;
};

}  // namespace orvane::platform
