#pragma once
// The gradient tile of one category in the categories grid: symbol and display text.

#include <string>
#include <vector>

#include "catalog/wallpaper_category.h"
#include "ui/ui.h"

namespace orvane::components {

struct CategoryCard {
    catalog::WallpaperCategory category;

    ui::View body(ui::Context& ctx) const;
};

// The card's gradient colours, first to last.
std::vector<ui::Color> gradientColors(catalog::WallpaperCategory category);
// The system symbol shown on the card.
std::string categorySymbol(catalog::WallpaperCategory category);

}  // namespace orvane::components
