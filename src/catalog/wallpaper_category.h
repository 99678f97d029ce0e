#pragma once
// The eight wallpaper categories. A category's raw value is its display text: what the
// screens show, what comparisons and hashing use, and what the encoding stores.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace orvane::catalog {

class WallpaperCategory {
public:
    // Cases in declaration order.
    enum Case : std::uint8_t { nature, abstract, space, city, animals, minimal, dark, colorful };

    constexpr WallpaperCategory(Case value) : value_(value) {}  // NOLINT(google-explicit-constructor)

    constexpr Case value() const { return value_; }

    // "Nature", "Abstract", "Sci-Fi", "Urban", "Textures", "Minimalist", "Monochrome", "Colorful".
    constexpr std::string_view rawValue() const { return kRawValues[value_]; }

    // The eight cases in declaration order.
    static constexpr std::array<WallpaperCategory, 8> allCases() {
        return {nature, abstract, space, city, animals, minimal, dark, colorful};
    }

    // The case whose display text equals `text` exactly (letter case included), if any.
    static constexpr std::optional<WallpaperCategory> fromRawValue(std::string_view text) {
        for (std::size_t i = 0; i < kRawValues.size(); ++i) {
            if (kRawValues[i] == text) return WallpaperCategory(static_cast<Case>(i));
        }
        return std::nullopt;
    }

    friend constexpr bool operator==(WallpaperCategory a, WallpaperCategory b) { return a.value_ == b.value_; }

private:
    static constexpr std::array<std::string_view, 8> kRawValues = {
        "Nature", "Abstract", "Sci-Fi", "Urban", "Textures", "Minimalist", "Monochrome", "Colorful"};
    Case value_;
};

}  // namespace orvane::catalog

template <>
struct std::hash<orvane::catalog::WallpaperCategory> {
    std::size_t operator()(orvane::catalog::WallpaperCategory category) const noexcept {
        return std::hash<std::string_view>{}(category.rawValue());
    }
};
