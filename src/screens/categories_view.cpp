/*
 * Builds the Categories tab: a navigation view over a gradient, scrolling a lazy grid with one
 * card per wallpaper category. Each card is a link that pushes that category's detail screen, and
 * grid padding and column count both grow on a tablet.
 */
#include "screens/categories_view.h"

#include <string>
#include <vector>

#include "catalog/wallpaper_category.h"
#include "components/category_card.h"
#include "platform/device.h"
#include "screens/category_detail_view.h"

namespace orvane::screens {

using catalog::WallpaperCategory;

std::vector<ui::GridItem> CategoriesView::gridColumns() {
    const std::size_t count = platform::isTablet() ? 3 : 2;
    // Each column is flexible from width 10 upward, 15 apart; only the count differs by device.
    return std::vector<ui::GridItem>(count, ui::GridItem{.minimum = 10, .maximum = ui::infinity, .spacing = 15});
}

ui::View CategoriesView::body(ui::Context&) const {
    using namespace ui;
    // A static constexpr array can be used by the capture-less lambdas below.
    static constexpr auto categories = WallpaperCategory::allCases();
    // ForEach identifies rows by raw value, so each category's raw value must be unique.
    auto grid = LazyVGrid(gridColumns(), HorizontalAlignment::center, 20,
                          ForEach(
                              categories.size(),
                              [](std::size_t i) { return std::string(categories[i].rawValue()); },
                              [](std::size_t i) {
                                  const WallpaperCategory category = categories[i];
                                  // The category is captured by value and the detail screen is
                                  // built only when the link needs it.
                                  return NavigationLink([category] { return component<CategoryDetailView>(category); },
                                                        component<components::CategoryCard>(category));
                              }));

    return NavigationView(
        ZStack(Alignment::center,
               {
                   LinearGradient({Color::purple().opacity(0.1), Color::pink().opacity(0.1)}, UnitPoint::topLeading,
                                  UnitPoint::bottomTrailing)
                       .ignoresSafeArea(),
                   ScrollView(Axis::vertical, true, grid.padding(platform::isTablet() ? 40 : 20)),
               })
            .navigationTitle("Categories")
            .navigationBarTitleDisplayMode(TitleDisplayMode::large));
}

}  // namespace orvane::screens
