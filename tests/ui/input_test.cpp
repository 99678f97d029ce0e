// Hit-testing, buttons, drag scrolling with momentum and the wheel.

#include <memory>
#include <string>

#include "harness.h"

using namespace orvane::ui;
using namespace orvane::ui::testing;

namespace {

// Every button writes its own name into the shared string, so a test reads which control took the
// last tap.
struct Taps {
    std::shared_ptr<std::string> last;
    View body(Context&) const {
        auto last = this->last;
        auto set = [last](std::string s) { return [last, s] { *last = s; }; };
        // A card-like stack: a big link-ish button with a small button in its corner.
        return VStack({ZStack({Button(set("card"), Fill(Color::blue()).frame(200, 200)),
                               VStack({HStack({Spacer(), Button(set("heart"), SystemImage("heart").padding(8))}), Spacer()})})
                           .frame(200, 200),
                       Spacer()});
    }
};

// The 200×200 stack is centred in the 390-wide viewport, at x 95 to 295 and y 0 to 200. So (195,
// 150) lies on the card beneath the inner spacer, and x = 20 lies left of everything.
TEST(Input, TapsHitTheFrontmostControlUnderThePointer) {
    auto last = std::make_shared<std::string>();
    Harness h([last] { return component<Taps>(last); });
    const Rect heart = h.frameOf("symbol:heart");
    h.runtime.tapAt(heart.center());
    EXPECT_EQ(*last, "heart");
    h.runtime.tapAt({195, 150});
    EXPECT_EQ(*last, "card") << "the spacer in front does not take the tap";
    *last = "";
    h.runtime.tapAt({20, 150});
    EXPECT_EQ(*last, "") << "outside every control";
}

TEST(Input, ButtonsDimWhileHeldAndDragsCancelTheTap) {
    auto last = std::make_shared<std::string>();
    Harness h([last] { return component<Taps>(last); });
    // p is on the card, away from the heart button in the top corner.
    const Point p{195, 150};
    h.runtime.pointerDown(p, h.now);
    h.frame();
    auto canvas = h.paint();
    EXPECT_FALSE(canvas.ofKind(RecordingCanvas::Command::Kind::pushOpacity).empty()) << "held: dimmed";
    h.runtime.pointerMove({p.x + 4, p.y + 3}, h.now + 0.05);  // within the slop
    h.runtime.pointerUp({p.x + 4, p.y + 3}, h.now + 0.1);
    EXPECT_EQ(*last, "card");
    canvas = h.paint();
    EXPECT_TRUE(canvas.ofKind(RecordingCanvas::Command::Kind::pushOpacity).empty()) << "released: normal";

    *last = "";
    h.runtime.pointerDown(p, h.now);
    h.runtime.pointerMove({p.x + 30, p.y}, h.now + 0.05);
    h.runtime.pointerUp({p.x + 30, p.y}, h.now + 0.1);
    EXPECT_EQ(*last, "") << "a drag beyond 10 points is not a tap";
}

// Fifty 100-point rows make 5000 points of content, so both ends of the scroll can be reached.
struct LongList {
    View body(Context&) const {
        std::vector<View> rows;
        for (int i = 0; i < 50; ++i)
            rows.push_back(TextVerbatim("row " + std::to_string(i)).frame(FrameBounds{.maxWidth = infinity, .minHeight = 100}));
        return ScrollView(Axis::vertical, true, VStack(HorizontalAlignment::center, 0, std::move(rows)));
    }
};

// Returns -1e9 when row 0 is not in the tree, which makes the closeness checks below fail loudly.
double firstRowY(Harness& h) {
    auto n = h.runtime.findAll(*Query::parse("text:\"row 0\""));
    if (!n.empty()) return n.front().frame.minY();
    return -1e9;
}

TEST(Input, DragScrollsWithMomentumAndBouncesAtTheEnds) {
    Harness h([] { return component<LongList>(); });
    // A slow drag moves the content with the finger.
    h.drag({195, 600}, {195, 400}, 1.0, 20);
    // 200 points up over 1 s: row 2's text goes from 200 + 39.8 = 239.8 to about 39.8, and row 0's
    // text leaves the top.
    h.frame();
    EXPECT_TRUE(h.has("text:\"row 2\""));
    EXPECT_FALSE(h.has("text:\"row 0\""));
    // Texts sit 39.8 into their 100-point rows.
    auto row2 = h.frameOf("text:\"row 2\"");
    EXPECT_NEAR(row2.minY(), 39.8, 20);

    // A fling keeps going after the finger lifts, then stops.
    h.drag({195, 700}, {195, 500}, 0.1, 5);
    const double lifted = h.frameOf("text:\"row 5\"").minY();
    h.settle(5);
    EXPECT_FALSE(h.has("text:\"row 5\"")) << "momentum carried the content on (row 5 was at " << lifted << ")";
    EXPECT_FALSE(h.runtime.needsUpdate());

    // Pulled past the top it springs back to the start.
    h.runtime.wheel({195, 400}, 0, -100000);
    h.frame();
    EXPECT_NEAR(firstRowY(h), 39.8, 0.01);
    // Pulls down 300 points while already at the start, past the top of the content.
    h.drag({195, 200}, {195, 500}, 0.5, 10);
    EXPECT_GT(firstRowY(h), 39.8 + 10) << "rubber band while pulled";
    h.settle();
    EXPECT_NEAR(firstRowY(h), 39.8, 0.5);

    // The wheel stops at the end.
    h.runtime.wheel({195, 400}, 0, 100000);
    h.frame();
    EXPECT_NEAR(h.frameOf("text:\"row 49\"").maxY(), 844 - 39.8, 0.5);
}

// The carousel fills the first 100 points of the page, and its cards scroll sideways.
TEST(Input, NestedScrollViewsTakeTheDragOnTheirAxis) {
    Harness h([] {
        std::vector<View> cards;
        for (int i = 0; i < 10; ++i) cards.push_back(TextVerbatim("card " + std::to_string(i)).frame(160, 100));
        std::vector<View> rows;
        rows.push_back(ScrollView(Axis::horizontal, false, HStack(VerticalAlignment::center, 15, std::move(cards))));
        for (int i = 0; i < 20; ++i) rows.push_back(TextVerbatim("row " + std::to_string(i)).frame(std::nullopt, 100));
        return ScrollView(Axis::vertical, true, VStack(HorizontalAlignment::center, 0, std::move(rows)));
    });
    ASSERT_TRUE(h.has("text:\"card 0\""));
    // 250 points across against 5 down.
    h.drag({300, 50}, {50, 55}, 1.0, 20);  // horizontal in the carousel
    h.settle();
    EXPECT_FALSE(h.has("text:\"card 0\""));
    EXPECT_TRUE(h.has("text:\"row 0\"")) << "the page did not move";
    h.drag({200, 50}, {205, 20}, 1.0, 20);  // vertical from the carousel moves the page
    h.settle();
    // Row 0 begins below the 100-point carousel, so a minY under 100 shows that the page scrolled
    // up.
    EXPECT_LT(h.frameOf("text:\"row 0\"").minY(), 100);
}

// Covers quoted values with backslash escapes, an optional #index, and trimmed spaces. It also
// covers the rejected forms: unknown kind, unterminated quote, empty or negative index, empty
// value and no colon.
TEST(Query, ParsesTheQueryForms) {
    struct Case {
        std::string text;
        bool ok;
        Query::Kind kind;
        std::string value;
        int index;
    };
    const std::vector<Case> cases = {
        {"text:\"Rate App\"", true, Query::Kind::text, "Rate App", 0},
        {"text:\"Top \\\"Rated\\\"\"#2", true, Query::Kind::text, "Top \"Rated\"", 2},
        {"symbol:heart.fill", true, Query::Kind::symbol, "heart.fill", 0},
        {"image:nature_12#3", true, Query::Kind::image, "nature_12", 3},
        {"id:card-7", true, Query::Kind::id, "card-7", 0},
        {"text:Home", true, Query::Kind::text, "Home", 0},
        {"  symbol:star.fill  ", true, Query::Kind::symbol, "star.fill", 0},
        {"label:x", false, {}, "", 0},
        {"text:\"unterminated", false, {}, "", 0},
        {"id:x#", false, {}, "", 0},
        {"id:x#-1", false, {}, "", 0},
        {"id:", false, {}, "", 0},
        {"nothing", false, {}, "", 0},
    };
    for (const auto& c : cases) {
        const auto q = Query::parse(c.text);
        ASSERT_EQ(q.has_value(), c.ok) << c.text;
        if (!q) continue;
        EXPECT_EQ(q->kind, c.kind) << c.text;
        EXPECT_EQ(q->value, c.value) << c.text;
        EXPECT_EQ(q->index, c.index) << c.text;
    }
}

}  // namespace
