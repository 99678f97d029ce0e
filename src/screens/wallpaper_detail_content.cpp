/*
 * Renders one page of the detail screen and routes its buttons through WallpaperDetailActions.
 * body observes the view model and the ad manager, so a change in either rebuilds the page, then
 * copies its own fields into an actions value that each button lambda captures by value. The
 * layout is the image above a card holding the title row, three statistics and two action buttons.
 * Each action first changes data through the view model and then reports to the ad manager. The
 * two flags are bindings, so setting them changes state owned by the pager.
 */
#include "screens/wallpaper_detail_content.h"

#include <charconv>
#include <optional>

#include "components/save_to_photo_library.h"
#include "components/stat_view.h"
#include "components/wallpaper_card.h"
#include "platform/device.h"

namespace orvane::screens {

using components::StatView;

// std::to_chars with fixed format and precision 1 ignores the locale, so 4.56 gives "4.6".
std::string formatRating(double rating) {
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, rating, std::chars_format::fixed, 1);
    // The only failure is running out of the 64-byte buffer: 1e100 needs over a hundred digits
    // before the point, so it is shown as "-".
    if (result.ec != std::errc()) return "-";
    return std::string(buffer, result.ptr);
}

ui::View actionButtonLabel(const std::string& icon, const std::string& title, const ui::Color& from,
                           const ui::Color& to) {
    using namespace ui;
    // An unbounded maxWidth lets each label stretch, so the two buttons share the row equally; the
    // gradient fills the padded area and clipShape rounds it.
    return HStack(VerticalAlignment::center, std::nullopt, {SystemImage(icon), Text(title)})
        .font(Font::headline())
        .foregroundStyle(Color::white())
        .frame(FrameBounds{.maxWidth = infinity, .alignment = Alignment::center})
        .padding()
        .background(LinearGradient({from, to}, UnitPoint::leading, UnitPoint::trailing), Alignment::center)
        .clipShape(Shape::roundedRectangle(15));
}

void WallpaperDetailActions::handleFavoriteTap() const {
    // Read before the toggle, because the toggle is what changes the favourite state; only a tap
    // that adds a favourite is recorded, so removing one never counts towards an ad.
    const bool wasFavorite = currentWallpaper.isFavorite;
    viewModel->toggleFavorite(currentWallpaper);
    if (!wasFavorite) adManager->recordFavorite();
}

void WallpaperDetailActions::handleDownloadTap() const {
    // The completion captures a copy of the actions, so it does not depend on this page value
    // still existing when saveToPhotoLibrary calls it.
    components::saveToPhotoLibrary(currentWallpaper.name, [page = *this] { page.handleSaveResult(); });
}

void WallpaperDetailActions::handleShareTap() const {
    // Presents the pager's share sheet; the share count goes up on the tap itself, before anything
    // has been shared.
    showShareSheet.set(true);
    viewModel->incrementShareCount(currentWallpaper.id);
    adManager->recordShare();
}

void WallpaperDetailActions::handleSaveResult() const {
    downloadSuccess.set(true);
    viewModel->incrementDownloadCount(currentWallpaper.id);
    adManager->recordSave();
}

ui::View WallpaperDetailContent::body(ui::Context& ctx) const {
    using namespace ui;
    // Without these calls a new count or favourite state in either object would not redraw this
    // page.
    ctx.observe(*viewModel);
    ctx.observe(*adManager);
    const bool tablet = platform::isTablet();
    // Built once per body call and copied into each button lambda.
    const WallpaperDetailActions actions{currentWallpaper, showShareSheet, downloadSuccess, viewModel, adManager};
    const catalog::Wallpaper& w = currentWallpaper;

    View image = Image(w.name)
                     .resizable()
                     .aspectRatio(ContentMode::fit)
                     .clipShape(Shape::roundedRectangle(20))
                     .shadow(Color::black().opacity(0.33), 20, 0, 0)
                     .frame(FrameBounds{.maxWidth = tablet ? 800.0 : infinity, .alignment = Alignment::center});

    View titleRow = HStack(
        VerticalAlignment::center, std::nullopt,
        {VStack(HorizontalAlignment::leading, 8,
                {TextVerbatim(w.name).font(Font::title2()).fontWeight(FontWeight::bold),
                 TextVerbatim(std::string(w.category.rawValue()))
                     .font(Font::subheadline())
                     .foregroundStyle(Color::secondary())})
             .layoutPriority(1),  // ahead of the spacer: the name keeps its line
         Spacer(),
         Button([actions] { actions.handleFavoriteTap(); },
                components::circleButtonLabel(w.isFavorite ? "heart.fill" : "heart",
                                              w.isFavorite ? Color::red() : Color::white(), Font::title2(), 15))});

    // The rating goes through formatRating for one decimal; the two counts are whole numbers from
    // std::to_string.
    View statsRow = HStack(VerticalAlignment::center, 30,
                           {component<StatView>("star.fill", formatRating(w.rating), Color::yellow()),
                            component<StatView>("arrow.down.circle.fill", std::to_string(w.downloadCount),
                                                Color::blue()),
                            component<StatView>("square.and.arrow.up.fill", std::to_string(w.shareCount),
                                                Color::green())});

    View actionRow = HStack(
        VerticalAlignment::center, 15,
        {Button([actions] { actions.handleDownloadTap(); },
                actionButtonLabel("arrow.down.circle.fill", "Download", Color::blue(), Color::purple())),
         Button([actions] { actions.handleShareTap(); },
                actionButtonLabel("square.and.arrow.up.fill", "Share", Color::purple(), Color::pink()))});

    View infoCard = VStack(HorizontalAlignment::leading, 15, {titleRow, statsRow, actionRow})
                        .padding(20)
                        .background(Shape::roundedRectangle(25).fill(Material::ultraThin), Alignment::center)
                        .padding(Edge::horizontal, tablet ? 40 : 20);

    // The whole page scrolls vertically, so a tall image cannot push the card out of reach.
    return ScrollView(Axis::vertical, true,
                      VStack(HorizontalAlignment::center, 20, {image, infoCard}).padding(Edge::vertical, 20));
}

}  // namespace orvane::screens
