#pragma once
// One category's wallpapers in catalogue order, in rows of cards with native ad slots; pushed by
// the categories grid. Environment: catalog::WallpaperViewModel and services::AdManager.

#include "catalog/wallpaper_category.h"
#include "ui/ui.h"

namespace orvane::screens {

struct CategoryDetailView {
    catalog::WallpaperCategory category;

    ui::View body(ui::Context& ctx) const;
};

}  // namespace orvane::screens
