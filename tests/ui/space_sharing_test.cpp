/*
 * Table test of shareSpace, which splits an available length among flex items. As the case names
 * show, each item has a minimum, a maximum and an optional priority, and the result lists the
 * length for each item in item order. The rows cover empty input, capped items, minimums that
 * overflow, priorities, infinite room and negative room.
 */
#include "ui/space_sharing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/geometry.h"

using orvane::ui::infinity;
using orvane::ui::detail::FlexItem;
using orvane::ui::detail::shareSpace;

namespace {

// One row: a name for failure messages, the items, the length to share and the expected length for
// each item.
struct Case {
    std::string name;
    std::vector<FlexItem> items;
    double available;
    std::vector<double> expected;
};

// Take the "least flexible" row as an example. The child capped at 25 is served first and leaves
// 65. The other two split that equally as 32.5 each, which falls inside the second child's 10 to
// 40.
TEST(ShareSpace, Table) {
    const std::vector<Case> cases = {
        {"nothing to share", {}, 100, {}},
        {"two flexible share equally", {{0, infinity}, {0, infinity}}, 100, {50, 50}},
        {"fixed child first, rest to the flexible", {{0, infinity}, {30, 30}}, 100, {70, 30}},
        {"two cards and a spacer of 8 share thirds", {{0, infinity}, {0, infinity}, {8, infinity}}, 320, {320.0 / 3, 320.0 / 3, 320.0 / 3}},
        {"spacer keeps its minimum when space is short", {{0, infinity}, {8, infinity}}, 10, {2, 8}},
        {"a capped child gives back what it cannot take", {{0, 20}, {0, infinity}}, 100, {20, 80}},
        {"least flexible is served first", {{0, infinity}, {10, 40}, {0, 25}}, 90, {32.5, 32.5, 25}},
        {"minimums overflow when they do not fit", {{30, 30}, {40, 40}}, 50, {30, 40}},
        {"higher priority served before lower, after lower minimums", {{0, infinity, 0}, {0, infinity, 1}, {10, infinity, 0}}, 100, {0, 90, 10}},
        {"infinite length gives every maximum", {{0, infinity}, {5, 12}}, infinity, {infinity, 12}},
        {"negative room gives minimums", {{0, infinity}, {4, 4}}, -10, {0, 4}},
    };
    for (const auto& c : cases) {
        const auto got = shareSpace(c.items, c.available);
        // A size mismatch stops the row here, because the loop below indexes expected by got's
        // indices.
        ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        // EXPECT_DOUBLE_EQ allows a few units in the last place, so values such as 320.0 / 3 need
        // not match bit for bit. Each failure names the row and the item index.
        for (std::size_t i = 0; i < got.size(); ++i) EXPECT_DOUBLE_EQ(got[i], c.expected[i]) << c.name << " [" << i << "]";
    }
}

}  // namespace
