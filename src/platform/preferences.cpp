/*
 * Implements the typed readers shared by every PreferenceStore, which fetch one PrefValue through
 * the virtual objectForKey and convert it between kinds. It also holds the in-memory store and the
 * process-wide store pointer. MemoryPreferences guards its map and its write log with one mutex,
 * so each call is atomic on its own. standardPreferences may be called only after
 * setStandardPreferences has installed a store; the pointer is not owned, so the store must
 * outlive every caller.
 */
#include "platform/preferences.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace orvane::platform {

namespace {
// Not owned; null until setStandardPreferences runs, and read with acquire so a store built before
// installation is seen fully built.
std::atomic<PreferenceStore*> gStandard{nullptr};

// ASCII-only case folding: bytes outside A–Z compare as they are, so "TRUE" matches "true" but
// non-ASCII letters must match exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// Skips leading spaces and tabs and one '+', which from_chars would reject. A value outside the
// int64 range or a text with no leading digits gives no value, e.g. " +42" gives 42 and "abc"
// none.
std::optional<std::int64_t> parseInteger(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end == text.data()) return std::nullopt;
    return value;
}
}  // namespace

bool PreferenceStore::boolForKey(std::string_view key) const {
    auto value = objectForKey(key);
    if (!value) return false;
    switch (value->kind()) {
        case PrefValue::Kind::boolean: return value->asBool();
        case PrefValue::Kind::integer: return value->asInteger() != 0;
        case PrefValue::Kind::real: return value->asReal() != 0.0;
        case PrefValue::Kind::text: {
            const auto& t = value->asText();
            // Numeric texts count by value, so "0" and "-0" are false while "2" and "-1" are true;
            // an unparsable text such as "no" falls back to 0 and reads false.
            return equalsIgnoringCase(t, "yes") || equalsIgnoringCase(t, "true") || parseInteger(t).value_or(0) != 0;
        }
        // Dates and lists never read as true.
        default: return false;
    }
}

std::int64_t PreferenceStore::integerForKey(std::string_view key) const {
    auto value = objectForKey(key);
    if (!value) return 0;
    switch (value->kind()) {
        case PrefValue::Kind::integer: return value->asInteger();
        case PrefValue::Kind::boolean: return value->asBool() ? 1 : 0;
        case PrefValue::Kind::real: {
            const double d = value->asReal();
            if (!std::isfinite(d)) return 0;
            // 9.2233720368547758e18 is 2^63, the first double above the int64 range; casting it or
            // anything larger would be undefined, so it clamps, e.g. 1e19 gives the int64 maximum.
            // Below, the cast truncates toward zero: -2.7 gives -2.
            if (d >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
            if (d <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
            return static_cast<std::int64_t>(d);
        }
        // A text that is not a decimal integer, or overflows int64, reads as 0.
        case PrefValue::Kind::text: return parseInteger(value->asText()).value_or(0);
        default: return 0;
    }
}

std::optional<std::string> PreferenceStore::stringForKey(std::string_view key) const {
    auto value = objectForKey(key);
    if (!value) return std::nullopt;
    switch (value->kind()) {
        case PrefValue::Kind::text: return value->asText();
        case PrefValue::Kind::integer: return std::to_string(value->asInteger());
        case PrefValue::Kind::real: {
            char buf[64];
            // %.17g prints enough digits to read back the same double, so 0.1 becomes
            // "0.10000000000000001".
            std::snprintf(buf, sizeof buf, "%.17g", value->asReal());
            return std::string(buf);
        }
        case PrefValue::Kind::boolean: return std::string(value->asBool() ? "1" : "0");
        // Dates and lists have no text form here.
        default: return std::nullopt;
    }
}

std::optional<PrefValue::Array> PreferenceStore::arrayForKey(std::string_view key) const {
    auto value = objectForKey(key);
    if (!value || !value->isArray()) return std::nullopt;
    return value->asArray();
}

std::optional<PrefValue> MemoryPreferences::objectForKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void MemoryPreferences::setObject(std::string_view key, PrefValue value) {
    std::lock_guard lock(mutex_);
    // Records the key on every set, even when the value is unchanged.
    values_.insert_or_assign(std::string(key), std::move(value));
    written_.emplace_back(key);
}

void MemoryPreferences::removeObject(std::string_view key) {
    std::lock_guard lock(mutex_);
    // A remove is logged as a write even when the key was absent, so writeCount counts calls, not
    // changes.
    if (auto it = values_.find(key); it != values_.end()) values_.erase(it);
    written_.emplace_back(key);
}

std::size_t MemoryPreferences::writeCount() const {
    std::lock_guard lock(mutex_);
    return written_.size();
}

std::vector<std::string> MemoryPreferences::writtenKeys() const {
    std::lock_guard lock(mutex_);
    // Returns a copy, so callers can inspect it without holding the lock.
    return written_;
}

PreferenceStore& standardPreferences() {
    PreferenceStore* store = gStandard.load(std::memory_order_acquire);
    // With no store installed this aborts rather than returning a reference to nothing.
    if (store == nullptr) {
        std::fputs("orvane: no preference store installed\n", stderr);
        std::abort();
    }
    return *store;
}

// Release pairs with the acquire in standardPreferences; passing null makes later
// standardPreferences calls abort.
void setStandardPreferences(PreferenceStore* store) { gStandard.store(store, std::memory_order_release); }

}  // namespace orvane::platform
