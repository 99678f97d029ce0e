/*
 * Builds both card variants from one shared body that differs only in image frame and outer width.
 * Each build bundles the view model, ad manager, this wallpaper and two view-state flags into a
 * WallpaperCardActions value that every button captures by copy. Download hands a copy to the
 * photo-library save, whose success path raises the alert, records the save and counts it. Share
 * raises the flag that drives the sheet attached at the end of the body.
 */
#include "components/wallpaper_card.h"

#include <optional>

#include "components/download_alert.h"
#include "components/save_to_photo_library.h"
#include "components/share_sheet.h"
#include "platform/device.h"

namespace orvane::components {

namespace {

enum class CardVariant { fixedWidth, slotWidth };

struct ImageFrame {
    std::optional<double> width;
    double height;
};

// Fixed-width cards are 200 by 350 on a tablet and 160 by 280 on a phone; slot-width cards leave
// the width unset so the image fills its slot, always 250 high.
ImageFrame imageFrame(CardVariant variant) {
    const bool tablet = platform::isTablet();
    if (variant == CardVariant::fixedWidth) return {tablet ? 200.0 : 160.0, tablet ? 350.0 : 280.0};
    return {std::nullopt, 250.0};
}

ui::View cardBody(ui::Context& ctx, const catalog::Wallpaper& wallpaper, CardVariant variant) {
    using namespace ui;
    const WallpaperCardActions actions{ctx.environmentObjectPtr<catalog::WallpaperViewModel>(),
                                       ctx.environmentObjectPtr<services::AdManager>(), wallpaper,
                                       ctx.state<bool>("showShareSheet", false),
                                       ctx.state<bool>("downloadSuccess", false)};
    const ImageFrame frame = imageFrame(variant);

    View image = Image(wallpaper.name)
                     .resizable()
                     .aspectRatio(ContentMode::fill)
                     .frame(frame.width, frame.height, Alignment::center)
                     .clipped()
                     .clipShape(Shape::roundedRectangle(20));

    View heart = Button([actions] { actions.handleFavoriteTap(); },
                        circleButtonLabel(wallpaper.isFavorite ? "heart.fill" : "heart",
                                          wallpaper.isFavorite ? Color::red() : Color::white(), Font::system(16), 8));
    View download = Button([actions] { actions.handleDownloadTap(); },
                           circleButtonLabel("arrow.down.circle.fill", Color::white(), Font::system(16), 8));
    View share = Button([actions] { actions.handleShareTap(); },
                        circleButtonLabel("square.and.arrow.up.fill", Color::white(), Font::system(16), 8));

    View controls = VStack(HorizontalAlignment::center, std::nullopt,
                           {HStack(VerticalAlignment::center, std::nullopt, {Spacer(), heart}).padding(8),
                            Spacer(),
                            HStack(VerticalAlignment::center, 8, {download, share, Spacer()}).padding(8)});

    View card = VStack(HorizontalAlignment::leading, 0, {ZStack(Alignment::center, {image, controls})});
    // Only the fixed-width variant pins the whole card, controls included, to the image width; the
    // slot variant takes whatever width its row offers.
    if (variant == CardVariant::fixedWidth) card = card.frame(frame.width, std::nullopt, Alignment::center);

    // The name is copied into the sheet closure because `wallpaper` is a reference that only lives
    // for this call.
    const std::string name = wallpaper.name;
    return withDownloadAlert(card, actions.downloadSuccess.binding())
        .sheet(actions.showShareSheet.binding(), [name] { return shareSheetContent(name); });
}

}  // namespace

void WallpaperCardActions::handleFavoriteTap() const {
    viewModel->toggleFavorite(wallpaper);
    // The card's copy still holds the value from before the toggle, so false here means this tap
    // added the favourite, and only adding is recorded.
    if (!wallpaper.isFavorite) adManager->recordFavorite();
}

void WallpaperCardActions::handleDownloadTap() const {
    // The completion captures a copy of these actions, so it still sets this card's state and
    // counts after the tap handler has returned.
    saveToPhotoLibrary(wallpaper.name, [card = *this] { card.handleSaveResult(); });
}

void WallpaperCardActions::handleShareTap() const {
    showShareSheet.set(true);
    adManager->recordShare();
    viewModel->incrementShareCount(wallpaper.id);
}

void WallpaperCardActions::handleSaveResult() const {
    downloadSuccess.set(true);
    adManager->recordSave();
    viewModel->incrementDownloadCount(wallpaper.id);
}

ui::View WallpaperCard::body(ui::Context& ctx) const { return cardBody(ctx, wallpaper, CardVariant::fixedWidth); }

ui::View CategoryWallpaperCard::body(ui::Context& ctx) const {
    return cardBody(ctx, wallpaper, CardVariant::slotWidth);
}

ui::View circleButtonLabel(const std::string& symbol, ui::Color color, ui::Font font, double padding) {
    using namespace ui;
    return SystemImage(symbol)
        .foregroundStyle(color)
        .font(font)
        .padding(padding)
        .background(Shape::circle().fill(Material::ultraThin), Alignment::center);
}

}  // namespace orvane::components
