/*
 * Tests ObservableObject and Published. Each Published field is registered with its owner, and
 * each change to it announces objectWillChange before the stored value changes. Subscriptions stop
 * hearing once they are dropped or reset, even from inside a notification.
 */
#include "platform/observable.h"

#include <gtest/gtest.h>

#include <set>

namespace orvane::platform {
namespace {

struct Model : ObservableObject {
    Published<int> count{*this, 0};
    Published<std::set<int>> ids{*this, {}};
};

TEST(Observable, AssignmentNotifiesBeforeTheChangeAlsoForEqualValues) {
    Model model;
    std::vector<int> seen;
    auto sub = model.objectWillChange().subscribe([&] { seen.push_back(model.count.get()); });
    model.count = 1;
    model.count = 1;
    model.count = 2;
    // Each handler reads the value before the assignment: 0 before 1, 1 before the equal 1, and 1
    // before 2.
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 1}));
}

TEST(Observable, InPlaceEditIsOneNotification) {
    Model model;
    int calls = 0;
    auto sub = model.objectWillChange().subscribe([&] { ++calls; });
    // Three inserts inside one edit give a single notification.
    model.ids.edit([](auto& s) { s.insert(1); s.insert(2); s.insert(3); });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(model.ids->size(), 3u);
}

TEST(Observable, DroppedSubscriptionHearsNothingAndMayUnsubscribeWhileBeingTold) {
    Model model;
    int a = 0, b = 0;
    Subscription subA;
    // subA resets itself while being notified, and subB ends with the block, so the change to 6
    // reaches nobody.
    subA = model.objectWillChange().subscribe([&] { ++a; subA.reset(); });
    {
        auto subB = model.objectWillChange().subscribe([&] { ++b; });
        model.count = 5;
    }
    model.count = 6;
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(model.objectWillChange().subscriberCount(), 0u);
}

}  // namespace
}  // namespace orvane::platform
