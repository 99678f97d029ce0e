/*
 * Checks WallpaperViewModel. It generates a catalogue of 1217 records in eight category blocks. It
 * loads the favourite-id set from the "favorites" preference before generating, and flags matching
 * records. Toggles, count edits and regeneration announce themselves through objectWillChange
 * before they change anything. The top-20 lists are stable sorts that leave the catalogue order
 * alone. The fixture injects an in-memory preference store, a fixed clock and the system random
 * source. Later tests cover the process-wide defaults and the JSON file store across a restart.
 * favorites() is the ordered id set, while flaggedIds reads the isFavorite flags in catalogue
 * order; several tests compare the two.
 */
#include "catalog/wallpaper_view_model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <optional>

#include "platform/preferences_file.h"
#include "support/temp_dir.h"

namespace orvane::catalog {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using platform::PrefValue;

std::vector<std::int64_t> idsOf(const std::vector<Wallpaper>& list) {
    std::vector<std::int64_t> ids;
    for (const auto& w : list) ids.push_back(w.id);
    return ids;
}

// Reads the flags rather than the set, so ids in the set that have no record do not appear here.
std::vector<std::int64_t> flaggedIds(const WallpaperViewModel& model) {
    std::vector<std::int64_t> ids;
    for (const auto& w : model.wallpapers()) {
        if (w.isFavorite) ids.push_back(w.id);
    }
    return ids;
}

class ViewModel : public ::testing::Test {
protected:
    std::unique_ptr<WallpaperViewModel> make() {
        return std::make_unique<WallpaperViewModel>(store_, clock_, random_);
    }
    // Counts objectWillChange notifications of `model` while alive.
    platform::Subscription countChanges(WallpaperViewModel& model, int& count) {
        // The subscriber holds a reference to count, so count must outlive the returned
        // Subscription.
        return model.objectWillChange().subscribe([&count] { ++count; });
    }

    platform::MemoryPreferences store_;
    // Only the clock is fixed, so the random statistics differ from one model to the next.
    platform::FixedClock clock_{platform::Date{std::chrono::hours(24 * 19800)}};
    platform::SystemRandom random_;
};

TEST_F(ViewModel, GeneratesTheCatalogueInCategoryBlocks) {
    const auto model = make();
    const auto& all = model->wallpapers();
    // Ids run 1 to 1217, and each record sits at index id - 1.
    ASSERT_EQ(all.size(), 1217u);
    for (std::size_t i = 0; i < all.size(); ++i) {
        ASSERT_EQ(all[i].id, static_cast<std::int64_t>(i + 1));
        ASSERT_EQ(all[i].name, "Wallpaper" + std::to_string(i + 1));
        ASSERT_FALSE(all[i].isFavorite);
    }
    EXPECT_THAT(model->favorites(), IsEmpty());

    struct Block {
        WallpaperCategory category;
        std::int64_t first, last;
    };
    // The first seven categories take 152 ids each (7 × 152 = 1064). The last takes the remaining
    // 153 (1065 to 1217).
    const Block blocks[] = {
        {WallpaperCategory::nature, 1, 152},     {WallpaperCategory::abstract, 153, 304},
        {WallpaperCategory::space, 305, 456},    {WallpaperCategory::city, 457, 608},
        {WallpaperCategory::animals, 609, 760},  {WallpaperCategory::minimal, 761, 912},
        {WallpaperCategory::dark, 913, 1064},    {WallpaperCategory::colorful, 1065, 1217},
    };
    for (const auto& b : blocks) {
        SCOPED_TRACE(b.category.rawValue());
        for (std::int64_t id = b.first; id <= b.last; ++id) ASSERT_EQ(all[id - 1].category, b.category);
        const auto list = model->wallpapersFor(b.category);
        ASSERT_EQ(list.size(), static_cast<std::size_t>(b.last - b.first + 1));
        EXPECT_EQ(list.front().id, b.first);
        EXPECT_EQ(list.back().id, b.last);
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), [](auto& a, auto& c) { return a.id < c.id; }));
    }
    EXPECT_EQ(WallpaperViewModel::totalWallpapers, 1217);
    EXPECT_EQ(WallpaperViewModel::categories, WallpaperCategory::allCases());
}

TEST_F(ViewModel, LoadsStoredFavouritesBeforeGenerating) {
    struct Case {
        const char* what;
        PrefValue stored;
        std::vector<std::int64_t> favorites;
        std::vector<std::int64_t> flagged;
    };
    using A = PrefValue::Array;
    // A malformed list is one that is not a list, or that holds any element other than an integer
    // or a whole real; it gives no favourites at all, not a partial set. The set drops duplicates.
    // An unknown id such as 5000 stays in the set but flags no record.
    const Case cases[] = {
        {"two ids", A{5, 900}, {5, 900}, {5, 900}},
        {"duplicates and an unknown id", A{3, 3, 5000}, {3, 5000}, {3}},
        {"empty list", A{}, {}, {}},
        {"text instead of a list", PrefValue("5"), {}, {}},
        {"a text element", A{5, "900"}, {}, {}},
        {"a fractional element", A{5, 2.5}, {}, {}},
        {"whole reals", A{5.0, 900.0}, {5, 900}, {5, 900}},
        {"a whole real beside an integer", A{5, 900.0}, {5, 900}, {5, 900}},
        {"whole reals then a fraction", A{3.0, 5.5}, {}, {}},
        {"a boolean element", A{5, true}, {}, {}},
        {"a nested list", A{5, A{6}}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::MemoryPreferences store;
        store.setObject("favorites", c.stored);
        WallpaperViewModel model(store, clock_, random_);
        EXPECT_EQ(std::vector<std::int64_t>(model.favorites().begin(), model.favorites().end()), c.favorites);
        EXPECT_EQ(flaggedIds(model), c.flagged);
        // The one write counted is the test's own setObject, so the model wrote nothing while
        // loading.
        EXPECT_EQ(store.writeCount(), 1u) << "loading writes nothing";
        EXPECT_TRUE(store.objectForKey("favorites") == c.stored);
    }
}

TEST_F(ViewModel, AStoredRealIsAnIdOnlyWhenWholeAndWithinInt64) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    struct Case {
        const char* what;
        double stored;
        std::optional<std::int64_t> id;  // none: the list is malformed
    };
    // Each real sits beside 7. An accepted real gives the set {min, max}, e.g. -1.0 gives {-1, 7}
    // and -0.0 gives {0, 7}. 2^63 is refused because the greatest int64 is 2^63 - 1. The largest
    // double below that is 2^63 - 1024, which is accepted.
    const Case cases[] = {
        {"whole", 42.0, 42},
        {"negative whole", -1.0, -1},
        {"negative zero", -0.0, 0},
        {"above 2^53, still whole", 0x1p60, std::int64_t{1} << 60},
        {"largest double below 2^63", 0x1.fffffffffffffp62, 9223372036854774784},
        {"-2^63, the least int64", -0x1p63, min},
        {"2^63, one past the greatest int64", 0x1p63, std::nullopt},
        {"below -2^63", -0x1.0000000000001p63, std::nullopt},
        {"1e300", 1e300, std::nullopt},
        {"a half", 0.5, std::nullopt},
        {"just above a whole number", std::nextafter(7.0, 8.0), std::nullopt},
        {"the least subnormal", std::numeric_limits<double>::denorm_min(), std::nullopt},
        {"infinity", inf, std::nullopt},
        {"minus infinity", -inf, std::nullopt},
        {"NaN", std::numeric_limits<double>::quiet_NaN(), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::MemoryPreferences store;
        store.setObject("favorites", PrefValue(PrefValue::Array{7, c.stored}));
        WallpaperViewModel model(store, clock_, random_);
        const std::vector<std::int64_t> favorites(model.favorites().begin(), model.favorites().end());
        if (c.id) {
            // favorites() iterates in ascending order, hence min then max.
            EXPECT_EQ(favorites, (std::vector<std::int64_t>{std::min<std::int64_t>(7, *c.id), std::max<std::int64_t>(7, *c.id)}));
        } else {
            EXPECT_THAT(favorites, IsEmpty());
            EXPECT_THAT(flaggedIds(model), IsEmpty());
        }
        EXPECT_EQ(store.writeCount(), 1u) << "loading writes nothing";
    }
}

TEST_F(ViewModel, ToggleFlipsTheSetStoresItThenFlagsTheRecord) {
    const auto model = make();
    // Two notifications per toggle. The first comes before anything changes. The second comes
    // after the set has changed and been stored, but before the record's flag flips.
    std::vector<std::string> seen;  // state at each notification, which comes before the change
    auto subscription = model->objectWillChange().subscribe([&] {
        seen.push_back(std::string(model->favorites().contains(42) ? "set" : "-") +
                       (model->wallpapers()[41].isFavorite ? "+flag" : "") +
                       (store_.objectForKey("favorites") ? "+stored" : ""));
    });

    model->toggleFavorite(model->wallpapers()[41]);
    EXPECT_THAT(seen, ElementsAre("-", "set+stored"));
    EXPECT_THAT(model->favorites(), ElementsAre(42));
    EXPECT_TRUE(model->wallpapers()[41].isFavorite);
    EXPECT_TRUE(*store_.objectForKey("favorites") == PrefValue(PrefValue::Array{42}));

    seen.clear();
    model->toggleFavorite(model->wallpapers()[41]);
    // On removal the stored list is already empty at the second notification ("-+stored"), while
    // the flag is still on.
    EXPECT_THAT(seen, ElementsAre("set+flag+stored", "-+flag+stored"));
    EXPECT_THAT(model->favorites(), IsEmpty());
    EXPECT_FALSE(model->wallpapers()[41].isFavorite);
    const auto stored = store_.objectForKey("favorites");
    ASSERT_TRUE(stored.has_value()) << "the last removal stores an empty list, it does not remove the key";
    EXPECT_TRUE(*stored == PrefValue(PrefValue::Array{}));
    EXPECT_THAT(flaggedIds(*model), IsEmpty());
}

TEST_F(ViewModel, ToggleDecidesBySetNotByTheCopysFlag) {
    const auto model = make();
    // Index 9 is id 10. The copy's flag is set against the set to show it is ignored.
    Wallpaper stale = model->wallpapers()[9];
    stale.isFavorite = true;  // disagrees with the set
    model->toggleFavorite(stale);
    EXPECT_THAT(model->favorites(), ElementsAre(10));
    EXPECT_TRUE(model->wallpapers()[9].isFavorite);

    stale.isFavorite = false;
    model->toggleFavorite(stale);
    EXPECT_THAT(model->favorites(), IsEmpty());
    EXPECT_FALSE(model->wallpapers()[9].isFavorite);
}

TEST_F(ViewModel, IdsOutsideTheCatalogueTouchOnlyTheSetAndTheStore) {
    const auto model = make();
    const auto before = model->wallpapers();
    int changes = 0;
    auto subscription = countChanges(*model, changes);

    // These ids fall outside 1 to 1217, so none of these calls notifies or edits anything.
    model->updateFavoriteStatus(0);
    model->updateFavoriteStatus(5000);
    model->incrementDownloadCount(0);
    model->incrementShareCount(1218);
    EXPECT_EQ(changes, 0);

    Wallpaper ghost = before[0];
    ghost.id = 5000;
    model->toggleFavorite(ghost);
    // One notification, not the two a catalogue id gets, because there is no record whose flag
    // could flip.
    EXPECT_EQ(changes, 1);
    EXPECT_THAT(model->favorites(), ElementsAre(5000));
    EXPECT_TRUE(*store_.objectForKey("favorites") == PrefValue(PrefValue::Array{5000}));
    EXPECT_EQ(model->wallpapers(), before);
}

TEST_F(ViewModel, CountChangesEditOneRecordInPlaceWithOneNotification) {
    const auto model = make();
    struct Case {
        const char* what;
        std::function<void(WallpaperViewModel&)> act;
        std::function<void(Wallpaper&)> expect;
    };
    const Case cases[] = {
        {"download", [](WallpaperViewModel& m) { m.incrementDownloadCount(700); }, [](Wallpaper& w) { ++w.downloadCount; }},
        {"share", [](WallpaperViewModel& m) { m.incrementShareCount(700); }, [](Wallpaper& w) { ++w.shareCount; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto expected = model->wallpapers();
        // Index 699 holds id 700. Only that field moves, by one, and every other record must stay
        // equal.
        c.expect(expected[699]);
        int changes = 0;
        auto subscription = countChanges(*model, changes);
        c.act(*model);
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(model->wallpapers(), expected);
    }
}

TEST_F(ViewModel, GenerationPublishesTheWholeCatalogueOnce) {
    const auto model = make();
    model->toggleFavorite(model->wallpapers()[99]);
    const auto old = model->wallpapers();
    int changes = 0;
    auto subscription = model->objectWillChange().subscribe([&] {
        ++changes;
        // At notification time the subscriber must still see the old catalogue. A partial one
        // would mean the change had started.
        EXPECT_EQ(model->wallpapers(), old) << "told before the change, never mid-way";
    });
    model->generateWallpapers();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(model->wallpapers().size(), 1217u);
    EXPECT_NE(model->wallpapers(), old) << "new statistics";
    // The regenerated records get their flags back from the set, so id 100 (index 99) stays
    // flagged.
    EXPECT_THAT(flaggedIds(*model), ElementsAre(100));
}

TEST_F(ViewModel, TopListsAgreeWithAStableSortOfTheCatalogue) {
    const auto model = make();
    const auto before = model->wallpapers();
    using Less = std::function<bool(const Wallpaper&, const Wallpaper&)>;
    struct Case {
        const char* what;
        std::function<std::vector<Wallpaper>()> list;
        Less greater;
    };
    const Case cases[] = {
        {"latest", [&] { return model->latestWallpapers(); }, [](auto& a, auto& b) { return a.dateAdded > b.dateAdded; }},
        {"rated", [&] { return model->topRatedWallpapers(); }, [](auto& a, auto& b) { return a.rating > b.rating; }},
        {"downloaded", [&] { return model->topDownloadedWallpapers(); },
         [](auto& a, auto& b) { return a.downloadCount > b.downloadCount; }},
        {"shared", [&] { return model->topSharedWallpapers(); }, [](auto& a, auto& b) { return a.shareCount > b.shareCount; }},
    };
    int changes = 0;
    auto subscription = countChanges(*model, changes);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto reference = before;
        // The reference is a descending stable sort of the whole catalogue cut to 20, so ties must
        // keep catalogue order.
        std::stable_sort(reference.begin(), reference.end(), c.greater);
        reference.resize(20);
        EXPECT_EQ(c.list(), reference);
    }
    // Building the lists neither notifies nor reorders the catalogue.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(model->wallpapers(), before) << "the catalogue keeps its order";
}

TEST_F(ViewModel, TopListsFollowCountChanges) {
    const auto model = make();
    const auto top = model->topDownloadedWallpapers().front();
    // Lift the least-downloaded record above the current leader.
    const auto lowest = *std::min_element(model->wallpapers().begin(), model->wallpapers().end(),
                                          [](auto& a, auto& b) { return a.downloadCount < b.downloadCount; });
    // This runs top - lowest + 1 times, leaving the lowest record one above the leader. E.g. 3 and
    // 9998 take 9996 steps, ending at 9999.
    for (std::int64_t n = lowest.downloadCount; n <= top.downloadCount; ++n) model->incrementDownloadCount(lowest.id);
    EXPECT_EQ(model->topDownloadedWallpapers().front().id, lowest.id);
    // The old leader drops to second. A tie with it would have kept an earlier record first, so
    // nothing sits between the two.
    EXPECT_EQ(model->topDownloadedWallpapers()[1].id, top.id);
}

TEST(TopWallpapers, TiesKeepCatalogueOrderAndShortListsComeWhole) {
    auto record = [](std::int64_t id, std::int64_t downloads) {
        Wallpaper w;
        w.id = id;
        w.downloadCount = downloads;
        return w;
    };
    const std::vector<Wallpaper> five{record(1, 5), record(2, 9), record(3, 9), record(4, 1), record(5, 9)};
    // Downloads 5, 9, 9, 1, 9: the three 9s keep catalogue order (2, 3, 5), then 5 (id 1), then 1
    // (id 4). Fewer than 20 records come back whole.
    EXPECT_THAT(idsOf(topWallpapers(five, WallpaperRanking::downloadCount)), ElementsAre(2, 3, 5, 1, 4));
    EXPECT_THAT(idsOf(topWallpapers(five, WallpaperRanking::downloadCount, 2)), ElementsAre(2, 3));
    EXPECT_THAT(idsOf(topWallpapers(five, WallpaperRanking::rating)), ElementsAre(1, 2, 3, 4, 5)) << "all equal";
    // An empty input gives an empty list.
    EXPECT_THAT(topWallpapers({}, WallpaperRanking::dateAdded), IsEmpty());

    std::vector<Wallpaper> many;
    for (std::int64_t id = 1; id <= 30; ++id) many.push_back(record(id, 7));
    // With 30 equal records the default limit keeps the first 20 in catalogue order.
    EXPECT_THAT(idsOf(topWallpapers(many, WallpaperRanking::downloadCount)),
                ElementsAre(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20));
}

TEST(WallpaperViewModelDefaults, UsesTheStandardStoreAndTheDefaultRandomSource) {
    platform::MemoryPreferences store;
    store.setObject("favorites", PrefValue(PrefValue::Array{1217}));
    // The default constructor takes the process-wide store and random source. Both are set here
    // and cleared after the inner block has destroyed the model.
    platform::setStandardPreferences(&store);
    platform::SequenceRandom random({std::numeric_limits<std::uint64_t>::max()});
    platform::setDefaultRandom(&random);
    {
        WallpaperViewModel model;
        EXPECT_THAT(flaggedIds(model), ElementsAre(1217));
        // The largest word puts record 1 at the top of its ranges, as in the wallpaper tests.
        EXPECT_EQ(model.wallpapers()[0].rating, 5.0);
        EXPECT_EQ(model.wallpapers()[0].downloadCount, 10000);
        model.toggleFavorite(model.wallpapers()[0]);
        // Adding id 1 stores the whole ordered set, so the 1217 loaded earlier is kept.
        EXPECT_TRUE(*store.objectForKey("favorites") == PrefValue(PrefValue::Array{1, 1217}));
    }
    platform::setDefaultRandom(nullptr);
    platform::setStandardPreferences(nullptr);
}

TEST(WallpaperViewModelPersistence, FavouritesSurviveARestartThroughTheFileStore) {
    namespace fs = std::filesystem;
    std::string pattern = (fs::temp_directory_path() / "orvane-vm-XXXXXX").string();
    // mkdtemp replaces the XXXXXX with a new unique folder, so runs do not share a file.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path file = fs::path(pattern) / "orvane" / "preferences.json";
    {
        platform::JsonFilePreferences store(file);
        WallpaperViewModel model(store);
        // Index 4 is id 5 and index 899 is id 900. Only the set is stored; the statistics
        // regenerate in the second model.
        model.toggleFavorite(model.wallpapers()[4]);
        model.toggleFavorite(model.wallpapers()[899]);
    }
    {
        platform::JsonFilePreferences store(file);
        WallpaperViewModel model(store);
        EXPECT_THAT(model.favorites(), ElementsAre(5, 900));
        EXPECT_THAT(flaggedIds(model), ElementsAre(5, 900));
    }
    fs::remove_all(pattern);
}

// Favourites written as whole reals by another writer of the file: read as ids, and the first
// toggle keeps them (stored back as integers); a list with a fraction stays untouched.
TEST(WallpaperViewModelPersistence, WholeRealsInTheFileAreFavouritesAndAToggleKeepsThem) {
    namespace fs = std::filesystem;
    orvane::testing::TempDir dir;
    const fs::path file = dir.path() / "orvane" / "preferences.json";
    fs::create_directories(file.parent_path());
    // trunc replaces the whole file, so each write sets the exact text that the later reads
    // compare.
    auto write = [&](const std::string& text) { std::ofstream(file, std::ios::trunc) << text; };
    auto read = [&] {
        std::ifstream in(file);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };

    write(R"({"favorites":[5.0,900.0]})");
    {
        platform::JsonFilePreferences store(file);
        WallpaperViewModel model(store);
        EXPECT_THAT(model.favorites(), ElementsAre(5, 900));
        EXPECT_THAT(flaggedIds(model), ElementsAre(5, 900));
        // The model neither reads the reals back as integers into the file nor rewrites them
        // during loading.
        EXPECT_EQ(read(), R"({"favorites":[5.0,900.0]})") << "loading writes nothing";
        // Index 41 is id 42. The toggle stores the whole set, so the whole reals are rewritten as
        // integers.
        model.toggleFavorite(model.wallpapers()[41]);
        EXPECT_THAT(model.favorites(), ElementsAre(5, 42, 900));
    }
    {
        platform::JsonFilePreferences store(file);
        ASSERT_TRUE(store.objectForKey("favorites").has_value());
        // The value read back equals an array of integers, so the reals were not kept.
        EXPECT_TRUE(*store.objectForKey("favorites") == PrefValue(PrefValue::Array{5, 42, 900}));
        WallpaperViewModel model(store);
        EXPECT_THAT(flaggedIds(model), ElementsAre(5, 42, 900));
    }

    write(R"({"favorites":[3.0,5.5]})");
    {
        platform::JsonFilePreferences store(file);
        WallpaperViewModel model(store);
        EXPECT_THAT(model.favorites(), IsEmpty());
        EXPECT_THAT(flaggedIds(model), IsEmpty());
    }
    // The check comes after the model is gone, so neither loading nor destruction touched the
    // malformed list.
    EXPECT_EQ(read(), R"({"favorites":[3.0,5.5]})") << "a malformed list stays as it was";
}

}  // namespace
}  // namespace orvane::catalog
