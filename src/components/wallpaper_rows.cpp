/*
 * Turns a wallpaper list into one ForEach entry per wallpaper, many of which render nothing.
 * rowRuleEntry decides per index whether an ad slot comes first and whether a card row starts
 * there, and wallpaperRow turns that into views. Card rows fill slots past the end with spacers so
 * a short last row keeps full-width columns.
 */
#include "components/wallpaper_rows.h"

#include "components/simple_native_ad_view.h"
#include "components/wallpaper_card.h"
#include "platform/device.h"
#include "screens/wallpaper_detail_view.h"

namespace orvane::components {
namespace {

using namespace ui;

constexpr std::size_t kAdInterval = 10;
constexpr double kAdHeight = 120;
constexpr double kAdInset = 10;
constexpr double kSlotSpacing = 15;
constexpr double kEntrySpacing = 20;  // the lists' own spacing, also between an ad slot and its row

// Lists `width` consecutive indices from `index`, with nullopt for any at or past `count`; for
// index 4, count 5 and width 3 this gives 4, none, none.
std::vector<std::optional<std::size_t>> rowSlots(std::size_t index, std::size_t count, std::size_t width) {
    std::vector<std::optional<std::size_t>> slots;
    for (std::size_t k = 0; k < width; ++k) {
        const std::size_t at = index + k;
        slots.push_back(at < count ? std::optional<std::size_t>(at) : std::nullopt);
    }
    return slots;
}

View cardLink(const catalog::Wallpaper& wallpaper, const WallpaperList& list) {
    return NavigationLink(
        [wallpaper, list] {
            return component<screens::WallpaperDetailView>(wallpaper,
                                                           std::optional<std::vector<catalog::Wallpaper>>(*list));
        },
        component<CategoryWallpaperCard>(wallpaper));
}

View cardRow(std::size_t index, const WallpaperList& list, std::size_t width) {
    std::vector<View> slots;
    for (const auto& at : rowSlots(index, list->size(), width))
        slots.push_back(at ? cardLink((*list)[*at], list) : Spacer());
    return HStack(VerticalAlignment::center, kSlotSpacing, std::move(slots));
}

View nativeAdSlot(const std::string& nativeAdUnitID) {
    return component<SimpleNativeAdView>(nativeAdUnitID).frame(std::nullopt, kAdHeight).padding(Edge::vertical, kAdInset);
}

}  // namespace

RowRuleEntry rowRuleEntry(std::size_t index, std::size_t count, bool tablet) {
    RowRuleEntry entry;
    // Index 0 never gets an ad; 10, 20, 30 do. On a phone each of those is even and also starts a
    // row; on a tablet 10 and 20 show only the ad, and only multiples of 30 carry both.
    entry.adSlot = index >= 1 && index % kAdInterval == 0;
    const std::size_t width = tablet ? 3 : 2;
    if (index % width == 0) entry.row = rowSlots(index, count, width);
    return entry;
}

View tripleCardRow(std::size_t index, const WallpaperList& list) { return cardRow(index, list, 3); }

View doubleCardRow(std::size_t index, const WallpaperList& list) { return cardRow(index, list, 2); }

View wallpaperRow(std::size_t index, const WallpaperList& list, const std::string& nativeAdUnitID) {
    const bool tablet = platform::isTablet();
    const RowRuleEntry entry = rowRuleEntry(index, list->size(), tablet);
    std::vector<View> parts;
    if (entry.adSlot) parts.push_back(nativeAdSlot(nativeAdUnitID));
    if (!entry.row.empty()) parts.push_back(tablet ? tripleCardRow(index, list) : doubleCardRow(index, list));
    // An entry with neither ad nor row, such as index 1 on a phone, collapses to an empty view.
    if (parts.empty()) return EmptyView();
    if (parts.size() == 1) return parts.front();
    return VStack(HorizontalAlignment::center, kEntrySpacing, std::move(parts));
}

ForEachContent wallpaperRows(const WallpaperList& list, const std::string& nativeAdUnitID) {
    return ForEach(
        list->size(), [list](std::size_t i) { return std::to_string((*list)[i].id); },
        [list, nativeAdUnitID](std::size_t i) { return wallpaperRow(i, list, nativeAdUnitID); });
}

}  // namespace orvane::components
