#pragma once
// Walks a wallpaper list (a category list or the favourites) from top to bottom through the
// on-screen tree and records what it shows: the cards, the rows they stand in, and where each
// native ad slot stands between them. Works on the tree as JSON, so the in-process driver and
// the automation protocol share it.

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvane::testing {

struct WallpaperListScan {
    std::set<std::string> cards;                            // image names
    std::map<std::string, std::vector<std::string>> rowOf;  // card -> the cards of its row, left to right
    // One entry per ad slot, keyed by the first card after it ("" for a slot that closes the
    // list); the value is the last card before it ("" when it is the first thing in the list).
    std::map<std::string, std::string> adBefore;
    // Every ad slot seen lay below the card before it and above the card after it.
    bool adsBetweenCards = true;

    std::set<std::vector<std::string>> rows() const {
        std::set<std::vector<std::string>> all;
        for (const auto& [card, row] : rowOf) all.insert(row);
        return all;
    }
};

namespace scan_detail {

struct Item {
    bool ad = false;
    std::string image;
    double minY = 0, maxY = 0, minX = 0;
};

inline void flatten(const nlohmann::json& node, std::vector<Item>& out) {
    const auto& f = node.at("frame");
    const double y = f.at("y").get<double>(), h = f.at("height").get<double>(), x = f.at("x").get<double>();
    if (node.value("id", "") == "nativeAd") out.push_back({true, "", y, y + h, x});
    if (node.value("role", "") == "image" && !node.value("image", "").empty())
        out.push_back({false, node.value("image", ""), y, y + h, x});
    if (node.contains("children"))
        for (const auto& child : node.at("children")) flatten(child, out);
}

}  // namespace scan_detail

// `names`: the image names of the list in order. `scrollTo(query)` scrolls until the view is
// fully visible and answers whether it is; `tree()` answers the on-screen tree as JSON.
template <class ScrollTo, class Tree>
WallpaperListScan scanWallpaperList(const std::vector<std::string>& names, ScrollTo scrollTo, Tree tree) {
    using scan_detail::Item;
    WallpaperListScan scan;
    const std::string last = names.empty() ? "" : names.back();
    auto take = [&scan, &last](const nlohmann::json& root) {
        std::vector<Item> items;
        scan_detail::flatten(root, items);
        std::map<std::pair<long, long>, std::vector<const Item*>> rows;
        for (const auto& item : items)
            if (!item.ad) {
                scan.cards.insert(item.image);
                rows[{std::lround(item.minY), std::lround(item.maxY)}].push_back(&item);
            }
        for (auto& [key, row] : rows) {
            std::sort(row.begin(), row.end(), [](const Item* a, const Item* b) { return a->minX < b->minX; });
            std::vector<std::string> cards;
            for (const Item* item : row) cards.push_back(item->image);
            for (const auto& card : cards) scan.rowOf[card] = cards;
        }
        for (std::size_t k = 0; k < items.size(); ++k) {
            if (!items[k].ad) continue;
            const Item* before = nullptr;
            const Item* after = nullptr;
            for (std::size_t j = k; j-- > 0;)
                if (!items[j].ad) {
                    before = &items[j];
                    break;
                }
            for (std::size_t j = k + 1; j < items.size(); ++j)
                if (!items[j].ad) {
                    after = &items[j];
                    break;
                }
            if (before && before->maxY > items[k].minY + 0.5) scan.adsBetweenCards = false;
            if (after && after->minY + 0.5 < items[k].maxY) scan.adsBetweenCards = false;
            std::string key;
            if (after) key = after->image;
            else if (before && before->image == last) key = "";  // the slot closes the list
            else continue;  // seen again once the row after it is on screen
            // A card before it may be scrolled away: keep what a fuller view showed.
            auto& value = scan.adBefore[key];
            if (before) value = before->image;
        }
    };
    take(tree());
    for (const auto& name : names) {
        scrollTo("image:" + name);
        take(tree());
    }
    return scan;
}

}  // namespace orvane::testing
