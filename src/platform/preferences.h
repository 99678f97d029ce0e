#pragma once
// The app's key-value preference store: typed values, written at once on each change.

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/clock.h"

namespace orvane::platform {

class PrefValue {
public:
    using Array = std::vector<PrefValue>;
    enum class Kind { boolean, integer, real, text, date, array };

    PrefValue(bool v) : v_(v) {}                       // NOLINT
    PrefValue(std::int64_t v) : v_(v) {}               // NOLINT
    PrefValue(int v) : v_(std::int64_t{v}) {}          // NOLINT
    PrefValue(double v) : v_(v) {}                     // NOLINT
    PrefValue(std::string v) : v_(std::move(v)) {}     // NOLINT
    PrefValue(const char* v) : v_(std::string(v)) {}   // NOLINT
    PrefValue(Date v) : v_(v) {}                       // NOLINT
    PrefValue(Array v) : v_(std::move(v)) {}           // NOLINT

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isBool() const { return kind() == Kind::boolean; }
    bool isInteger() const { return kind() == Kind::integer; }
    bool isReal() const { return kind() == Kind::real; }
    bool isText() const { return kind() == Kind::text; }
    bool isDate() const { return kind() == Kind::date; }
    bool isArray() const { return kind() == Kind::array; }

    bool asBool() const { return std::get<bool>(v_); }
    std::int64_t asInteger() const { return std::get<std::int64_t>(v_); }
    double asReal() const { return std::get<double>(v_); }
    const std::string& asText() const { return std::get<std::string>(v_); }
    Date asDate() const { return std::get<Date>(v_); }
    const Array& asArray() const { return std::get<Array>(v_); }

    friend bool operator==(const PrefValue& a, const PrefValue& b) { return a.v_ == b.v_; }

private:
    std::variant<bool, std::int64_t, double, std::string, Date, Array> v_;
};

// The store the app uses in place of the phone's standard preferences.
// Reads follow the usual rules: a missing key reads as false / 0 / no value.
class PreferenceStore {
public:
    virtual ~PreferenceStore() = default;

    virtual std::optional<PrefValue> objectForKey(std::string_view key) const = 0;
    virtual void setObject(std::string_view key, PrefValue value) = 0;
    virtual void removeObject(std::string_view key) = 0;

    // true for a stored true, a non-zero number, or the texts "YES"/"true"/"1" (any case);
    // false otherwise.
    bool boolForKey(std::string_view key) const;
    // the integer; a real truncated toward zero; a boolean as 0/1; a text holding a
    // decimal integer; 0 for anything else or a missing key.
    std::int64_t integerForKey(std::string_view key) const;
    // the text; a number in its decimal form; no value otherwise.
    std::optional<std::string> stringForKey(std::string_view key) const;
    // the list when the stored value is a list; no value otherwise.
    std::optional<PrefValue::Array> arrayForKey(std::string_view key) const;

    void setBool(std::string_view key, bool value) { setObject(key, PrefValue(value)); }
    void setInteger(std::string_view key, std::int64_t value) { setObject(key, PrefValue(value)); }
};

// In-memory store for tests. Counts writes so tests can see what was stored and when.
class MemoryPreferences final : public PreferenceStore {
public:
    std::optional<PrefValue> objectForKey(std::string_view key) const override;
    void setObject(std::string_view key, PrefValue value) override;
    void removeObject(std::string_view key) override;

    std::size_t writeCount() const;
    std::vector<std::string> writtenKeys() const;  // in write order

private:
    mutable std::mutex mutex_;
    std::map<std::string, PrefValue, std::less<>> values_;
    std::vector<std::string> written_;
};

// The process-wide standard store (installed by the app at start-up; tests install their own).
PreferenceStore& standardPreferences();
void setStandardPreferences(PreferenceStore* store);

}  // namespace orvane::platform
