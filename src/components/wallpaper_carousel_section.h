#pragma once
// One Home carousel: a header (purple symbol and title) over a horizontal row of wallpaper
// cards; a card pushes the detail pager over the section's whole list, starting at that card.

#include <string>
#include <vector>

#include "catalog/wallpaper.h"
#include "ui/ui.h"

namespace orvane::components {

struct WallpaperCarouselSection {
    std::string title;  // shown verbatim
    std::string icon;   // system symbol name
    std::vector<catalog::Wallpaper> wallpapers;

    ui::View body(ui::Context& ctx) const;
};

}  // namespace orvane::components
