#pragma once
// The "Settings" tab: rating, app information, theme, features and the privacy policy.
// Environment: services::ThemeManager and services::ReviewManager.

#include "ui/ui.h"

namespace orvane::screens {

struct SettingsView {
    ui::View body(ui::Context& ctx) const;
};

}  // namespace orvane::screens
