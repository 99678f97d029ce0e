/*
 * Converts between Date instants, kept as nanoseconds since the epoch (the static_assert holds
 * this), and fixed-form UTC text. formatIsoDate splits the count into a calendar day and a time of
 * day, prints the whole seconds, then slips a nine-digit fraction in before the 'Z'. parseIsoDate
 * checks each fixed position with digitsAt and scales a fraction of 1 to 9 digits to nanoseconds.
 * It then validates the calendar date and refuses any second count that would overflow once
 * multiplied by a billion.
 */
#include "platform/iso_date.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <type_traits>

namespace orvane::platform {

namespace {

using std::chrono::nanoseconds;
static_assert(std::is_same_v<Date::duration, nanoseconds>, "dates are kept in nanoseconds");

// Reads exactly `count` decimal digits from `pos`. It fails when the text is too short or any
// character is not a digit, and `out` is then left untouched. Callers ask for at most 4 digits, so
// the value fits in an int.
bool digitsAt(std::string_view text, std::size_t pos, std::size_t count, int& out) {
    if (pos + count > text.size()) return false;
    int value = 0;
    for (std::size_t i = pos; i < pos + count; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    out = value;
    return true;
}

}  // namespace

std::string formatIsoDate(Date date) {
    using namespace std::chrono;
    const auto ns = duration_cast<nanoseconds>(date.time_since_epoch());
    // floor rounds down, not toward zero, so inDay is never negative before the epoch: -1 ns gives
    // day 1969-12-31 and inDay 23:59:59.999999999.
    const auto day = floor<days>(ns);
    const year_month_day ymd{sys_days{day}};
    const auto inDay = ns - day;  // [0, 1 day)
    const auto h = duration_cast<hours>(inDay);
    const auto m = duration_cast<minutes>(inDay - h);
    const auto s = duration_cast<seconds>(inDay - h - m);
    const auto frac = inDay - h - m - s;
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()),
                  static_cast<int>(h.count()), static_cast<int>(m.count()), static_cast<int>(s.count()));
    std::string text(buf);
    std::snprintf(buf, sizeof buf, ".%09lld", static_cast<long long>(frac.count()));
    // Inserts before the final 'Z', so "...T09:30:05Z" becomes "...T09:30:05.123456789Z".
    text.insert(text.size() - 1, buf);
    return text;
}

std::optional<Date> parseIsoDate(std::string_view text) {
    using namespace std::chrono;
    int y, mo, d, h, mi, s;
    // "YYYY-MM-DDTHH:MM:SSZ" is 20 characters, the shortest form accepted.
    if (text.size() < 20 || text.back() != 'Z') return std::nullopt;
    if (!digitsAt(text, 0, 4, y) || text[4] != '-' || !digitsAt(text, 5, 2, mo) || text[7] != '-' ||
        !digitsAt(text, 8, 2, d) || text[10] != 'T' || !digitsAt(text, 11, 2, h) || text[13] != ':' ||
        !digitsAt(text, 14, 2, mi) || text[16] != ':' || !digitsAt(text, 17, 2, s)) {
        return std::nullopt;
    }
    std::int64_t fraction = 0;
    const std::size_t end = text.size() - 1;  // index of 'Z'
    if (end != 19) {
        // The digits lie between the '.' at index 19 and the 'Z'. For ".5Z", end is 21 and digits
        // is 1, and the loop below scales 5 by 10^8 to 500000000 ns. A bare ".Z" gives 0 digits
        // and is refused.
        const std::size_t digits = end - 20;
        if (text[19] != '.' || digits < 1 || digits > 9) return std::nullopt;
        int part;
        for (std::size_t i = 20; i < end; ++i) {
            if (!digitsAt(text, i, 1, part)) return std::nullopt;
            fraction = fraction * 10 + part;
        }
        for (std::size_t i = digits; i < 9; ++i) fraction *= 10;
    }
    // A leap second (60) is refused; the four year digits limit years to 0000..9999.
    if (h > 23 || mi > 59 || s > 59) return std::nullopt;
    const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
    if (!ymd.ok()) return std::nullopt;

    // Whole seconds since the epoch fit easily in 64 bits for years 0..9999; the
    // nanosecond count may not, so check before scaling.
    const std::int64_t secs = static_cast<std::int64_t>(sys_days{ymd}.time_since_epoch().count()) * 86400 +
                              h * 3600 + mi * 60 + s;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t kBillion = 1'000'000'000;
    // Subtracting the fraction before dividing keeps secs * kBillion + fraction at or below kMax.
    // The fraction is never negative, so only the product bounds the low end.
    if (secs > (kMax - fraction) / kBillion || secs < kMin / kBillion + 1) return std::nullopt;
    return Date{nanoseconds{secs * kBillion + fraction}};
}

}  // namespace orvane::platform
