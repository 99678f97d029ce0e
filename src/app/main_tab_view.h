#pragma once
// The window's root: owns the catalogue and the theme, shows the four tabs, applies the chosen
// colour scheme and the purple accent to the whole tree.
// Environment: services::AdManager and services::ReviewManager (the app's shared instances).

#include <memory>

#include "catalog/wallpaper_view_model.h"
#include "services/app_theme.h"
#include "services/theme_manager.h"
#include "ui/ui.h"

namespace orvane::app {

struct MainTabView {
    ui::View body(ui::Context& ctx) const;
};

// The colour scheme the tree prefers for a theme; `system` prefers none.
std::optional<ui::ColorScheme> preferredColorScheme(services::AppTheme theme);

}  // namespace orvane::app
