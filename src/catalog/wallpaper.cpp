/*
 * Creates catalogue records with random statistics and converts them to and from JSON objects
 * keyed by CodingKey. Decoding goes through small field readers, each of which looks a key up,
 * checks its JSON kind and throws DecodingError through fail, so the first bad field stops the
 * decode with its key named. The hash specialisation folds every field, in declaration order,
 * through mix.
 */
#include "catalog/wallpaper.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/iso_date.h"

namespace orvane::catalog {

namespace {

constexpr double kMaxAgeSeconds = 2'592'000.0;  // 30 days

// One clock shared by every call of the short makeWallpaper, created on first use.
const platform::SystemClock& systemClock() {
    static const platform::SystemClock clock;
    return clock;
}

// The message names the failure and, when known, the key: a missing rating gives Cannot decode
// Wallpaper: missing key (key "rating").
[[noreturn]] void fail(DecodingError::Kind kind, std::optional<CodingKey> key, const std::string& what) {
    const std::string where = key ? " (key \"" + std::string(key->stringValue()) + "\")" : std::string();
    throw DecodingError(kind, key, "Cannot decode Wallpaper: " + what + where);
}

const nlohmann::ordered_json& field(const nlohmann::ordered_json& object, CodingKey key) {
    const auto it = object.find(std::string(key.stringValue()));
    if (it == object.end()) fail(DecodingError::Kind::keyNotFound, key, "missing key");
    return *it;
}

std::int64_t integerField(const nlohmann::ordered_json& object, CodingKey key) {
    const auto& value = field(object, key);
    // Only integer JSON values pass; 3.0 is stored as a float and fails with typeMismatch.
    if (value.is_number_integer()) {
        if (value.is_number_unsigned()) {
            const auto u = value.get<std::uint64_t>();
            // Unsigned values above the int64 maximum, such as 2^63, cannot be represented as
            // int64, so they are rejected as corrupted data.
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                fail(DecodingError::Kind::dataCorrupted, key, "integer out of range");
            }
            return static_cast<std::int64_t>(u);
        }
        return value.get<std::int64_t>();
    }
    fail(DecodingError::Kind::typeMismatch, key, "expected an integer");
}

const std::string& textField(const nlohmann::ordered_json& object, CodingKey key) {
    const auto& value = field(object, key);
    if (!value.is_string()) fail(DecodingError::Kind::typeMismatch, key, "expected text");
    // The returned reference points into `object` and is valid only while that JSON value lives.
    return value.get_ref<const std::string&>();
}

std::uint64_t mix(std::uint64_t seed, std::uint64_t value) {
    // 64-bit variant of the usual hash_combine step.
    seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 12) + (seed >> 4);
    return seed;
}

}  // namespace

Wallpaper makeWallpaper(std::int64_t id, WallpaperCategory category, const platform::Clock& clock,
                        platform::RandomSource& random) {
    Wallpaper w;
    w.id = id;
    w.name = "Wallpaper" + std::to_string(id);
    w.rating = platform::uniformReal(random, 3.5, 5.0);
    w.downloadCount = static_cast<std::int64_t>(platform::uniformBelow(random, 10001));
    w.shareCount = static_cast<std::int64_t>(platform::uniformBelow(random, 5001));
    w.category = category;
    w.isFavorite = false;
    const platform::Date now = clock.now();
    // The age is a random real number of seconds: 86400.7, for example, gives a date one day and
    // 0.7 seconds before now.
    const double ageSeconds = platform::uniformReal(random, 0.0, kMaxAgeSeconds);
    // Truncation keeps the age within 30 days.
    w.dateAdded = now - std::chrono::duration_cast<platform::Date::duration>(std::chrono::duration<double>(ageSeconds));
    return w;
}

Wallpaper makeWallpaper(std::int64_t id, WallpaperCategory category) {
    return makeWallpaper(id, category, systemClock(), platform::defaultRandom());
}

nlohmann::ordered_json encodeWallpaper(const Wallpaper& w) {
    // JSON has no number form for NaN or infinity, so such a rating is refused instead of written.
    if (!std::isfinite(w.rating)) throw EncodingError("Cannot encode Wallpaper: rating is not a finite number");
    // ordered_json keeps insertion order, so the keys come out in the order they are assigned
    // below.
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["id"] = w.id;
    json["name"] = w.name;
    json["rating"] = w.rating;
    json["downloadCount"] = w.downloadCount;
    json["shareCount"] = w.shareCount;
    json["category"] = std::string(w.category.rawValue());
    json["isFavorite"] = w.isFavorite;
    json["dateAdded"] = platform::formatIsoDate(w.dateAdded);
    return json;
}

std::string encodeWallpaperText(const Wallpaper& wallpaper) { return encodeWallpaper(wallpaper).dump(); }

Wallpaper decodeWallpaper(const nlohmann::ordered_json& json) {
    if (!json.is_object()) fail(DecodingError::Kind::typeMismatch, std::nullopt, "expected an object");
    Wallpaper w;
    w.id = integerField(json, CodingKey::id);
    w.name = textField(json, CodingKey::name);
    {
        const auto& rating = field(json, CodingKey::rating);
        if (!rating.is_number()) fail(DecodingError::Kind::typeMismatch, CodingKey::rating, "expected a number");
        // Integer JSON values are accepted here and converted, so 4 becomes 4.0.
        w.rating = rating.get<double>();
    }
    w.downloadCount = integerField(json, CodingKey::downloadCount);
    w.shareCount = integerField(json, CodingKey::shareCount);
    {
        // An unknown raw text yields no category and is reported as dataCorrupted rather than
        // typeMismatch, since the value is text as expected.
        const auto category = WallpaperCategory::fromRawValue(textField(json, CodingKey::category));
        if (!category) fail(DecodingError::Kind::dataCorrupted, CodingKey::category, "unknown category");
        w.category = *category;
    }
    {
        const auto& flag = field(json, CodingKey::isFavorite);
        if (!flag.is_boolean()) fail(DecodingError::Kind::typeMismatch, CodingKey::isFavorite, "expected a boolean");
        w.isFavorite = flag.get<bool>();
    }
    {
        const auto date = platform::parseIsoDate(textField(json, CodingKey::dateAdded));
        if (!date) fail(DecodingError::Kind::dataCorrupted, CodingKey::dateAdded, "unreadable date");
        w.dateAdded = *date;
    }
    return w;
}

Wallpaper decodeWallpaperText(std::string_view text) {
    // Parsing without exceptions turns malformed text into a discarded value, which is then
    // reported as a DecodingError like every other failure.
    auto json = nlohmann::ordered_json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) fail(DecodingError::Kind::dataCorrupted, std::nullopt, "not valid JSON");
    return decodeWallpaper(json);
}

}  // namespace orvane::catalog

std::size_t std::hash<orvane::catalog::Wallpaper>::operator()(const orvane::catalog::Wallpaper& w) const noexcept {
    using orvane::catalog::mix;
    // Equality treats -0.0 and +0.0 as equal, so both must hash as the bits of +0.0.
    const double rating = w.rating == 0.0 ? 0.0 : w.rating;  // -0.0 as +0.0
    std::uint64_t ratingBits;
    std::memcpy(&ratingBits, &rating, sizeof ratingBits);
    std::uint64_t h = 0;
    // Signed fields are cast to unsigned, which keeps the bit pattern of negative values.
    h = mix(h, static_cast<std::uint64_t>(w.id));
    h = mix(h, std::hash<std::string>{}(w.name));
    h = mix(h, ratingBits);
    h = mix(h, static_cast<std::uint64_t>(w.downloadCount));
    h = mix(h, static_cast<std::uint64_t>(w.shareCount));
    h = mix(h, std::hash<orvane::catalog::WallpaperCategory>{}(w.category));
    h = mix(h, w.isFavorite ? 1u : 0u);
    // The date contributes its tick count since the epoch, so records with equal dates hash alike.
    h = mix(h, static_cast<std::uint64_t>(w.dateAdded.time_since_epoch().count()));
    return static_cast<std::size_t>(h);
}
