#pragma once
// The "Categories" tab: the grid of category cards, each opening its category list.
// Environment: catalog::WallpaperViewModel and services::AdManager (read by the pushed screens).

#include <vector>

#include "ui/ui.h"

namespace orvane::screens {

struct CategoriesView {
    ui::View body(ui::Context& ctx) const;

    // Three flexible columns on a tablet, two on a phone, 15 apart.
    static std::vector<ui::GridItem> gridColumns();
};

}  // namespace orvane::screens
