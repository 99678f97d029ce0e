#pragma once
// The "Settings" tab: rating, app information, theme, features and the privacy policy.
// Environment: services::ThemeManager and services::ReviewManager.

#include "services/app_theme.h"
#include "services/review_manager.h"
#include "ui/ui.h"

namespace orvane::screens {

struct SettingsView {
    ui::View body(ui::Context& ctx) const;

    // Asks the store for a rating prompt in the first window scene and records the request;
    // does nothing at all when there is no window scene.
    static void rateApp(services::ReviewManager& reviewManager);
    // The label of a theme's option in the picker.
    static ui::View themeLabel(services::AppTheme theme);
};

}  // namespace orvane::screens
