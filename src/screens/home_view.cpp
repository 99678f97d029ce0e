/*
 * Builds the Home tab: a header with the app's name and tagline over four carousel sections,
 * inside a scroll view over a gradient. Each evaluation fetches the four lists from the view model
 * and moves each into its section along with a title and a system image name. The navigation bar
 * is hidden, because the header carries the title.
 */
#include "screens/home_view.h"

#include "catalog/wallpaper_view_model.h"
#include "components/wallpaper_carousel_section.h"
#include "platform/device.h"

namespace orvane::screens {

namespace {

ui::View homeHeader() {
    using namespace ui;
    const bool tablet = platform::isTablet();
    return VStack(HorizontalAlignment::center, 8,
                  {Text("Orvane")
                       .font(Font::system(tablet ? 40 : 32, FontWeight::bold, FontDesign::rounded))
                       .foregroundStyle(LinearGradientStyle{{Color::purple(), Color::blue()},
                                                            UnitPoint::leading,
                                                            UnitPoint::trailing}),
                   Text("Discover stunning wallpapers")
                       .font(Font::system(tablet ? 22 : 18, FontWeight::medium, FontDesign::rounded))
                       .foregroundStyle(LinearGradientStyle{{Color::purple().opacity(0.8), Color::blue().opacity(0.8)},
                                                            UnitPoint::leading,
                                                            UnitPoint::trailing})})
        .padding(Edge::top, 20);
}

}  // namespace

ui::View HomeView::body(ui::Context& ctx) const {
    using namespace ui;
    using components::WallpaperCarouselSection;
    auto& viewModel = ctx.environmentObject<catalog::WallpaperViewModel>();

    // Asked in this order at every evaluation: the rows always show the current top lists.
    auto latest = viewModel.latestWallpapers();
    auto topRated = viewModel.topRatedWallpapers();
    auto topDownloaded = viewModel.topDownloadedWallpapers();
    auto topShared = viewModel.topSharedWallpapers();

    // Sections are 30 apart in a fixed order: header, then Latest, Top Rated, Top Downloaded, Top
    // Shared.
    View sections = VStack(
        HorizontalAlignment::center, 30,
        {homeHeader(),
         component<WallpaperCarouselSection>(std::string("Latest"), std::string("clock.fill"), std::move(latest)),
         component<WallpaperCarouselSection>(std::string("Top Rated"), std::string("star.fill"), std::move(topRated)),
         component<WallpaperCarouselSection>(std::string("Top Downloaded"), std::string("arrow.down.circle.fill"),
                                             std::move(topDownloaded)),
         component<WallpaperCarouselSection>(std::string("Top Shared"), std::string("square.and.arrow.up.fill"),
                                             std::move(topShared))})
                         .padding(Edge::bottom, 20);

    // The bar is hidden since the header already shows the app's name at the top.
    return NavigationView(
        ZStack(Alignment::center,
               {LinearGradient({Color::purple().opacity(0.1), Color::blue().opacity(0.1)}, UnitPoint::topLeading,
                               UnitPoint::bottomTrailing)
                    .ignoresSafeArea(),
                ScrollView(Axis::vertical, true, sections)})
            .navigationBarHidden(true));
}

}  // namespace orvane::screens
