/*
 * Turns color descriptions into concrete RGBA values. A table maps each system color to a light
 * and a dark variant, systemColorValue picks one by color scheme, and Color::resolve uses that
 * value, or a caller-supplied accent, before applying its own opacity.
 */
#include "ui/style.h"

namespace orvane::ui {
namespace {

// Splits a 0xRRGGBB value into channels scaled to 0..1. For example, 0x800000 gives red 128/255 ≈
// 0.502, green and blue 0, and alpha a.
constexpr Rgba hex(std::uint32_t v, double a = 1) {
    return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0, a};
}

struct Pair {
    Rgba light, dark;
};

// Each case returns the light variant first and the dark variant second; systemColorValue relies
// on that order.
Pair pairOf(SystemColor c) {
    switch (c) {
        case SystemColor::purple: return {hex(0xAF52DE), hex(0xBF5AF2)};
        case SystemColor::blue: return {hex(0x007AFF), hex(0x0A84FF)};
        case SystemColor::pink: return {hex(0xFF2D55), hex(0xFF375F)};
        case SystemColor::red: return {hex(0xFF3B30), hex(0xFF453A)};
        case SystemColor::mint: return {hex(0x00C7BE), hex(0x63E6E2)};
        case SystemColor::indigo: return {hex(0x5856D6), hex(0x5E5CE6)};
        case SystemColor::gray: return {hex(0x8E8E93), hex(0x8E8E93)};
        case SystemColor::yellow: return {hex(0xFFCC00), hex(0xFFD60A)};
        case SystemColor::green: return {hex(0x34C759), hex(0x30D158)};
        case SystemColor::orange: return {hex(0xFF9500), hex(0xFF9F0A)};
        case SystemColor::teal: return {hex(0x30B0C7), hex(0x40C8E0)};
        case SystemColor::cyan: return {hex(0x32ADE6), hex(0x64D2FF)};
        case SystemColor::brown: return {hex(0xA2845E), hex(0xAC8E68)};
        case SystemColor::primary: return {hex(0x000000), hex(0xFFFFFF)};
        case SystemColor::secondary: return {hex(0x3C3C43, 0.6), hex(0xEBEBF5, 0.6)};
        case SystemColor::tertiary: return {hex(0x3C3C43, 0.3), hex(0xEBEBF5, 0.3)};
        case SystemColor::separator: return {hex(0x3C3C43, 0.29), hex(0x545458, 0.6)};
        case SystemColor::systemBackground: return {hex(0xFFFFFF), hex(0x000000)};
        case SystemColor::groupedBackground: return {hex(0xF2F2F7), hex(0x000000)};
        case SystemColor::groupedCell: return {hex(0xFFFFFF), hex(0x1C1C1E)};
        case SystemColor::fill: return {hex(0x787880, 0.2), hex(0x787880, 0.36)};
        case SystemColor::accent: return {hex(0x007AFF), hex(0x0A84FF)};
    }
    // Reached only for a value outside the listed enumerators; it yields opaque black in both
    // schemes.
    return {hex(0), hex(0)};
}

}  // namespace

Rgba systemColorValue(SystemColor color, ColorScheme scheme) {
    const Pair p = pairOf(color);
    return scheme == ColorScheme::dark ? p.dark : p.light;
}

Rgba Color::resolve(ColorScheme scheme, const Rgba* accent) const {
    Rgba v = value_;
    // A system color replaces the stored value. For accent, a non-null caller accent wins over the
    // table entry.
    if (system_) v = (*system_ == SystemColor::accent && accent) ? *accent : systemColorValue(*system_, scheme);
    // Opacity scales whatever alpha the color already has: a table alpha of 0.6 with opacity 0.5
    // gives 0.3.
    v.a *= opacity_;
    return v;
}

}  // namespace orvane::ui
