#pragma once
// The persisted colour theme: read once at creation, stored at once on every write.

#include "platform/observable.h"
#include "platform/preferences.h"
#include "services/app_theme.h"

namespace orvane::services {

class ThemeManager final : public platform::ObservableObject {
public:
    static constexpr std::string_view kThemeKey = "appTheme";

    // Starts with the stored theme, or `system` when none is recognised; notifies nothing
    // and writes nothing.
    explicit ThemeManager(platform::PreferenceStore& preferences = platform::standardPreferences());

    AppTheme currentTheme() const { return currentTheme_; }
    // Notifies, stores the new case in memory and then in the preference store, every
    // time (also when it is the current case).
    void setCurrentTheme(AppTheme theme);

private:
    void saveTheme();

    platform::PreferenceStore& preferences_;
    platform::Published<AppTheme> currentTheme_;
};

}  // namespace orvane::services
