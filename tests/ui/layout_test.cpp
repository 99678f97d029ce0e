// Layout tables: a root view on a viewport, and the frames expected for marked views.
// Fake metrics: a character is 0.5 × font size wide, a line 1.2 × size high (body: 8.5 × 20.4).

#include <functional>
#include <string>
#include <vector>

#include "harness.h"

using namespace orvane::ui;
using namespace orvane::ui::testing;

namespace {

// A view to find by query and the frame it must have.
struct Expect {
    std::string query;
    Rect frame;
};

struct LayoutCase {
    std::string name;
    Size viewport;
    EdgeInsets safe;
    std::function<View()> root;
    std::vector<Expect> expected;
};

// The trailing Spacer(0) takes the leftover height, so v sits at y = 0, centred across the width.
View top(View v) { return VStack(HorizontalAlignment::center, 0, {std::move(v), Spacer(0)}); }
// A red fill that takes the offered width, with an optional fixed height, carrying the id `id`.
View box(const std::string& id, std::optional<double> h = std::nullopt) {
    return Fill(Color::red()).frame(std::nullopt, h).accessibilityIdentifier(id);
}

// Each case names a viewport, safe insets, a root and the frames expected for some of its views.
TEST(Layout, Table) {
    const Size phone{390, 844}, tablet{820, 1180};
    const std::vector<LayoutCase> cases = {
        {"a 600-wide cap centred on a tablet", tablet, {},
         [] {
             // The inner frame caps the width at 600 inside an unlimited outer frame, so on 820
             // points the cap starts at (820 − 600)/2 = 110.
             return top(Fill(Color::red()).frame(std::nullopt, 10).frame(FrameBounds{.maxWidth = 600})
                            .accessibilityIdentifier("cap").frame(FrameBounds{.maxWidth = infinity}));
         },
         {{"id:cap", {110, 0, 600, 10}}}},
        {"the same cap takes the full width of a phone", phone, {},
         [] {
             // Here the inner frame is unlimited rather than capped, so on the phone the cap spans
             // all 390 points.
             return top(Fill(Color::red()).frame(std::nullopt, 10).frame(FrameBounds{.maxWidth = infinity})
                            .accessibilityIdentifier("cap").frame(FrameBounds{.maxWidth = infinity}));
         },
         {{"id:cap", {0, 0, 390, 10}}}},
        {"two-column grid, 15 between columns, 20 between rows, inset 20", phone, {},
         [] {
             // 390 − 2 × 20 padding − 15 spacing = 335, halved to 167.5. Column two starts at 20 +
             // 167.5 + 15 = 202.5, and row two at 20 + 180 + 20 = 220.
             return ScrollView(Axis::vertical, true,
                               LazyVGrid({GridItem{.spacing = 15}, GridItem{.spacing = 15}}, HorizontalAlignment::center, 20,
                                         ForEach(4, [](std::size_t i) { return std::to_string(i); },
                                                 [](std::size_t i) { return box("c" + std::to_string(i), 180); }))
                                   .padding(20));
         },
         {{"id:c0", {20, 20, 167.5, 180}},
          {"id:c1", {202.5, 20, 167.5, 180}},
          {"id:c2", {20, 220, 167.5, 180}},
          {"id:c3", {202.5, 220, 167.5, 180}}}},
        {"three-column grid on a tablet inset 40", tablet, {},
         [] {
             // 820 − 2 × 40 − 2 × 15 = 710, split in three. The third column starts two
             // column-plus-gap widths after 40, and row two starts at 40 + 180 + 20 = 240.
             return ScrollView(Axis::vertical, true,
                               LazyVGrid({GridItem{.spacing = 15}, GridItem{.spacing = 15}, GridItem{.spacing = 15}},
                                         HorizontalAlignment::center, 20,
                                         ForEach(4, [](std::size_t i) { return std::to_string(i); },
                                                 [](std::size_t i) { return box("c" + std::to_string(i), 180); }))
                                   .padding(40));
         },
         {{"id:c0", {40, 40, 710.0 / 3, 180}}, {"id:c2", {40 + 2 * (710.0 / 3 + 15), 40, 710.0 / 3, 180}}, {"id:c3", {40, 240, 710.0 / 3, 180}}}},
        {"two flexible cards and a spacer share a row in thirds", phone, {},
         [] { return top(HStack(VerticalAlignment::center, 15, {box("a", 250), box("b", 250), Spacer()}).padding(20)); },
         {{"id:a", {20, 20, 320.0 / 3, 250}}, {"id:b", {20 + 320.0 / 3 + 15, 20, 320.0 / 3, 250}}}},
        {"frame with unlimited max width takes the offered width", phone, {},
         [] {
             // "Hi" is 2 × 8.5 = 17 wide and 20.4 high. The unlimited frame spans all 390 points
             // and centres the text at 195 − 8.5.
             return top(TextVerbatim("Hi").accessibilityIdentifier("t").frame(FrameBounds{.maxWidth = infinity})
                            .accessibilityIdentifier("f"));
         },
         {{"id:f", {0, 0, 390, 20.4}}, {"id:t", {195 - 8.5, 0, 17, 20.4}}}},
        {"default padding is 16", phone, {},
         [] { return top(TextVerbatim("Hi").padding().accessibilityIdentifier("p")); },
         {{"id:p", {195 - 8.5 - 16, 0, 49, 52.4}}}},
        {"padding on chosen edges", phone, {},
         [] { return top(TextVerbatim("Hi").padding(Edge::horizontal, 20).padding(Edge::top, 5).accessibilityIdentifier("p")); },
         {{"id:p", {195 - 28.5, 0, 57, 25.4}}}},
        {"fixed frame aligns its child", phone, {},
         [] {
             // The 100×50 frame is centred at (390 − 100)/2 = 145. bottomTrailing places the text
             // at 145 + 100 − 17 = 228 and 50 − 20.4 = 29.6.
             return top(TextVerbatim("Hi").accessibilityIdentifier("t").frame(100, 50, Alignment::bottomTrailing)
                            .accessibilityIdentifier("f"));
         },
         {{"id:f", {145, 0, 100, 50}}, {"id:t", {228, 29.6, 17, 20.4}}}},
        {"text wraps at the offered width", phone, {},
         [] { return top(TextVerbatim("aaaa bbbb cccc").accessibilityIdentifier("t").frame(50, std::nullopt)); },
         {{"id:t", {170 + 8, 0, 34, 61.2}}}},
        {"a line limit cuts the wrapped lines", phone, {},
         [] { return top(TextVerbatim("aaaa bbbb cccc").lineLimit(2).accessibilityIdentifier("t").frame(50, std::nullopt)); },
         {{"id:t", {178, 0, 34, 40.8}}}},
        {"spacer pushes to the edges of an HStack", phone, {},
         [] {
             // The spacer takes everything between the texts, pushing "B" to 390 − 8.5 = 381.5.
             return top(HStack({TextVerbatim("A").accessibilityIdentifier("a"), Spacer(), TextVerbatim("B").accessibilityIdentifier("b")}));
         },
         {{"id:a", {0, 0, 8.5, 20.4}}, {"id:b", {381.5, 0, 8.5, 20.4}}}},
        {"leading VStack with spacing", phone, {},
         [] {
             // "Hello" is 5 × 8.5 = 42.5 wide and sets the stack's width. The height is 20.4 + 15
             // + 20.4 = 55.8, and "Hi" starts at 35.4 on the stack's leading edge.
             return top(VStack(HorizontalAlignment::leading, 15,
                               {TextVerbatim("Hello").accessibilityIdentifier("a"), TextVerbatim("Hi").accessibilityIdentifier("b")})
                            .accessibilityIdentifier("s"));
         },
         {{"id:s", {195 - 21.25, 0, 42.5, 55.8}}, {"id:b", {195 - 21.25, 35.4, 17, 20.4}}}},
        {"background is sized to its view", phone, {},
         [] { return top(TextVerbatim("Hi").padding(8).background(Circle().accessibilityIdentifier("c"))); },
         {{"id:c", {195 - 16.5, 0, 33, 36.4}}}},
        {"content stays in the safe area, ignoresSafeArea fills the screen", phone, {47, 0, 34, 0},
         [] {
             // With 47 on top and 34 at the bottom, the text is centred in the 844 − 81 = 763
             // points below 47. The fill ignores the insets and covers all 844.
             return ZStack({Fill(Color::blue()).ignoresSafeArea().accessibilityIdentifier("bg"),
                            TextVerbatim("Hi").accessibilityIdentifier("t")});
         },
         {{"id:bg", {0, 0, 390, 844}}, {"id:t", {195 - 8.5, 47 + (763 - 20.4) / 2, 17, 20.4}}}},
        {"ZStack aligns children inside the largest", phone, {},
         [] {
             // The 200×100 box sets the ZStack's size and is centred at 95. topTrailing puts "x"
             // at 295 − 8.5 and y 0.
             return top(ZStack(Alignment::topTrailing, {box("big", 100).frame(200, std::nullopt),
                                                          TextVerbatim("x").accessibilityIdentifier("x")})
                            .accessibilityIdentifier("z"));
         },
         {{"id:z", {95, 0, 200, 100}}, {"id:x", {295 - 8.5, 0, 8.5, 20.4}}}},
        {"horizontal scroll view hugs its content's height", phone, {},
         [] {
             // Cards 160 wide with 15 between them start at 20, 195 and 370. The last card is
             // reported as only the 20 points inside the 390 viewport, and the row is exactly as
             // tall as its 280-point content.
             return top(ScrollView(Axis::horizontal, false,
                                   HStack(VerticalAlignment::center, 15, {box("a", 280).frame(160, std::nullopt),
                                                                          box("b", 280).frame(160, std::nullopt),
                                                                          box("c", 280).frame(160, std::nullopt)})
                                       .padding(Edge::horizontal, 20))
                            .accessibilityIdentifier("row"));
         },
         {{"id:row", {0, 0, 390, 280}}, {"id:a", {20, 0, 160, 280}}, {"id:b", {195, 0, 160, 280}}, {"id:c", {370, 0, 20, 280}}}},
        {"layout priority goes first", phone, {},
         [] {
             // b is offered space first and keeps its 100-point cap, leaving 390 − 100 = 290 for
             // a.
             return top(HStack(VerticalAlignment::center, 0, {box("a", 10), box("b", 10).frame(FrameBounds{.maxWidth = 100}).layoutPriority(1)}));
         },
         {{"id:a", {0, 0, 290, 10}}, {"id:b", {290, 0, 100, 10}}}},
    };
    // Each case builds a fresh Harness, so no state carries from one case to the next.
    // SCOPED_TRACE tags every failure with the case name.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(c.root, c.viewport, c.safe);
        for (const auto& e : c.expected) expectRect(h.frameOf(e.query), e.frame, c.name + " " + e.query);
    }
}

// Images: natural size, resizable with aspect fill in a fixed frame (cut by the clip), fit.
TEST(Layout, ImagesFitAndFill) {
    // "tall" gets its size only after construction, so the first frame laid it out without one.
    Harness h(
        [] {
            return ScrollView(Axis::vertical, true, VStack(HorizontalAlignment::center, 0,
                              {Image("tall")
                                   .resizable()
                                   .aspectRatio(ContentMode::fill)
                                   .frame(160, 280)
                                   .clipped()
                                   .clipShape(Shape::roundedRectangle(20))
                                   .accessibilityIdentifier("card"),
                               Image("tall").resizable().aspectRatio(ContentMode::fit).frame(FrameBounds{.maxWidth = 100}),
                               Image("tall"), Image("missing").resizable().frame(50, 50)}));
        },
        {390, 844});
    h.images.add("tall", {1000, 2000});
    // invalidate() makes the next frame lay out again with the 1000×2000 size just added.
    h.runtime.invalidate();
    h.frame();
    expectRect(h.frameOf("id:card"), {115, 0, 160, 280});
    const auto canvas = h.paint();
    const auto images = canvas.ofKind(RecordingCanvas::Command::Kind::image);
    ASSERT_EQ(images.size(), 3u) << "a missing image draws nothing";
    // Fill scales by max(160/1000, 280/2000) = 0.16, giving 160×320, centred so 20 points spill
    // above and below the 280-point frame.
    expectRect(images[0].rect, {115, -20, 160, 320}, "fill covers the frame, centred");
    // A width of 100 gives a scale of 0.1: a 100×200 image at (390 − 100)/2 = 145, right under the
    // 280-point card.
    expectRect(images[1].rect, {145, 280, 100, 200}, "fit keeps the ratio inside the width");
    // The natural 1000-point width is centred at (390 − 1000)/2 = −305, below 280 + 200.
    expectRect(images[2].rect, {-305, 480, 1000, 2000}, "a plain image has its natural size");
    // Inside the scroll view's clip, the two clip shapes surround the filled image.
    const auto clips = canvas.ofKind(RecordingCanvas::Command::Kind::pushClip);
    ASSERT_GE(clips.size(), 3u);
    // The first clip is the scroll view's full viewport. The rounded shape is expected before the
    // rectangle from clipped().
    EXPECT_EQ(clips[0].shape, ShapePath::rectangle({0, 0, 390, 844}));
    EXPECT_EQ(clips[1].shape, ShapePath::rounded({115, 0, 160, 280}, 20));
    EXPECT_EQ(clips[2].shape, ShapePath::rectangle({115, 0, 160, 280}));
}

}  // namespace
