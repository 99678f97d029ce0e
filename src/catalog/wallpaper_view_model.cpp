/*
 * Builds and changes the catalogue that the view model holds. Construction reads the stored
 * favourite ids first, then generates 1,217 records split across the categories, each record's
 * flag taken from that set. The four home lists all go through topWallpapers, which ranks by one
 * key and keeps ties in catalogue order. Toggling a favourite edits the set, writes it to the
 * preference store and then syncs the matching record's flag; count changes edit the first record
 * with an id in place.
 */
#include "catalog/wallpaper_view_model.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <optional>

namespace orvane::catalog {

namespace {

constexpr const char* kFavoritesKey = "favorites";

// A stored number as a favourite id: an integer, or a real with no fraction inside the
// int64 range (other writers of the format may store 5 as 5.0). NaN, infinities and
// fractions give none; -0.0 gives 0.
std::optional<std::int64_t> storedId(const platform::PrefValue& value) {
    if (value.isInteger()) return value.asInteger();
    if (!value.isReal()) return std::nullopt;
    const double d = value.asReal();
    // [-2^63, 2^63): both bounds are exact doubles, and NaN fails both comparisons.
    if (!(d >= -0x1p63 && d < 0x1p63) || std::trunc(d) != d) return std::nullopt;
    // The checks above leave a whole number in range, so the cast is exact; for example 5.0 gives
    // 5.
    return static_cast<std::int64_t>(d);
}

// One clock, created on first use and shared by every view model built without an explicit clock.
const platform::SystemClock& systemClock() {
    static const platform::SystemClock clock;
    return clock;
}

// Orders indices by key, greatest first, then by index: a strict total order, so a
// partial sort yields exactly the prefix a stable sort of the whole list would.
template <class Key>
std::vector<Wallpaper> topBy(const std::vector<Wallpaper>& wallpapers, std::size_t limit, Key key) {
    using K = decltype(key(wallpapers.front()));
    // Each key is paired with its catalogue index; the index breaks ties and lets the result copy
    // records from the input without reordering it.
    std::vector<std::pair<K, std::uint32_t>> keyed;
    keyed.reserve(wallpapers.size());
    for (std::size_t i = 0; i < wallpapers.size(); ++i) {
        keyed.emplace_back(key(wallpapers[i]), static_cast<std::uint32_t>(i));
    }
    // A limit above the size, for example 20 against 7 records, returns all 7, fully ordered.
    const std::size_t count = std::min(limit, keyed.size());
    std::partial_sort(keyed.begin(), keyed.begin() + static_cast<std::ptrdiff_t>(count), keyed.end(),
                      [](const auto& a, const auto& b) {
                          // The greater key comes first; with equal keys the lower index wins, so
                          // ratings tied at indices 3 and 7 come out as 3 then 7.
                          if (a.first > b.first) return true;
                          if (b.first > a.first) return false;
                          return a.second < b.second;
                      });
    std::vector<Wallpaper> result;
    result.reserve(count);
    for (std::size_t i = 0; i < count; ++i) result.push_back(wallpapers[keyed[i].second]);
    return result;
}

}  // namespace

std::vector<Wallpaper> topWallpapers(const std::vector<Wallpaper>& wallpapers, WallpaperRanking ranking,
                                     std::size_t limit) {
    if (wallpapers.empty()) return {};
    switch (ranking) {
        case WallpaperRanking::dateAdded:
            return topBy(wallpapers, limit, [](const Wallpaper& w) { return w.dateAdded; });
        case WallpaperRanking::rating:
            return topBy(wallpapers, limit, [](const Wallpaper& w) { return w.rating; });
        case WallpaperRanking::downloadCount:
            return topBy(wallpapers, limit, [](const Wallpaper& w) { return w.downloadCount; });
        case WallpaperRanking::shareCount:
            return topBy(wallpapers, limit, [](const Wallpaper& w) { return w.shareCount; });
    }
    return {};
}

WallpaperViewModel::WallpaperViewModel() : WallpaperViewModel(platform::standardPreferences()) {}

WallpaperViewModel::WallpaperViewModel(platform::PreferenceStore& store)
    : WallpaperViewModel(store, systemClock(), platform::defaultRandom()) {}

WallpaperViewModel::WallpaperViewModel(platform::PreferenceStore& store, const platform::Clock& clock,
                                       platform::RandomSource& random)
    : store_(&store), clock_(&clock), random_(&random) {
    // Favourites first, so every record's flag agrees with the set from the start.
    loadFavorites();
    generateWallpapers();
}

void WallpaperViewModel::generateWallpapers() {
    const auto n = static_cast<std::int64_t>(categories.size());
    const std::int64_t share = totalWallpapers / n;
    const WallpaperCategory last = categories.back();
    const auto& favorites = favorites_.get();

    std::vector<Wallpaper> list;
    list.reserve(static_cast<std::size_t>(totalWallpapers));
    // Ids count up from 1 in category order, so the catalogue holds ids 1 to 1217 and each
    // category's records sit together.
    std::int64_t nextId = 1;
    for (const WallpaperCategory category : categories) {
        // Each category gets totalWallpapers / 8 records and the last also takes the remainder:
        // 1217 / 8 = 152, so the first seven get 152 each and the last gets 1217 − 152 × 7 = 153.
        const std::int64_t count = category == last ? totalWallpapers - share * (n - 1) : share;
        for (std::int64_t i = 0; i < count; ++i) {
            Wallpaper w = makeWallpaper(nextId, category, *clock_, *random_);
            w.isFavorite = favorites.contains(nextId);
            list.push_back(std::move(w));
            ++nextId;
        }
    }
    // The list is built locally and published in one assignment, so observers see one change
    // rather than one per record.
    wallpapers_ = std::move(list);
}

std::vector<Wallpaper> WallpaperViewModel::latestWallpapers() const {
    return topWallpapers(wallpapers(), WallpaperRanking::dateAdded, topListLength);
}

std::vector<Wallpaper> WallpaperViewModel::topRatedWallpapers() const {
    return topWallpapers(wallpapers(), WallpaperRanking::rating, topListLength);
}

std::vector<Wallpaper> WallpaperViewModel::topDownloadedWallpapers() const {
    return topWallpapers(wallpapers(), WallpaperRanking::downloadCount, topListLength);
}

std::vector<Wallpaper> WallpaperViewModel::topSharedWallpapers() const {
    return topWallpapers(wallpapers(), WallpaperRanking::shareCount, topListLength);
}

// A linear scan that copies matches, so the result keeps catalogue order and later edits to the
// catalogue do not reach it.
std::vector<Wallpaper> WallpaperViewModel::wallpapersFor(WallpaperCategory category) const {
    std::vector<Wallpaper> result;
    for (const auto& w : wallpapers()) {
        if (w.category == category) result.push_back(w);
    }
    return result;
}

void WallpaperViewModel::toggleFavorite(const Wallpaper& wallpaper) {
    const std::int64_t id = wallpaper.id;
    favorites_.edit([id](std::set<std::int64_t>& set) {
        // erase returns the number removed: 1 means the id was a favourite and is now dropped; 0
        // means it was absent and is now added.
        if (!set.erase(id)) set.insert(id);
    });
    // The set is stored before the record flag is synced; when the id is not in the catalogue the
    // flag step does nothing, but the save still happens.
    saveFavorites();
    updateFavoriteStatus(id);
}

template <class Fn>
void WallpaperViewModel::editFirstWithId(std::int64_t id, Fn&& fn) {
    // The search runs on the current list before any edit, so a missing id returns without
    // publishing a change.
    const auto& list = wallpapers_.get();
    const auto it = std::find_if(list.begin(), list.end(), [id](const Wallpaper& w) { return w.id == id; });
    if (it == list.end()) return;
    const auto index = static_cast<std::size_t>(it - list.begin());
    wallpapers_.edit([&](std::vector<Wallpaper>& records) { fn(records[index]); });
}

void WallpaperViewModel::updateFavoriteStatus(std::int64_t id) {
    const bool favorite = favorites_->contains(id);
    editFirstWithId(id, [favorite](Wallpaper& w) { w.isFavorite = favorite; });
}

void WallpaperViewModel::incrementDownloadCount(std::int64_t id) {
    editFirstWithId(id, [](Wallpaper& w) { ++w.downloadCount; });
}

void WallpaperViewModel::incrementShareCount(std::int64_t id) {
    editFirstWithId(id, [](Wallpaper& w) { ++w.shareCount; });
}

void WallpaperViewModel::saveFavorites() {
    platform::PrefValue::Array ids;
    ids.reserve(favorites_->size());
    // std::set iterates in ascending order, so the stored list is sorted and holds no duplicates.
    for (const std::int64_t id : favorites_.get()) ids.emplace_back(id);
    store_->setObject(kFavoritesKey, platform::PrefValue(std::move(ids)));
}

void WallpaperViewModel::loadFavorites() {
    // An absent key, or a value that is not an array, gives none, and the current set stays as it
    // is.
    const auto stored = store_->arrayForKey(kFavoritesKey);
    if (!stored) return;
    std::set<std::int64_t> ids;
    for (const auto& value : *stored) {
        const auto id = storedId(value);
        if (!id) return;  // one stranger spoils the whole list
        ids.insert(*id);
    }
    // Reached only when every element converted; duplicates in the stored list collapse in the
    // set, so [3, 3.0] loads as {3}.
    favorites_ = std::move(ids);
}

}  // namespace orvane::catalog
