#pragma once
// Style values: colours, fonts, materials, gradients and the shape styles built from them.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "ui/geometry.h"

namespace orvane::ui {

enum class ColorScheme { light, dark };

// A colour resolved for one colour scheme: sRGB components and alpha in 0...1.
struct Rgba {
    double r = 0, g = 0, b = 0, a = 1;
    friend bool operator==(const Rgba&, const Rgba&) = default;
};

// Named system colours with a light and a dark value each.
enum class SystemColor : std::uint8_t {
    purple, blue, pink, red, mint, indigo, gray, yellow, green, orange, teal, cyan, brown,
    primary,             // text: black / white
    secondary,           // text: #3C3C43 / #EBEBF5 at 60 %
    tertiary,            // text at 30 %
    separator,           // hairlines
    systemBackground,    // white / black
    groupedBackground,   // #F2F2F7 / black
    groupedCell,         // white / #1C1C1E
    fill,                // thin fills (pressed rows, tracks)
    accent,              // the accent colour of the environment (blue unless set)
};

// Resolved value of a system colour in a scheme (accent resolves to blue here).
Rgba systemColorValue(SystemColor color, ColorScheme scheme);

class Color {
public:
    Color() = default;  // clear

    static Color purple() { return Color(SystemColor::purple); }
    static Color blue() { return Color(SystemColor::blue); }
    static Color pink() { return Color(SystemColor::pink); }
    static Color red() { return Color(SystemColor::red); }
    static Color mint() { return Color(SystemColor::mint); }
    static Color indigo() { return Color(SystemColor::indigo); }
    static Color gray() { return Color(SystemColor::gray); }
    static Color yellow() { return Color(SystemColor::yellow); }
    static Color green() { return Color(SystemColor::green); }
    static Color orange() { return Color(SystemColor::orange); }
    static Color teal() { return Color(SystemColor::teal); }
    static Color primary() { return Color(SystemColor::primary); }
    static Color secondary() { return Color(SystemColor::secondary); }
    static Color accentColor() { return Color(SystemColor::accent); }
    static Color system(SystemColor c) { return Color(c); }
    static Color white() { return rgb(1, 1, 1); }
    static Color black() { return rgb(0, 0, 0); }
    static Color clear() { return rgb(0, 0, 0, 0); }
    static Color rgb(double r, double g, double b, double a = 1) { return Color(Rgba{r, g, b, a}); }
    // 0xRRGGBB
    static Color hex(std::uint32_t rgb, double a = 1) {
        return Color(Rgba{((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, a});
    }

    // The same colour with its alpha multiplied by `alpha`.
    Color opacity(double alpha) const {
        Color c = *this;
        c.opacity_ *= alpha;
        return c;
    }

    // The colour in a scheme; `accent` replaces SystemColor::accent.
    Rgba resolve(ColorScheme scheme, const Rgba* accent = nullptr) const;

    bool isSystem() const { return system_.has_value(); }
    std::optional<SystemColor> systemColor() const { return system_; }
    double opacityFactor() const { return opacity_; }

    friend bool operator==(const Color&, const Color&) = default;

private:
    explicit Color(SystemColor c) : system_(c) {}
    explicit Color(Rgba v) : value_(v) {}

    std::optional<SystemColor> system_;
    Rgba value_{0, 0, 0, 0};
    double opacity_ = 1;
};

enum class FontWeight { ultraLight, thin, light, regular, medium, semibold, bold, heavy, black };
enum class FontDesign { standard, rounded, monospaced, serif };

class Font {
public:
    Font() = default;
    static Font system(double size, FontWeight weight = FontWeight::regular, FontDesign design = FontDesign::standard) {
        Font f;
        f.size_ = size;
        f.weight_ = weight;
        f.design_ = design;
        return f;
    }
    // Text styles at a phone's default sizes.
    static Font largeTitle() { return system(34); }
    static Font title() { return system(28); }
    static Font title2() { return system(22); }
    static Font title3() { return system(20); }
    static Font headline() { return system(17, FontWeight::semibold); }
    static Font body() { return system(17); }
    static Font callout() { return system(16); }
    static Font subheadline() { return system(15); }
    static Font footnote() { return system(13); }
    static Font caption() { return system(12); }
    static Font caption2() { return system(11); }

    Font weight(FontWeight w) const {
        Font f = *this;
        f.weight_ = w;
        return f;
    }
    Font bold() const { return weight(FontWeight::bold); }
    Font design(FontDesign d) const {
        Font f = *this;
        f.design_ = d;
        return f;
    }

    double size() const { return size_; }
    FontWeight weight() const { return weight_; }
    FontDesign design() const { return design_; }
    friend bool operator==(const Font&, const Font&) = default;

private:
    double size_ = 17;
    FontWeight weight_ = FontWeight::regular;
    FontDesign design_ = FontDesign::standard;
};

// Translucent blurred backgrounds, thinnest first.
enum class Material { ultraThin, thin, regular, thick };

struct LinearGradientStyle {
    std::vector<Color> colors;  // stops spread evenly
    UnitPoint startPoint = UnitPoint::top;
    UnitPoint endPoint = UnitPoint::bottom;
    friend bool operator==(const LinearGradientStyle&, const LinearGradientStyle&) = default;
};

using ShapeStyle = std::variant<Color, LinearGradientStyle, Material>;

enum class ContentMode { fit, fill };
enum class TextAlignment { leading, center, trailing };

}  // namespace orvane::ui
