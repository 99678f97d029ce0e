#pragma once
// The "Categories" tab: the grid of category cards, each opening its category list.
// Environment: catalog::WallpaperViewModel and services::AdManager (read by the pushed screens).

#include "ui/ui.h"

namespace orvane::screens {

struct CategoriesView {
    ui::View body(ui::Context& ctx) const;
};

}  // namespace orvane::screens
