/*
 * Keeps the theme as a published value and writes each change to the preference store as the
 * case's raw string under kThemeKey; storedTheme maps an absent or unrecognised stored string to
 * system.
 */
#include "services/theme_manager.h"

#include <string>

namespace orvane::services {

namespace {
AppTheme storedTheme(const platform::PreferenceStore& preferences) {
    auto text = preferences.stringForKey(ThemeManager::kThemeKey);
    if (!text) return AppTheme::system;
    return appThemeFromRawValue(*text).value_or(AppTheme::system);
}
}  // namespace

ThemeManager::ThemeManager(platform::PreferenceStore& preferences)
    : preferences_(preferences), currentTheme_(*this, storedTheme(preferences)) {}

void ThemeManager::setCurrentTheme(AppTheme theme) {
    currentTheme_ = theme;
    saveTheme();
}

void ThemeManager::saveTheme() {
    preferences_.setObject(kThemeKey, platform::PrefValue(std::string(rawValue(currentTheme_))));
}

}  // namespace orvane::services
