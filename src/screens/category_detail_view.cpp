/*
 * Builds one category's screen. Each evaluation asks the view model for that category's wallpapers
 * and holds them in one immutable shared list. It lays them out as card rows with native ad slots
 * in a padded lazy stack over a gradient, titled with the category's raw value.
 */
#include "screens/category_detail_view.h"

#include <memory>
#include <string>

#include "catalog/wallpaper_view_model.h"
#include "components/wallpaper_rows.h"
#include "platform/device.h"
#include "services/ad_manager.h"

namespace orvane::screens {

ui::View CategoryDetailView::body(ui::Context& ctx) const {
    using namespace ui;
    auto& viewModel = ctx.environmentObject<catalog::WallpaperViewModel>();
    auto& adManager = ctx.environmentObject<services::AdManager>();
    // The list is built once per body evaluation and reaches the rows through a shared pointer to
    // const.
    const components::WallpaperList list =
        std::make_shared<const std::vector<catalog::Wallpaper>>(viewModel.wallpapersFor(category));

    return ZStack(Alignment::center,
                  {
                      LinearGradient({Color::purple().opacity(0.1), Color::blue().opacity(0.1)},
                                     UnitPoint::topLeading, UnitPoint::bottomTrailing)
                          .ignoresSafeArea(),
                      ScrollView(Axis::vertical, true,
                                 LazyVStack(HorizontalAlignment::center, 20,
                                            components::wallpaperRows(list, adManager.nativeAdUnitID))
                                     .padding(platform::isTablet() ? 40 : 20)),
                  })
        .navigationTitleVerbatim(std::string(category.rawValue()))
        .navigationBarTitleDisplayMode(TitleDisplayMode::large);
}

}  // namespace orvane::screens
