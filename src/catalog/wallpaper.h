#pragma once
// One catalogue entry, its factory, and its keyed JSON encoding.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "catalog/wallpaper_category.h"
#include "platform/clock.h"
#include "platform/random.h"

namespace orvane::catalog {

class CodingKey;

// A value record; copies never follow changes of the original.
struct Wallpaper {
    using CodingKeys = CodingKey;  // the keys of the keyed encoding (below)

    std::int64_t id = 0;          // 1...1217; identity and favourites key
    std::string name;             // "Wallpaper" + id; also the image name in the bundle
    double rating = 0;            // 3.5...5.0
    std::int64_t downloadCount = 0;
    std::int64_t shareCount = 0;
    WallpaperCategory category = WallpaperCategory::nature;
    bool isFavorite = false;
    platform::Date dateAdded{};

    // All eight fields.
    friend bool operator==(const Wallpaper&, const Wallpaper&) = default;
};

// Builds a record with random statistics: rating in [3.5, 5.0], downloadCount in
// [0, 10000], shareCount in [0, 5000], dateAdded between 30 days before `clock.now()`
// (read once) and that instant; not a favourite.
Wallpaper makeWallpaper(std::int64_t id, WallpaperCategory category, const platform::Clock& clock,
                        platform::RandomSource& random);
// The same with the system clock and the default random source.
Wallpaper makeWallpaper(std::int64_t id, WallpaperCategory category);

// The keys of the keyed encoding, one per field, in declaration order. Keys exist only
// as text; no key has an integer form.
class CodingKey {
public:
    enum Case : std::uint8_t { id, name, rating, downloadCount, shareCount, category, isFavorite, dateAdded };

    constexpr CodingKey(Case value) : value_(value) {}  // NOLINT(google-explicit-constructor)
    constexpr Case value() const { return value_; }

    // The field name.
    constexpr std::string_view stringValue() const { return kNames[value_]; }
    // Always no value.
    constexpr std::optional<int> intValue() const { return std::nullopt; }

    static constexpr std::array<CodingKey, 8> allKeys() {
        return {id, name, rating, downloadCount, shareCount, category, isFavorite, dateAdded};
    }

    // The key whose field name equals `text` exactly (letter case included), if any.
    static constexpr std::optional<CodingKey> fromString(std::string_view text) {
        for (std::size_t i = 0; i < kNames.size(); ++i) {
            if (kNames[i] == text) return CodingKey(static_cast<Case>(i));
        }
        return std::nullopt;
    }
    // Always no value.
    static constexpr std::optional<CodingKey> fromInt(int) { return std::nullopt; }

    friend constexpr bool operator==(CodingKey a, CodingKey b) { return a.value_ == b.value_; }

private:
    static constexpr std::array<std::string_view, 8> kNames = {
        "id", "name", "rating", "downloadCount", "shareCount", "category", "isFavorite", "dateAdded"};
    Case value_;
};

// Failure to encode a record (a rating JSON cannot hold).
class EncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Failure to decode a record. `key` names the offending field when there is one.
class DecodingError : public std::runtime_error {
public:
    enum class Kind { keyNotFound, typeMismatch, dataCorrupted };
    DecodingError(Kind kind, std::optional<CodingKey> key, const std::string& message)
        : std::runtime_error(message), kind_(kind), key_(key) {}
    Kind kind() const { return kind_; }
    std::optional<CodingKey> key() const { return key_; }

private:
    Kind kind_;
    std::optional<CodingKey> key_;
};

// Encoding: a JSON object with the eight keys in declaration order. id and the counts
// are integers, name text, rating a number, category its display text, isFavorite a
// boolean and dateAdded ISO-8601 UTC text with nanoseconds (2024-05-01T09:30:05.123456789Z).
// Throws EncodingError for a non-finite rating.
nlohmann::ordered_json encodeWallpaper(const Wallpaper& wallpaper);
std::string encodeWallpaperText(const Wallpaper& wallpaper);

// Reads the same keys in the same order with the same kinds (a rating may also be an
// integer). Keys beyond the eight are ignored. Throws DecodingError for a missing key,
// a value of the wrong kind, an unknown category text or an unreadable date; no partial
// record is ever returned.
Wallpaper decodeWallpaper(const nlohmann::ordered_json& json);
Wallpaper decodeWallpaperText(std::string_view text);

}  // namespace orvane::catalog

// Feeds the eight fields in declaration order; -0.0 and +0.0 hash alike.
template <>
struct std::hash<orvane::catalog::Wallpaper> {
    std::size_t operator()(const orvane::catalog::Wallpaper& wallpaper) const noexcept;
};
