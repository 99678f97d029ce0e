/*
 * Converts between Date instants and local wall-clock fields through the C library and builds the
 * Calendar operations on that. split separates a Date into whole seconds and a non-negative
 * fraction. The fields are adjusted as a std::tm, resolveLocal turns them back into seconds, and
 * join reattaches the fraction while rejecting seconds a Date cannot hold. Minute arithmetic skips
 * the zone and works on checked 64-bit nanoseconds. FailingCalendar checks its mutex-guarded flags
 * before delegating to a LocalCalendar.
 */
#include "platform/calendar.h"

#include <ctime>
#include <limits>
#include <vector>

namespace orvane::platform {

namespace {

using std::chrono::nanoseconds;
using std::chrono::seconds;

// The seconds a Date can hold (nanoseconds in 64 bits), with a margin.
constexpr std::int64_t kMaxSeconds = std::numeric_limits<std::int64_t>::max() / 1'000'000'000 - 1;

// Calendar work is done on the whole seconds only, so the sub-second part rides along untouched.
struct Split {
    std::time_t seconds;
    Date::duration fraction;  // in [0, 1 s)
};

Split split(Date date) {
    // Integer arithmetic: turning the whole seconds back into nanoseconds could overflow at
    // the ends of the range.
    const std::int64_t ns = std::chrono::duration_cast<nanoseconds>(date.time_since_epoch()).count();
    std::int64_t secs = ns / 1'000'000'000;
    std::int64_t rem = ns % 1'000'000'000;
    // C++ division truncates toward zero, so a negative remainder is folded into the previous
    // second: -1.5 s gives -1 and -0.5 s, then -2 and +0.5 s.
    if (rem < 0) {
        secs -= 1;
        rem += 1'000'000'000;
    }
    return {static_cast<std::time_t>(secs), std::chrono::duration_cast<Date::duration>(nanoseconds(rem))};
}

std::optional<Date> join(std::time_t secs, Date::duration fraction) {
    // Beyond about 9.2 billion seconds the conversion to nanoseconds below would overflow, so such
    // results have no value.
    if (secs > kMaxSeconds || secs < -kMaxSeconds) return std::nullopt;
    return Date(std::chrono::duration_cast<Date::duration>(seconds(secs)) + fraction);
}

std::optional<std::tm> localFields(std::time_t t) {
    std::tm fields{};
    // localtime_r returns null when the instant has no local fields, such as a year that does not
    // fit tm_year.
    if (localtime_r(&t, &fields) == nullptr) return std::nullopt;
    return fields;
}

// Only the fields that name a wall-clock time are compared, because weekday, day of year and the
// DST flag are derived from them.
bool sameWallClock(const std::tm& a, const std::tm& b) {
    return a.tm_year == b.tm_year && a.tm_mon == b.tm_mon && a.tm_mday == b.tm_mday && a.tm_hour == b.tm_hour &&
           a.tm_min == b.tm_min && a.tm_sec == b.tm_sec;
}

// The instant of a local wall-clock time (fields may be out of range and carry over).
// A time that occurs twice takes its first occurrence; a time skipped by a change of
// offset moves forward by the gap.
std::optional<std::time_t> resolveLocal(const std::tm& wanted) {
    // Normalise the fields without any zone so they can be compared afterwards.
    std::tm normal = wanted;
    normal.tm_isdst = 0;
    // timegm fills tm_wday in on success, so a value still negative afterwards marks failure; the
    // return value cannot, since -1 is also a valid instant.
    normal.tm_wday = -1;
    // timegm reads the fields as UTC and normalises them in place, so January 32 becomes February
    // 1; this gives both the comparison target and a reference instant.
    const std::time_t naive = timegm(&normal);
    if (normal.tm_wday < 0) return std::nullopt;

    std::vector<std::time_t> exact;
    std::vector<std::time_t> nearby;
    // Near an offset change, asking mktime with the DST flag unknown, off and on can give
    // different instants; each one is read back to see what it really names.
    for (int isdst : {-1, 0, 1}) {
        std::tm candidate = normal;
        candidate.tm_isdst = isdst;
        candidate.tm_wday = -1;
        const std::time_t t = mktime(&candidate);
        if (candidate.tm_wday < 0) continue;
        auto back = localFields(t);
        if (!back) continue;
        // A candidate that reads back as the wanted time is a real occurrence, and two different
        // ones mean the time occurs twice.
        if (sameWallClock(*back, normal)) {
            exact.push_back(t);
        } else if (t - naive <= 26 * 3600 && naive - t <= 26 * 3600) {
            nearby.push_back(t);
        }
    }
    if (!exact.empty()) {
        std::time_t best = exact.front();
        // The earliest exact candidate is the first occurrence of a repeated time.
        for (std::time_t t : exact) best = std::min(best, t);
        return best;
    }
    if (!nearby.empty()) {
        std::time_t best = nearby.front();
        // For a skipped time the latest shifted candidate is taken, which moves it forward past
        // the gap.
        for (std::time_t t : nearby) best = std::max(best, t);
        return best;
    }
    return std::nullopt;
}

// Guards each narrowing into the int fields of std::tm.
bool fitsInt(std::int64_t v) {
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

}  // namespace

// Works for any Calendar through components(), and has no value whenever that has none.
std::optional<int> Calendar::weekday(Date date) const {
    auto c = components(date);
    if (!c) return std::nullopt;
    return c->weekday;
}

// Only the whole seconds reach localtime_r, so the fraction is dropped; year and month are shifted
// from std::tm's offsets of 1900 and 0.
std::optional<DateComponents> LocalCalendar::components(Date date) const {
    auto fields = localFields(split(date).seconds);
    if (!fields) return std::nullopt;
    DateComponents c;
    c.year = fields->tm_year + 1900;
    c.month = fields->tm_mon + 1;
    c.day = fields->tm_mday;
    c.hour = fields->tm_hour;
    c.minute = fields->tm_min;
    c.second = fields->tm_sec;
    // tm_wday counts from 0 = Sunday, giving 1 = Sunday through 7 = Saturday.
    c.weekday = fields->tm_wday + 1;
    return c;
}

std::optional<Date> LocalCalendar::addingDays(std::int64_t days, Date date) const {
    const Split parts = split(date);
    auto fields = localFields(parts.seconds);
    if (!fields) return std::nullopt;
    // Beyond a few hundred thousand days no Date can hold the result anyway.
    if (days > 200'000'000 || days < -200'000'000) return std::nullopt;
    // With the bound above this sum stays within int (200,000,000 + 31); the carry into months and
    // years is left to resolveLocal, so January 31 plus 1 day becomes February 1.
    fields->tm_mday += static_cast<int>(days);
    auto resolved = resolveLocal(*fields);
    if (!resolved) return std::nullopt;
    return join(*resolved, parts.fraction);
}

std::optional<Date> LocalCalendar::addingMinutes(std::int64_t minutes, Date date) const {
    std::int64_t ns = 0;
    std::int64_t sum = 0;
    // One minute is 60,000,000,000 ns, so more than 153,722,867 minutes either way overflows and
    // gives no value.
    if (__builtin_mul_overflow(minutes, std::int64_t{60'000'000'000}, &ns)) return std::nullopt;
    const std::int64_t base = std::chrono::duration_cast<nanoseconds>(date.time_since_epoch()).count();
    if (__builtin_add_overflow(base, ns, &sum)) return std::nullopt;
    return Date(std::chrono::duration_cast<Date::duration>(nanoseconds(sum)));
}

std::optional<Date> LocalCalendar::date(int year, int month, int day, int hour, int minute) const {
    // Subtracting in 64 bits keeps INT_MIN from overflowing; fitsInt then rejects whatever std::tm
    // cannot hold. Out-of-range fields carry over, so month 13 of 2024 is January 2025.
    const std::int64_t tmYear = static_cast<std::int64_t>(year) - 1900;
    const std::int64_t tmMonth = static_cast<std::int64_t>(month) - 1;
    if (!fitsInt(tmYear) || !fitsInt(tmMonth)) return std::nullopt;
    std::tm fields{};
    fields.tm_year = static_cast<int>(tmYear);
    fields.tm_mon = static_cast<int>(tmMonth);
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = 0;
    auto resolved = resolveLocal(fields);
    if (!resolved) return std::nullopt;
    return join(*resolved, Date::duration::zero());
}

// The answer is found by probing addingDays from `from`, so it agrees with day arithmetic across
// offset changes.
std::optional<std::int64_t> LocalCalendar::daysBetween(Date from, Date to) const {
    // Start from the elapsed time in whole days; a change of offset moves the answer by
    // at most one day either way.
    const std::int64_t elapsed = split(to).seconds - split(from).seconds;
    // First guess: whole elapsed seconds divided by 86,400, truncated toward zero.
    std::int64_t n = elapsed / 86'400;
    // At most eight one-day corrections are made; if they run out, the last n is returned without
    // a final check.
    for (int step = 0; step < 8; ++step) {
        // Across a 23-hour day, from Saturday 12:00 to Sunday 12:00 is 82,800 s, so n starts at 0.
        // From + 1 day is Sunday 12:00 <= to, so n becomes 1. From + 2 days lies past `to` while
        // from + 1 day does not, so 1 is returned.
        if (to >= from) {
            // A day beyond what a Date can hold is beyond `to` as well.
            auto next = addingDays(n + 1, from);
            if (next && *next <= to) {
                ++n;
                continue;
            }
            auto here = addingDays(n, from);
            if (!here) return std::nullopt;
            // Decreasing stops at 0, so a later `to` never yields a negative count.
            if (n > 0 && *here > to) {
                --n;
                continue;
            }
        } else {
            auto next = addingDays(n - 1, from);
            if (next && *next >= to) {
                --n;
                continue;
            }
            auto here = addingDays(n, from);
            if (!here) return std::nullopt;
            // Increasing stops at 0, so an earlier `to` never yields a positive count.
            if (n < 0 && *here < to) {
                ++n;
                continue;
            }
        }
        // Neither neighbour moved n, so it is the answer.
        return n;
    }
    return n;
}

// Flags change under mutex_, so tests may toggle them while other threads use the calendar.
void FailingCalendar::failAddingDays(bool fail) {
    std::lock_guard lock(mutex_);
    failAddingDays_ = fail;
}

void FailingCalendar::failDate(bool fail) {
    std::lock_guard lock(mutex_);
    failDate_ = fail;
}

void FailingCalendar::failDaysBetween(bool fail) {
    std::lock_guard lock(mutex_);
    failDaysBetween_ = fail;
}

void FailingCalendar::failAddingMinutes(std::set<std::int64_t> minutes) {
    std::lock_guard lock(mutex_);
    failMinutes_ = std::move(minutes);
}

// Never made to fail, so weekday() always follows the local calendar.
std::optional<DateComponents> FailingCalendar::components(Date date) const { return local_.components(date); }

std::optional<Date> FailingCalendar::addingDays(std::int64_t days, Date date) const {
    {
        std::lock_guard lock(mutex_);
        // The lock covers only the flag check. local_.daysBetween calls LocalCalendar's own
        // addingDays, so failAddingDays does not make daysBetween fail.
        if (failAddingDays_) return std::nullopt;
    }
    return local_.addingDays(days, date);
}

std::optional<Date> FailingCalendar::addingMinutes(std::int64_t minutes, Date date) const {
    {
        std::lock_guard lock(mutex_);
        if (failMinutes_.contains(minutes)) return std::nullopt;
    }
    return local_.addingMinutes(minutes, date);
}

std::optional<Date> FailingCalendar::date(int year, int month, int day, int hour, int minute) const {
    {
        std::lock_guard lock(mutex_);
        if (failDate_) return std::nullopt;
    }
    return local_.date(year, month, day, hour, minute);
}

std::optional<std::int64_t> FailingCalendar::daysBetween(Date from, Date to) const {
    {
        std::lock_guard lock(mutex_);
        if (failDaysBetween_) return std::nullopt;
    }
    return local_.daysBetween(from, to);
}

}  // namespace orvane::platform
