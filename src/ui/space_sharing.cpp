/*
 * Works on a list of indices sorted by priority and flexibility rather than on the items, writing
 * each length back at the item's own position. Space goes out one group of equal priority at a
 * time, and each group's budget shrinks by what earlier groups took.
 */
#include "ui/space_sharing.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace orvane::ui::detail {

std::vector<double> shareSpace(const std::vector<FlexItem>& items, double available) {
    std::vector<double> out(items.size(), 0);
    if (items.empty()) return out;
    // Infinite length: each item gets its max, even when that max is itself infinite.
    if (std::isinf(available)) {
        for (std::size_t i = 0; i < items.size(); ++i) out[i] = items[i].max;
        return out;
    }
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), 0);
    // Priority descending, then flexibility ascending; stable for equal ones.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        if (items[a].priority != items[b].priority) return items[a].priority > items[b].priority;
        return items[a].max - items[a].min < items[b].max - items[b].min;
    });
    double remaining = available;
    std::size_t i = 0;
    while (i < order.size()) {
        const double priority = items[order[i]].priority;
        std::size_t end = i;
        while (end < order.size() && items[order[end]].priority == priority) ++end;
        double lowerMins = 0;
        for (std::size_t k = end; k < order.size(); ++k) lowerMins += items[order[k]].min;
        double budget = remaining - lowerMins;
        double groupMins = 0;
        for (std::size_t k = i; k < end; ++k) groupMins += items[order[k]].min;
        for (std::size_t k = i; k < end; ++k) {
            const FlexItem& item = items[order[k]];
            groupMins -= item.min;
            // An equal share of what is left, but never eating into the minimums still to serve.
            const double share = std::min(budget / static_cast<double>(end - k), budget - groupMins);
            // When max < min, std::clamp's range would be invalid; std::max makes the upper bound
            // equal min, so the item gets exactly min.
            const double size = std::clamp(share, item.min, std::max(item.min, item.max));
            out[order[k]] = size;
            budget -= size;
            remaining -= size;
        }
        i = end;
    }
    return out;
}

}  // namespace orvane::ui::detail
