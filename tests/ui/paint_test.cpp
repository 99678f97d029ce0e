// Painting through the canvas: colours per scheme, gradients (also on text), materials,
// shadows, the accent colour and the preferred colour scheme.

#include <memory>
#include <optional>

#include "harness.h"

using namespace orvane::ui;
using namespace orvane::ui::testing;

namespace {

using K = RecordingCanvas::Command::Kind;

// Splits a 24-bit value into three bytes, each over 255: 0x00FF00 gives r 0, g 1, b 0, with alpha
// `a`.
Rgba hex(unsigned v, double a = 1) { return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0, a}; }

void expectColor(const Paint& paint, const Rgba& want, const std::string& what) {
    // ASSERT_NE returns early when the paint is not a solid Rgba, for example a gradient.
    const Rgba* got = std::get_if<Rgba>(&paint);
    ASSERT_NE(got, nullptr) << what;
    EXPECT_NEAR(got->r, want.r, 1e-6) << what;
    EXPECT_NEAR(got->g, want.g, 1e-6) << what;
    EXPECT_NEAR(got->b, want.b, 1e-6) << what;
    EXPECT_NEAR(got->a, want.a, 1e-6) << what;
}

TEST(Paint, SystemColoursResolvePerScheme) {
    struct Case {
        Color color;
        Rgba light, dark;
    };
    // Each case gives the light value, then the dark one.
    const std::vector<Case> cases = {
        {Color::purple(), hex(0xAF52DE), hex(0xBF5AF2)}, {Color::blue(), hex(0x007AFF), hex(0x0A84FF)},
        {Color::pink(), hex(0xFF2D55), hex(0xFF375F)},   {Color::red(), hex(0xFF3B30), hex(0xFF453A)},
        {Color::mint(), hex(0x00C7BE), hex(0x63E6E2)},   {Color::indigo(), hex(0x5856D6), hex(0x5E5CE6)},
        {Color::gray(), hex(0x8E8E93), hex(0x8E8E93)},   {Color::yellow(), hex(0xFFCC00), hex(0xFFD60A)},
        {Color::green(), hex(0x34C759), hex(0x30D158)},  {Color::primary(), hex(0x000000), hex(0xFFFFFF)},
        {Color::secondary(), hex(0x3C3C43, 0.6), hex(0xEBEBF5, 0.6)},
        {Color::purple().opacity(0.5), hex(0xAF52DE, 0.5), hex(0xBF5AF2, 0.5)},
        {Color::white().opacity(0.3), hex(0xFFFFFF, 0.3), hex(0xFFFFFF, 0.3)},
    };
    for (const auto& c : cases) {
        expectColor(c.color.resolve(ColorScheme::light), c.light, "light");
        expectColor(c.color.resolve(ColorScheme::dark), c.dark, "dark");
    }
    expectColor(Color::system(SystemColor::groupedBackground).resolve(ColorScheme::light), hex(0xF2F2F7), "grouped");
    expectColor(Color::system(SystemColor::groupedCell).resolve(ColorScheme::dark), hex(0x1C1C1E), "cell");
}

struct Styled {
    std::optional<ColorScheme> scheme;
    // `scheme` feeds preferredColorScheme, and nullopt leaves the system scheme in charge.
    View body(Context&) const {
        return VStack({TextVerbatim("Orvane")
                           .font(Font::system(32, FontWeight::bold, FontDesign::rounded))
                           .foregroundStyle(LinearGradientStyle{{Color::purple(), Color::blue()}, UnitPoint::leading, UnitPoint::trailing}),
                       SystemImage("star.fill").foregroundStyle(Color::purple()).font(Font::title3()),
                       SystemImage("heart").padding(8).background(Shape::circle().fill(Material::ultraThin)),
                       Button([] {}, TextVerbatim("Rate")),
                       RoundedRectangle(15).frame(100, 50).foregroundStyle(Color::gray().opacity(0.1)),
                       Fill(Color::red()).frame(40, 40).shadow(Color::black().opacity(0.2), 10, 0, 5)})
            .preferredColorScheme(scheme)
            .accentColor(Color::purple());
    }
};

TEST(Paint, StylesReachTheCanvas) {
    Harness h([] { return component<Styled>(std::optional<ColorScheme>(ColorScheme::dark)); });
    EXPECT_EQ(h.runtime.effectiveColorScheme(), ColorScheme::dark);
    const auto canvas = h.paint();

    const auto title = canvas.findText("Orvane");
    ASSERT_TRUE(title.has_value());
    EXPECT_EQ(title->font, Font::system(32, FontWeight::bold, FontDesign::rounded));
    const auto* gradient = std::get_if<GradientPaint>(&title->paint);
    ASSERT_NE(gradient, nullptr) << "gradient text fill";
    ASSERT_EQ(gradient->colors.size(), 2u);
    // In dark mode the gradient takes the dark purple and blue values from the table above.
    EXPECT_EQ(gradient->colors[0], hex(0xBF5AF2));
    EXPECT_EQ(gradient->colors[1], hex(0x0A84FF));
    // Leading to trailing spans the text's rect across, at its vertical middle.
    EXPECT_DOUBLE_EQ(gradient->start.x, title->rect.minX());
    EXPECT_DOUBLE_EQ(gradient->end.x, title->rect.maxX());
    EXPECT_DOUBLE_EQ(gradient->start.y, title->rect.midY());

    const auto symbols = canvas.ofKind(K::symbol);
    // Only star.fill and heart draw as symbols, so the count is exactly two.
    ASSERT_EQ(symbols.size(), 2u);
    EXPECT_EQ(symbols[0].name, "star.fill");
    // `value` holds the title3 size.
    EXPECT_DOUBLE_EQ(symbols[0].value, 20);
    expectColor(symbols[0].paint, hex(0xBF5AF2), "symbol colour");
    // heart has no style of its own, so it takes primary, which is white in dark.
    expectColor(symbols[1].paint, hex(0xFFFFFF), "primary in dark");

    bool material = false, translucent = false;
    // Scans every fill, and the material flag keeps the result from the last circle it meets.
    for (const auto& c : canvas.ofKind(K::fill)) {
        if (auto m = std::get_if<MaterialPaint>(&c.paint); m && c.shape.kind == ShapePath::Kind::circle)
            material = m->material == Material::ultraThin && m->scheme == ColorScheme::dark;
        if (c.shape.kind == ShapePath::Kind::roundedRect && c.shape.cornerRadius == 15) {
            translucent = true;
            expectColor(c.paint, hex(0x8E8E93, 0.1), "gray at 10 %");
        }
    }
    EXPECT_TRUE(material) << "ultra-thin material circle behind the symbol";
    EXPECT_TRUE(translucent);
    const auto rate = canvas.findText("Rate");
    ASSERT_TRUE(rate.has_value());
    expectColor(rate->paint, hex(0xBF5AF2), "button labels take the accent colour");

    // A single shadow layer: radius 10 and offset (0, 5) come from the shadow's arguments.
    const auto shadows = canvas.ofKind(K::beginShadowLayer);
    ASSERT_EQ(shadows.size(), 1u);
    EXPECT_DOUBLE_EQ(shadows[0].value, 10);
    EXPECT_EQ(shadows[0].offset, (Point{0, 5}));
    expectColor(shadows[0].paint, hex(0x000000, 0.2), "shadow colour");
    EXPECT_EQ(canvas.ofKind(K::endShadowLayer).size(), 1u);
}

TEST(Paint, NoPreferenceFollowsTheSystemScheme) {
    Harness h([] { return component<Styled>(std::nullopt); });
    // Light while there is neither a preference nor a system change.
    EXPECT_EQ(h.runtime.effectiveColorScheme(), ColorScheme::light);
    h.runtime.setSystemColorScheme(ColorScheme::dark);
    h.frame();
    EXPECT_EQ(h.runtime.effectiveColorScheme(), ColorScheme::dark);
    const auto canvas = h.paint();
    ASSERT_FALSE(canvas.commands().empty());
    // The first command is the window background, which is black in dark.
    expectColor(canvas.commands().front().paint, hex(0x000000), "window background in dark");
}

TEST(Paint, SpinnerKeepsFramesComing) {
    Harness h([] { return ProgressView(); });
    h.paint();
    // frame() returns true while something still animates.
    EXPECT_TRUE(h.frame()) << "an animated spinner asks for more frames";
}

}  // namespace
