#pragma once
// The wallpaper cards: a wallpaper's image with a heart, a download and a share button on it.
// `WallpaperCard` has a fixed width (the Home carousels); `CategoryWallpaperCard` takes the width
// of its slot (category and favourites lists). Both read `catalog::WallpaperViewModel` and
// `services::AdManager` from the environment.

#include <memory>

#include "catalog/wallpaper.h"
#include "catalog/wallpaper_view_model.h"
#include "services/ad_manager.h"
#include "ui/ui.h"

namespace orvane::components {

// The three actions of a card, bound to the card's objects and view state. A copy refers to the
// same objects and the same state, so a save that completes later reaches the card that started it.
struct WallpaperCardActions {
    std::shared_ptr<catalog::WallpaperViewModel> viewModel;
    std::shared_ptr<services::AdManager> adManager;
    catalog::Wallpaper wallpaper;  // the card's copy, as it was built
    ui::State<bool> showShareSheet;
    ui::State<bool> downloadSuccess;

    // Toggles the favourite; adding one (the copy showed an empty heart) records a favourite.
    void handleFavoriteTap() const;
    // Starts the save; after a successful write, handleSaveResult runs on the main queue.
    void handleDownloadTap() const;
    // Opens the share sheet, records the share, then counts it on the catalogue record.
    void handleShareTap() const;
    // The success steps of a save: the alert, the record, then the count.
    void handleSaveResult() const;
};

struct WallpaperCard {
    catalog::Wallpaper wallpaper;

    ui::View body(ui::Context& ctx) const;
};

struct CategoryWallpaperCard {
    catalog::Wallpaper wallpaper;

    ui::View body(ui::Context& ctx) const;
};

// The round button label used on cards: a symbol on an ultra-thin material circle.
ui::View circleButtonLabel(const std::string& symbol, ui::Color color, ui::Font font, double padding);

}  // namespace orvane::components
