/*
 * Maps each wallpaper category to a card's colours and symbol, and lays out the card.
 * gradientColors and categorySymbol each switch over all eight cases. CategoryCard's body stacks
 * the gradient under the symbol and the category's display text.
 */
#include "components/category_card.h"

namespace orvane::components {

using catalog::WallpaperCategory;
using ui::Color;

std::vector<Color> gradientColors(WallpaperCategory category) {
    // Each case returns two or three colours, drawn from top-left to bottom-right, with opacities
    // from 0.5 to 0.7; the dark case mixes two colours at 0.7 with a blue at 0.5.
    switch (category.value()) {
        case WallpaperCategory::nature:
            return {Color::purple().opacity(0.5), Color::blue().opacity(0.5), Color::mint().opacity(0.5)};
        case WallpaperCategory::abstract: return {Color::purple().opacity(0.6), Color::pink().opacity(0.6)};
        case WallpaperCategory::space:
            return {Color::indigo().opacity(0.6), Color::purple().opacity(0.6), Color::blue().opacity(0.6)};
        case WallpaperCategory::city: return {Color::blue().opacity(0.6), Color::purple().opacity(0.6)};
        case WallpaperCategory::animals:
            return {Color::purple().opacity(0.5), Color::pink().opacity(0.5), Color::blue().opacity(0.5)};
        case WallpaperCategory::minimal: return {Color::blue().opacity(0.6), Color::purple().opacity(0.6)};
        case WallpaperCategory::dark:
            return {Color::purple().opacity(0.7), Color::indigo().opacity(0.7), Color::blue().opacity(0.5)};
        case WallpaperCategory::colorful:
            return {Color::pink().opacity(0.6), Color::purple().opacity(0.6), Color::blue().opacity(0.6)};
    }
    // Reached only for a value outside the eight cases, and gives an empty gradient.
    return {};
}

std::string categorySymbol(WallpaperCategory category) {
    switch (category.value()) {
        case WallpaperCategory::nature: return "leaf.fill";
        case WallpaperCategory::abstract: return "paintbrush.fill";
        case WallpaperCategory::space: return "sparkles";
        case WallpaperCategory::city: return "building.2.fill";
        case WallpaperCategory::animals: return "square.grid.3x3.fill";
        case WallpaperCategory::minimal: return "circle.grid.2x2.fill";
        case WallpaperCategory::dark: return "moon.fill";
        case WallpaperCategory::colorful: return "paintpalette.fill";
    }
    // Likewise gives an empty name for a value outside the cases.
    return {};
}

// The frame leaves the width open and fixes the height at 180 points.
ui::View CategoryCard::body(ui::Context&) const {
    using namespace ui;
    // The gradient fills the whole card behind the content and is clipped to a 25-point corner
    // radius; the symbol and the label sit centred on top, 15 points apart.
    return ZStack(Alignment::center,
                  {
                      LinearGradient(gradientColors(category), UnitPoint::topLeading, UnitPoint::bottomTrailing)
                          .clipShape(Shape::roundedRectangle(25)),
                      VStack(HorizontalAlignment::center, 15,
                             {
                                 SystemImage(categorySymbol(category))
                                     .font(Font::system(50))
                                     .foregroundStyle(Color::white()),
                                 TextVerbatim(std::string(category.rawValue()))
                                     .font(Font::system(20, FontWeight::bold, FontDesign::rounded))
                                     .foregroundStyle(Color::white()),
                             })
                          .padding(30),
                  })
        .frame(std::nullopt, 180)
        .shadow(Color::black().opacity(0.2), 10, 0, 5);
}

}  // namespace orvane::components
