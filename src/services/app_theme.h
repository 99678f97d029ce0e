#pragma once
// The colour theme the user can choose.

#include <array>
#include <optional>
#include <string_view>

namespace orvane::services {

enum class AppTheme { light, dark, system };

// The stored form and the label the settings picker shows.
constexpr std::string_view rawValue(AppTheme theme) {
    switch (theme) {
        case AppTheme::light: return "Light";
        case AppTheme::dark: return "Dark";
        case AppTheme::system: return "System";
    }
    return "System";
}

inline constexpr std::array<AppTheme, 3> kAllAppThemes{AppTheme::light, AppTheme::dark, AppTheme::system};

// The case whose raw value is exactly `text` (case-sensitive, whole text).
constexpr std::optional<AppTheme> appThemeFromRawValue(std::string_view text) {
    for (AppTheme theme : kAllAppThemes) {
        if (rawValue(theme) == text) return theme;
    }
    return std::nullopt;
}

}  // namespace orvane::services
