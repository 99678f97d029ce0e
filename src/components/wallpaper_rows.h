#pragma once
// The row rule of the wallpaper lists (a category's list and the favourites): every entry of the
// list may carry a native ad slot (at each index that is a positive multiple of 10) followed by
// the card row that starts at it (three cards to a row on a tablet, two on a phone). Each card
// links to the detail pager over the whole list.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "catalog/wallpaper.h"
#include "ui/ui.h"

namespace orvane::components {

using WallpaperList = std::shared_ptr<const std::vector<catalog::Wallpaper>>;

// What entry `index` of a list of `count` wallpapers shows.
struct RowRuleEntry {
    bool adSlot = false;
    // The row that starts at this entry: the list index shown in each slot, left to right, or
    // none for a slot past the end of the list (a spacer). Empty when no row starts here.
    std::vector<std::optional<std::size_t>> row;

    friend bool operator==(const RowRuleEntry&, const RowRuleEntry&) = default;
};
RowRuleEntry rowRuleEntry(std::size_t index, std::size_t count, bool tablet);

// The entry at `index` of `list`: its ad slot (if any), then its card row (if any). Reads the
// device class.
ui::View wallpaperRow(std::size_t index, const WallpaperList& list, const std::string& nativeAdUnitID);
// The tablet row of three slots and the phone row of two that start at `index`.
ui::View tripleCardRow(std::size_t index, const WallpaperList& list);
ui::View doubleCardRow(std::size_t index, const WallpaperList& list);

// The entries of a list, one per wallpaper, identified by the wallpaper's id, each built by
// wallpaperRow.
ui::ForEachContent wallpaperRows(const WallpaperList& list, const std::string& nativeAdUnitID);

}  // namespace orvane::components
