/*
 * Checks the wallpaper record and its coding. makeWallpaper names a record after its id and draws
 * a rating, a download count, a share count and an age from a random source and a clock.
 * WallpaperCategory maps eight cases to raw texts that differ from the case names. Equality and
 * hashing cover every field. The JSON coding writes eight keys in a fixed order and refuses bad
 * input with a typed error that names the key. Tests that inject FixedClock and SequenceRandom pin
 * exact values, while the overload without them is checked only against ranges.
 */
#include "catalog/wallpaper.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>
#include <unordered_set>

namespace orvane::catalog {
namespace {

using namespace std::chrono;
using platform::Date;

// The largest word lands every statistic at the top of its range: rating 5.0, 10000 downloads,
// 5000 shares and the oldest age.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
const Date kNow = Date{sys_days{2024y / May / 1}.time_since_epoch() + 12h};

TEST(MakeWallpaper, NamesTheRecordAndDrawsItsStatisticsInOrder) {
    // Each draw takes one word here: rating, downloadCount, shareCount, then the age.
    struct Case {
        const char* what;
        std::uint64_t word;
        double rating;
        std::int64_t downloads, shares;
        Date dateAdded;
    };
    // The middle word 2^63 lands each statistic at half its span: rating 3.5 + 1.5 / 2 = 4.25,
    // 5000 of 10000 downloads, 2500 of 5000 shares and 15 of 30 days of age. The word 1 gives the
    // bottom of every range, including no age at all.
    const Case cases[] = {
        {"smallest draws", 1, 3.5, 0, 0, kNow},
        {"largest draws", kMax, 5.0, 10000, 5000, kNow - hours(24 * 30)},
        {"middle draws", std::uint64_t{1} << 63, 4.25, 5000, 2500, kNow - hours(24 * 15)},
    };
    platform::FixedClock clock(kNow);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case supplies a single word, and the test expects exactly four draws afterwards, so
        // an extra draw or a skipped one fails the case.
        platform::SequenceRandom random({c.word});
        const Wallpaper w = makeWallpaper(7, WallpaperCategory::space, clock, random);
        EXPECT_EQ(w.id, 7);
        EXPECT_EQ(w.name, "Wallpaper7");
        EXPECT_EQ(w.category.rawValue(), "Sci-Fi");
        EXPECT_FALSE(w.isFavorite);
        EXPECT_EQ(w.rating, c.rating);
        EXPECT_EQ(w.downloadCount, c.downloads);
        EXPECT_EQ(w.shareCount, c.shares);
        EXPECT_EQ(w.dateAdded, c.dateAdded);
        EXPECT_EQ(random.taken(), 4u);
    }
}

TEST(MakeWallpaper, NameIsThePlainDecimalId) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {1, "Wallpaper1"}, {7, "Wallpaper7"}, {10, "Wallpaper10"}, {1000, "Wallpaper1000"}, {1217, "Wallpaper1217"}};
    // This overload takes no clock or random source, but the name does not depend on them: the
    // plain decimal id, with no padding or digit grouping.
    for (const auto& [id, name] : cases) EXPECT_EQ(makeWallpaper(id, WallpaperCategory::nature).name, name);
}

TEST(MakeWallpaper, SystemDrawsStayInRangeAndDiffer) {
    std::unordered_set<Wallpaper> seen;
    // These use the system clock and random source, so only ranges can be checked, over 2000
    // draws.
    for (int i = 0; i < 2000; ++i) {
        const Date before = system_clock::now();
        const Wallpaper w = makeWallpaper(42, WallpaperCategory::dark);
        const Date after = system_clock::now();
        ASSERT_GE(w.rating, 3.5);
        ASSERT_LE(w.rating, 5.0);
        ASSERT_GE(w.downloadCount, 0);
        ASSERT_LE(w.downloadCount, 10000);
        ASSERT_GE(w.shareCount, 0);
        ASSERT_LE(w.shareCount, 5000);
        ASSERT_LE(w.dateAdded, after);
        // 2,592,000 s is 30 × 86,400 s, the 30-day age span. Reading the clock before and after
        // the call brackets the instant the call itself reads.
        ASSERT_GE(w.dateAdded, before - seconds(2'592'000));
        seen.insert(w);
    }
    // This passes only if no two of the 2000 draws repeat all four statistics. It relies on both
    // std::hash<Wallpaper> and == to tell records apart.
    EXPECT_EQ(seen.size(), 2000u) << "records of the same id and category differ by their statistics";
}

// Four raw texts differ from their case names (space is "Sci-Fi", city is "Urban", animals is
// "Textures", dark is "Monochrome"), so stored text goes through rawValue, and fromRawValue
// inverts it case by case.
TEST(WallpaperCategory, RawValuesAndCasesInDeclarationOrder) {
    using C = WallpaperCategory;
    const std::pair<C, const char*> expected[] = {
        {C::nature, "Nature"},   {C::abstract, "Abstract"},   {C::space, "Sci-Fi"},     {C::city, "Urban"},
        {C::animals, "Textures"}, {C::minimal, "Minimalist"}, {C::dark, "Monochrome"}, {C::colorful, "Colorful"},
    };
    const auto all = C::allCases();
    ASSERT_EQ(all.size(), 8u);
    for (std::size_t i = 0; i < all.size(); ++i) {
        EXPECT_EQ(all[i], expected[i].first);
        EXPECT_EQ(all[i].rawValue(), expected[i].second);
        EXPECT_EQ(C::fromRawValue(expected[i].second), expected[i].first);
    }
}

TEST(WallpaperCategory, FromRawValueMatchesWholeTextOnly) {
    // Matching is exact: no trimming, no case folding, and a case name such as "space" is refused.
    // Empty text also gives none.
    const char* none[] = {"space", "Space", "sci-fi", "Nature ", "nature", "", "Sci-Fi\n", "SciFi"};
    for (const char* text : none) {
        SCOPED_TRACE(text);
        EXPECT_EQ(WallpaperCategory::fromRawValue(text), std::nullopt);
    }
    // Distinct categories must hash apart, at least for this pair.
    EXPECT_NE(std::hash<WallpaperCategory>{}(WallpaperCategory::space),
              std::hash<WallpaperCategory>{}(WallpaperCategory::city));
}

// Every field is away from its default. The date has a sub-second part: one second minus
// 0.123456789 s leaves the .876543211 that the encoding test expects.
Wallpaper sample() {
    return Wallpaper{1065, "Wallpaper1065", 4.75, 9000, 12, WallpaperCategory::colorful, true,
                     kNow - nanoseconds(123456789)};
}

TEST(WallpaperValue, EqualityCoversEveryFieldAndEqualRecordsHashAlike) {
    const Wallpaper base = sample();
    // Each change moves one field by its smallest step (the next double up, one nanosecond, one
    // count), so a field left out of == or of the hash is caught.
    const std::pair<const char*, std::function<void(Wallpaper&)>> changes[] = {
        {"id", [](Wallpaper& w) { w.id = 1066; }},
        {"name", [](Wallpaper& w) { w.name = "Wallpaper1066"; }},
        {"rating", [](Wallpaper& w) { w.rating = std::nextafter(4.75, 5.0); }},
        {"downloadCount", [](Wallpaper& w) { ++w.downloadCount; }},
        {"shareCount", [](Wallpaper& w) { ++w.shareCount; }},
        {"category", [](Wallpaper& w) { w.category = WallpaperCategory::dark; }},
        {"isFavorite", [](Wallpaper& w) { w.isFavorite = false; }},
        {"dateAdded", [](Wallpaper& w) { w.dateAdded += nanoseconds(1); }},
    };
    const std::hash<Wallpaper> hash;
    for (const auto& [field, change] : changes) {
        SCOPED_TRACE(field);
        Wallpaper other = base;
        EXPECT_TRUE(other == base);
        EXPECT_EQ(hash(other), hash(base));
        change(other);
        EXPECT_FALSE(other == base);
        EXPECT_NE(hash(other), hash(base));
    }

    // +0.0 and -0.0 compare equal as doubles but differ in their bits, so the hash must treat them
    // alike to stay consistent with ==.
    Wallpaper positive = base, negative = base;
    positive.rating = 0.0;
    negative.rating = -0.0;
    EXPECT_TRUE(positive == negative);
    EXPECT_EQ(hash(positive), hash(negative));
}

TEST(CodingKey, TextFormsOnly) {
    const char* names[] = {"id", "name", "rating", "downloadCount", "shareCount", "category", "isFavorite", "dateAdded"};
    const auto keys = CodingKey::allKeys();
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_EQ(keys[i].stringValue(), names[i]);
        EXPECT_EQ(CodingKey::fromString(names[i]), keys[i]);
        // Keys have only a text form, and names[i] fixes their order.
        EXPECT_EQ(keys[i].intValue(), std::nullopt);
    }
    // Reached through Wallpaper::CodingKeys, the lookup gives the same key value.
    EXPECT_EQ(Wallpaper::CodingKeys::fromString("dateAdded"), CodingKey::dateAdded);
    // Lookup is exact: no case folding, no snake_case and no trimming.
    for (const char* text : {"DateAdded", "date_added", "dateadded", "", "id "}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(CodingKey::fromString(text), std::nullopt);
    }
    // Every integer is refused, including the positions 0 to 7.
    for (const int i : {0, 1, 7, -1, 8}) EXPECT_EQ(CodingKey::fromInt(i), std::nullopt);
}

TEST(WallpaperCoding, WritesTheEightKeysInOrderAndReadsThemBack) {
    const Wallpaper w = sample();
    // Keys come in declaration order, and the date is written in UTC with all nine nanosecond
    // digits.
    EXPECT_EQ(encodeWallpaperText(w),
              R"({"id":1065,"name":"Wallpaper1065","rating":4.75,"downloadCount":9000,"shareCount":12,)"
              R"("category":"Colorful","isFavorite":true,"dateAdded":"2024-05-01T11:59:59.876543211Z"})");
    EXPECT_TRUE(decodeWallpaperText(encodeWallpaperText(w)) == w);

    Wallpaper whole = w;
    whole.rating = 5.0;
    // A whole rating keeps its ".0", so it is written as a real rather than an integer.
    EXPECT_THAT(encodeWallpaperText(whole), ::testing::HasSubstr("\"rating\":5.0"));
    EXPECT_TRUE(decodeWallpaperText(encodeWallpaperText(whole)) == whole);

    // An integral rating is still a number; keys beyond the eight are ignored.
    auto json = encodeWallpaper(w);
    // A JSON integer in rating still decodes, as 4.0, and the unknown "extra" key causes no error.
    json["rating"] = 4;
    json["extra"] = "ignored";
    EXPECT_EQ(decodeWallpaper(json).rating, 4.0);
}

TEST(WallpaperCoding, RefusesARatingJsonCannotHold) {
    Wallpaper w = sample();
    w.rating = std::numeric_limits<double>::quiet_NaN();
    // NaN has no JSON number form, so encoding throws instead of writing.
    EXPECT_THROW(encodeWallpaper(w), EncodingError);
}

TEST(WallpaperCoding, DecodingErrorsNameTheKeyAndNeverGiveAPartialRecord) {
    using Kind = DecodingError::Kind;
    using Json = nlohmann::ordered_json;
    struct Case {
        const char* what;
        std::function<void(Json&)> spoil;
        Kind kind;
        std::optional<CodingKey> key;
    };
    // A wrong JSON type gives typeMismatch. The right type with an unusable value gives
    // dataCorrupted: 2^63 is one past the greatest int64, "Space" is a case name rather than a raw
    // value, and "May 1st" is not a readable date. A non-object has no key to name.
    const Case cases[] = {
        {"missing id", [](Json& j) { j.erase("id"); }, Kind::keyNotFound, CodingKey::id},
        {"missing dateAdded", [](Json& j) { j.erase("dateAdded"); }, Kind::keyNotFound, CodingKey::dateAdded},
        {"missing isFavorite", [](Json& j) { j.erase("isFavorite"); }, Kind::keyNotFound, CodingKey::isFavorite},
        {"id as text", [](Json& j) { j["id"] = "7"; }, Kind::typeMismatch, CodingKey::id},
        {"id with a fraction", [](Json& j) { j["id"] = 7.5; }, Kind::typeMismatch, CodingKey::id},
        {"id too large", [](Json& j) { j["id"] = std::uint64_t{1} << 63; }, Kind::dataCorrupted, CodingKey::id},
        {"name as number", [](Json& j) { j["name"] = 5; }, Kind::typeMismatch, CodingKey::name},
        {"rating as text", [](Json& j) { j["rating"] = "4.5"; }, Kind::typeMismatch, CodingKey::rating},
        {"shareCount null", [](Json& j) { j["shareCount"] = nullptr; }, Kind::typeMismatch, CodingKey::shareCount},
        {"isFavorite as 1", [](Json& j) { j["isFavorite"] = 1; }, Kind::typeMismatch, CodingKey::isFavorite},
        {"category as number", [](Json& j) { j["category"] = 2; }, Kind::typeMismatch, CodingKey::category},
        {"category case name", [](Json& j) { j["category"] = "Space"; }, Kind::dataCorrupted, CodingKey::category},
        {"category lower case", [](Json& j) { j["category"] = "sci-fi"; }, Kind::dataCorrupted, CodingKey::category},
        {"date as number", [](Json& j) { j["dateAdded"] = 1714564800; }, Kind::typeMismatch, CodingKey::dateAdded},
        {"date unreadable", [](Json& j) { j["dateAdded"] = "May 1st"; }, Kind::dataCorrupted, CodingKey::dateAdded},
        {"not an object", [](Json& j) { j = Json::array({1, 2}); }, Kind::typeMismatch, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Json json = encodeWallpaper(sample());
        c.spoil(json);
        // Reaching ADD_FAILURE means a record came back. Only DecodingError is caught, so any
        // other exception also fails the test.
        try {
            decodeWallpaper(json);
            ADD_FAILURE() << "decoded";
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), c.kind);
            EXPECT_EQ(error.key(), c.key);
        }
    }
    // Text that cannot be parsed as JSON throws DecodingError too, not a parser exception.
    EXPECT_THROW(decodeWallpaperText(R"({"id": 1,)"), DecodingError);
}

}  // namespace
}  // namespace orvane::catalog
