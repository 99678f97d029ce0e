/*
 * Builds one Home carousel section: a header row over a horizontally scrolling row of fixed-width
 * cards, each wrapped in a navigation link to the detail pager. The section is capped at 600
 * points wide on a tablet and centred in the full width.
 */
#include "components/wallpaper_carousel_section.h"

#include <memory>

#include "components/wallpaper_card.h"
#include "platform/device.h"
#include "screens/wallpaper_detail_view.h"

namespace orvane::components {

ui::View WallpaperCarouselSection::body(ui::Context&) const {
    using namespace ui;
    const bool tablet = platform::isTablet();
    // Tablets inset header and cards by 40, phones by 20, so titles and the first card line up.
    const double inset = tablet ? 40 : 20;

    View sectionHeader =
        HStack(VerticalAlignment::center, std::nullopt,
               {SystemImage(icon).foregroundStyle(Color::purple()).font(Font::title3()),
                // Ahead of the spacer, so the title keeps its one line.
                TextVerbatim(title)
                    .font(Font::system(tablet ? 28 : 24, FontWeight::bold, FontDesign::rounded))
                    .layoutPriority(1),
                Spacer()})
            .padding(Edge::horizontal, inset);

    // The list is copied once into a shared vector that the id, row and destination closures all
    // hold, so each closure outlives this body without another copy.
    auto list = std::make_shared<const std::vector<catalog::Wallpaper>>(wallpapers);
    View cards = HStack(
        VerticalAlignment::center, 15,
        {ForEachView(ForEach(
            list->size(), [list](std::size_t i) { return std::to_string((*list)[i].id); },
            [list](std::size_t i) {
                const catalog::Wallpaper& wallpaper = (*list)[i];
                return NavigationLink(
                    [list, wallpaper] { return component<screens::WallpaperDetailView>(wallpaper, *list); },
                    component<WallpaperCard>(wallpaper));
            }))});
    View cardRow = ScrollView(Axis::horizontal, false, cards.padding(Edge::horizontal, inset));

    return VStack(HorizontalAlignment::leading, 15, {sectionHeader, cardRow})
        .frame(FrameBounds{.maxWidth = tablet ? 600.0 : infinity, .alignment = Alignment::center})
        .frame(FrameBounds{.maxWidth = infinity, .alignment = Alignment::center});
}

}  // namespace orvane::components
