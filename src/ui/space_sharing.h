#pragma once
// Internal: how a stack shares its length among its children.

#include <vector>

namespace orvane::ui::detail {

// One child's flexibility along the stack axis: the smallest and largest lengths it accepts
// (max may be infinity) and its layout priority.
struct FlexItem {
    double min = 0;
    double max = 0;
    double priority = 0;
};

// Shares `available` (the stack's length minus spacing) among `items`; returns each one's length.
//
// Higher priorities are served first, after setting aside the minimum lengths of every lower
// priority. Within one priority the least flexible child (smallest max - min) goes first and is
// offered an equal share of what is left (remaining / children left, less the minimums of the
// children still to serve), clamped to its own bounds; what it does not take goes to the more
// flexible ones after it. With an infinite
// length every child gets its maximum. The result may overflow `available` when the minimums
// do not fit.
std::vector<double> shareSpace(const std::vector<FlexItem>& items, double available);

}  // namespace orvane::ui::detail
