#pragma once
// The "Home" tab: the app's name over the four carousels "Latest", "Top Rated",
// "Top Downloaded" and "Top Shared", each the current top-20 list of the catalogue.
// Environment: catalog::WallpaperViewModel and services::AdManager (read by the cards).

#include "ui/ui.h"

namespace orvane::screens {

struct HomeView {
    ui::View body(ui::Context& ctx) const;
};

}  // namespace orvane::screens
