#pragma once
// One page of the detail pager: the wallpaper at full width above an info card with its name,
// category, heart, statistics and the Download and Share buttons. The page holds no state: the
// two flags belong to the pager, which presents the alert and the share sheet.

#include <memory>
#include <string>

#include "catalog/wallpaper.h"
#include "catalog/wallpaper_view_model.h"
#include "services/ad_manager.h"
#include "ui/ui.h"

namespace orvane::screens {

// The page's actions. They change the count first and report to the ad manager afterwards.
struct WallpaperDetailActions {
    catalog::Wallpaper currentWallpaper;
    ui::Binding<bool> showShareSheet;
    ui::Binding<bool> downloadSuccess;
    std::shared_ptr<catalog::WallpaperViewModel> viewModel;
    std::shared_ptr<services::AdManager> adManager;

    void handleFavoriteTap() const;
    void handleDownloadTap() const;
    void handleShareTap() const;
    // The success steps of a save: the alert, the count, then the record.
    void handleSaveResult() const;
};

struct WallpaperDetailContent {
    catalog::Wallpaper currentWallpaper;
    ui::Binding<bool> showShareSheet;
    ui::Binding<bool> downloadSuccess;
    std::shared_ptr<catalog::WallpaperViewModel> viewModel;
    std::shared_ptr<services::AdManager> adManager;

    ui::View body(ui::Context& ctx) const;
};

// A rating as shown on the page: one digit after a full stop, whatever the locale.
std::string formatRating(double rating);

// The label of the Download and Share buttons.
ui::View actionButtonLabel(const std::string& icon, const std::string& title, const ui::Color& from,
                           const ui::Color& to);

}  // namespace orvane::screens
