#pragma once
// The "Favorites" tab: the favourite wallpapers in catalogue order, or an empty state.
// Environment: catalog::WallpaperViewModel and services::AdManager.

#include "ui/ui.h"

namespace orvane::screens {

struct FavoritesView {
    ui::View body(ui::Context& ctx) const;
};

}  // namespace orvane::screens
