#pragma once
// The observable catalogue: the 1,217 wallpapers, the favourite ids (persisted under
// "favorites"), and the lists the screens show. Main thread only.

#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <vector>

#include "catalog/wallpaper.h"
#include "catalog/wallpaper_category.h"
#include "platform/clock.h"
#include "platform/observable.h"
#include "platform/preferences.h"
#include "platform/random.h"

namespace orvane::catalog {

// The keys the top lists order by, greatest first.
enum class WallpaperRanking { dateAdded, rating, downloadCount, shareCount };

// The first `limit` records of `wallpapers` ordered by `ranking`, greatest first; equal
// keys keep their order in `wallpapers`. Fewer records give all of them, ordered.
std::vector<Wallpaper> topWallpapers(const std::vector<Wallpaper>& wallpapers, WallpaperRanking ranking,
                                     std::size_t limit = 20);

class WallpaperViewModel final : public platform::ObservableObject {
public:
    static constexpr std::int64_t totalWallpapers = 1217;
    static constexpr std::array<WallpaperCategory, 8> categories = WallpaperCategory::allCases();
    static constexpr std::size_t topListLength = 20;

    // Loads the favourites, then generates the catalogue. The store, clock and random
    // source must outlive the view model.
    WallpaperViewModel();  // standard preferences, system clock, default random source
    explicit WallpaperViewModel(platform::PreferenceStore& store);
    WallpaperViewModel(platform::PreferenceStore& store, const platform::Clock& clock,
                       platform::RandomSource& random);

    // The catalogue: ids 1...1217 in order. Only flags and counts ever change.
    const std::vector<Wallpaper>& wallpapers() const { return wallpapers_.get(); }
    // The favourite ids (may include ids that match no record).
    const std::set<std::int64_t>& favorites() const { return favorites_.get(); }

    // Replaces the catalogue with a new one (one change).
    void generateWallpapers();

    // The four home lists: at most 20 records, greatest key first, ties in catalogue order.
    std::vector<Wallpaper> latestWallpapers() const;
    std::vector<Wallpaper> topRatedWallpapers() const;
    std::vector<Wallpaper> topDownloadedWallpapers() const;
    std::vector<Wallpaper> topSharedWallpapers() const;

    // The records of one category, in catalogue order.
    std::vector<Wallpaper> wallpapersFor(WallpaperCategory category) const;

    // Flips the id's membership of the favourites (the set alone decides, not the copy's
    // flag), stores the set, and updates the record's flag: two changes when the id is in
    // the catalogue, one otherwise.
    void toggleFavorite(const Wallpaper& wallpaper);

    // Sets the flag of the first record with `id` from the favourites; one change, or
    // nothing at all when no record has that id.
    void updateFavoriteStatus(std::int64_t id);

    // Writes the favourites under "favorites" as a list of integers (an empty set is an
    // empty list).
    void saveFavorites();

    // Reads "favorites": a list of integers replaces the set (one change); a real with no
    // fraction that fits an int64 counts as that integer. Anything else (absent, not a list,
    // any other element) leaves the set as it is and the stored value untouched.
    void loadFavorites();

    // The count changes the screens make: the first record with `id` gets one more
    // download (after a successful save) or share (when the share sheet opens), as one
    // in-place change. Nothing happens when no record has that id.
    void incrementDownloadCount(std::int64_t id);
    void incrementShareCount(std::int64_t id);

private:
    template <class Fn>
    void editFirstWithId(std::int64_t id, Fn&& fn);

    platform::PreferenceStore* store_;
    const platform::Clock* clock_;
    platform::RandomSource* random_;
    platform::Published<std::vector<Wallpaper>> wallpapers_{*this, {}};
    platform::Published<std::set<std::int64_t>> favorites_{*this, {}};
};

}  // namespace orvane::catalog
