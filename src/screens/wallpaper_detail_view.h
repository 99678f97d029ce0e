#pragma once
// The detail screen: pages horizontally through the list a card was shown in, starting at the
// tapped wallpaper. Owns what the pages share (the share-sheet and alert flags, the page index)
// and reports each appearance and each page change after the first to the ad manager.
// Environment: catalog::WallpaperViewModel and services::AdManager.

#include <memory>
#include <optional>
#include <vector>

#include "catalog/wallpaper.h"
#include "catalog/wallpaper_view_model.h"
#include "services/ad_manager.h"
#include "ui/ui.h"

namespace orvane::screens {

class WallpaperDetailView {
public:
    // The start page is the first element of `allWallpapers` with the wallpaper's id, else 0.
    // No list (or an empty one) gives a single page of `wallpaper`.
    WallpaperDetailView(catalog::Wallpaper wallpaper,
                        std::optional<std::vector<catalog::Wallpaper>> allWallpapers = std::nullopt);

    const catalog::Wallpaper& wallpaper() const { return wallpaper_; }
    const std::vector<catalog::Wallpaper>& allWallpapers() const { return *allWallpapers_; }
    int initialIndex() const { return initialIndex_; }

    // The wallpaper on display at page `currentIndex`, as the view model holds it.
    catalog::Wallpaper displayedWallpaper(const catalog::WallpaperViewModel& viewModel, int currentIndex) const;

    ui::View body(ui::Context& ctx) const;

private:
    catalog::Wallpaper wallpaper_;
    std::shared_ptr<const std::vector<catalog::Wallpaper>> allWallpapers_;
    int initialIndex_ = 0;
};

// The pager's page-change rule: the first change only notes the index; every later change to
// another page records one carousel scroll.
void handlePageChange(int newIndex, const ui::State<int>& previousIndex, services::AdManager& adManager);

}  // namespace orvane::screens
