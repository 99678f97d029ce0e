/*
 * Builds a verbatim text above a spacer in a vertical stack and checks that the text is found and
 * framed.
 */
#include "harness.h"

using namespace orvane::ui;
using namespace orvane::ui::testing;

TEST(Smoke, TextInVStack) {
    Harness h([] { return VStack({TextVerbatim("Hello").accessibilityIdentifier("hello"), Spacer()}); });
    auto tree = h.runtime.accessibilityTree();
    EXPECT_TRUE(h.has("text:\"Hello\""));
    // The x origin is 195 minus half of the 42.5 width, which centres the text on 195.
    expectRect(h.frameOf("id:hello"), {195 - 21.25, 0, 42.5, 20.4});
}
