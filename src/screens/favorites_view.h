#pragma once
// The "Favorites" tab: the favourite wallpapers in catalogue order, in rows of cards with native
// ad slots, or an empty state. Environment: catalog::WallpaperViewModel and services::AdManager.

#include <vector>

#include "catalog/wallpaper.h"
#include "catalog/wallpaper_view_model.h"
#include "ui/ui.h"

namespace orvane::screens {

struct FavoritesView {
    ui::View body(ui::Context& ctx) const;

    // The catalogue records whose ids are favourites, in catalogue order.
    static std::vector<catalog::Wallpaper> favoriteWallpapers(const catalog::WallpaperViewModel& viewModel);
    static ui::View emptyFavoritesView();
};

}  // namespace orvane::screens
