#pragma once
// The narrow painting interface. The engine paints every laid-out node through it; the Qt
// adapter (ui/qt) is the only implementation that touches a real painter. All coordinates are
// absolute, in points, in the coordinate space of the current translation (see pushTranslate).

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "ui/geometry.h"
#include "ui/style.h"

namespace orvane::ui {

// A linear gradient in canvas coordinates, stops spread evenly from `start` to `end`.
struct GradientPaint {
    std::vector<Rgba> colors;
    Point start, end;
    friend bool operator==(const GradientPaint&, const GradientPaint&) = default;
};

// A translucent blur of what lies behind the filled shape, tinted for the colour scheme.
struct MaterialPaint {
    Material material = Material::regular;
    ColorScheme scheme = ColorScheme::light;
    friend bool operator==(const MaterialPaint&, const MaterialPaint&) = default;
};

using Paint = std::variant<Rgba, GradientPaint, MaterialPaint>;

// The outline of a filled, stroked or clipping shape.
struct ShapePath {
    enum class Kind { rect, roundedRect, circle };
    Kind kind = Kind::rect;
    Rect rect;                // for a circle: the circle of diameter min(w, h) centred in rect
    double cornerRadius = 0;  // roundedRect only; continuous (squircle-like) corners

    static ShapePath rectangle(Rect r) { return {Kind::rect, r, 0}; }
    static ShapePath rounded(Rect r, double radius) { return {Kind::roundedRect, r, radius}; }
    static ShapePath circle(Rect r) { return {Kind::circle, r, 0}; }
    friend bool operator==(const ShapePath&, const ShapePath&) = default;
};

// A run of text already measured by the TextMeasurer: drawn inside `rect`, wrapped at its width
// by words, at most `lineLimit` lines (the last one elided with "…"), aligned per line.
struct TextRun {
    std::string text;
    Font font;
    Paint paint;  // colour or gradient fill of the glyphs
    Rect rect;
    TextAlignment alignment = TextAlignment::leading;
    std::optional<int> lineLimit;
};

class Canvas {
public:
    virtual ~Canvas() = default;

    virtual void fill(const ShapePath& shape, const Paint& paint) = 0;
    virtual void stroke(const ShapePath& shape, const Paint& paint, double lineWidth) = 0;
    virtual void drawText(const TextRun& run) = 0;
    // A bundle image scaled into `dest` (fit: whole image inside; fill: covers dest, cut to
    // dest). A missing image draws nothing.
    virtual void drawImage(std::string_view bundleName, const Rect& dest, ContentMode mode) = 0;
    // A system symbol by name, glyph of `pointSize`, centred in `rect`. Unknown names draw a
    // visible placeholder.
    virtual void drawSymbol(std::string_view name, const Rect& rect, double pointSize, const Paint& paint) = 0;

    // Clipping, opacity and translation nest; every push is matched by its pop.
    virtual void pushClip(const ShapePath& shape) = 0;
    virtual void popClip() = 0;
    virtual void pushOpacity(double alpha) = 0;
    virtual void popOpacity() = 0;
    virtual void pushTranslate(Point offset) = 0;
    virtual void popTranslate() = 0;

    // A blurred shadow of a shape (drawn before the shape itself).
    virtual void drawShadow(const ShapePath& shape, const Rgba& color, double radius, Point offset) = 0;
    // A shadow following the painted outline of everything drawn between begin and end.
    virtual void beginShadowLayer(const Rgba& color, double radius, Point offset) = 0;
    virtual void endShadowLayer() = 0;
};

// Records every call as a line of text and as data, for tests.
class RecordingCanvas final : public Canvas {
public:
    struct Command {
        enum class Kind {
            fill, stroke, text, image, symbol, pushClip, popClip, pushOpacity, popOpacity, pushTranslate,
            popTranslate, shadow, beginShadowLayer, endShadowLayer
        };
        Kind kind = Kind::fill;
        ShapePath shape{};         // fill, stroke, pushClip, shadow
        Paint paint = Rgba{};      // fill, stroke, text, symbol
        Rect rect{};               // text, image, symbol
        std::string name{};        // text: the text; image and symbol: the name
        Font font{};               // text
        double value = 0;          // stroke width, opacity, symbol size, shadow radius
        Point offset{};            // translate, shadow offset
        ContentMode mode = ContentMode::fit;
        std::optional<int> lineLimit{};
        TextAlignment alignment = TextAlignment::leading;
    };

    void fill(const ShapePath& shape, const Paint& paint) override;
    void stroke(const ShapePath& shape, const Paint& paint, double lineWidth) override;
    void drawText(const TextRun& run) override;
    void drawImage(std::string_view bundleName, const Rect& dest, ContentMode mode) override;
    void drawSymbol(std::string_view name, const Rect& rect, double pointSize, const Paint& paint) override;
    void pushClip(const ShapePath& shape) override;
    void popClip() override;
    void pushOpacity(double alpha) override;
    void popOpacity() override;
    void pushTranslate(Point offset) override;
    void popTranslate() override;
    void drawShadow(const ShapePath& shape, const Rgba& color, double radius, Point offset) override;
    void beginShadowLayer(const Rgba& color, double radius, Point offset) override;
    void endShadowLayer() override;

    const std::vector<Command>& commands() const { return commands_; }
    // One line per command, e.g. `text "Hello" 17 @(20,10 45x20.4)`.
    std::vector<std::string> lines() const;
    std::string describe(const Command& c) const;
    // The commands of one kind, in order.
    std::vector<Command> ofKind(Command::Kind kind) const;
    // The first text command whose text equals `text`, if any.
    std::optional<Command> findText(std::string_view text) const;
    void clear() { commands_.clear(); }

private:
    std::vector<Command> commands_;
};

}  // namespace orvane::ui
