/*
 * Builds the Favorites tab. `favoriteWallpapers` filters the catalogue by the favourite ids on
 * every evaluation. `body` shows either those records as card rows with native ad slots, or
 * `emptyFavoritesView` when none match, over a red-pink gradient.
 */
#include "screens/favorites_view.h"

#include <memory>

#include "components/wallpaper_rows.h"
#include "platform/device.h"
#include "services/ad_manager.h"

namespace orvane::screens {

// Walks the catalogue, not the favourites, so the order is the catalogue's and ids missing from
// the catalogue are dropped. Example: catalogue [a, b, c] with favourites {c, a, z} gives [a, c].
std::vector<catalog::Wallpaper> FavoritesView::favoriteWallpapers(const catalog::WallpaperViewModel& viewModel) {
    std::vector<catalog::Wallpaper> result;
    const auto& favorites = viewModel.favorites();
    for (const auto& wallpaper : viewModel.wallpapers())
        if (favorites.contains(wallpaper.id)) result.push_back(wallpaper);
    return result;
}

// A large slashed-heart symbol over a bold title and a centred hint, padded on all sides.
ui::View FavoritesView::emptyFavoritesView() {
    using namespace ui;
    return VStack(HorizontalAlignment::center, 20,
                  {
                      SystemImage("heart.slash.fill").font(Font::system(60)).foregroundStyle(Color::gray()),
                      Text("No Favorites Yet").font(Font::title2()).fontWeight(FontWeight::bold),
                      Text("Start adding wallpapers to your favorites")
                          .font(Font::subheadline())
                          .foregroundStyle(Color::secondary())
                          .multilineTextAlignment(TextAlignment::center),
                  })
        .padding();
}

ui::View FavoritesView::body(ui::Context& ctx) const {
    using namespace ui;
    auto& viewModel = ctx.environmentObject<catalog::WallpaperViewModel>();
    auto& adManager = ctx.environmentObject<services::AdManager>();
    const components::WallpaperList favorites =
        std::make_shared<const std::vector<catalog::Wallpaper>>(favoriteWallpapers(viewModel));

    // An empty list shows the empty state instead of a scroll view, so no rows or ad slots are
    // built.
    View content = favorites->empty()
                       ? emptyFavoritesView()
                       : ScrollView(Axis::vertical, true,
                                    LazyVStack(HorizontalAlignment::center, 20,
                                               components::wallpaperRows(favorites, adManager.nativeAdUnitID))
                                        .padding(platform::isTablet() ? 40 : 20));

    return NavigationView(
        ZStack(Alignment::center,
               {
                   LinearGradient({Color::red().opacity(0.1), Color::pink().opacity(0.1)}, UnitPoint::topLeading,
                                  UnitPoint::bottomTrailing)
                       .ignoresSafeArea(),
                   content,
               })
            .navigationTitle("Favorites")
            .navigationBarTitleDisplayMode(TitleDisplayMode::large));
}

}  // namespace orvane::screens
