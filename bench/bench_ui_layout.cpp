// Engine cost without Qt: evaluating and laying out a home-shaped tree, and one scrolled frame
// of a lazy list of cards. Fake text metrics; painting goes to a canvas that discards.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/runtime.h"
#include "ui/ui.h"

using namespace orvane::ui;

namespace {

// Counts only the five drawing calls. Clip, opacity, translate and shadow calls do nothing and are
// not counted, so "calls/frame" is the number of draws per paint.
class NullCanvas final : public Canvas {
public:
    void fill(const ShapePath&, const Paint&) override { ++calls; }
    void stroke(const ShapePath&, const Paint&, double) override { ++calls; }
    void drawText(const TextRun&) override { ++calls; }
    void drawImage(std::string_view, const Rect&, ContentMode) override { ++calls; }
    void drawSymbol(std::string_view, const Rect&, double, const Paint&) override { ++calls; }
    void pushClip(const ShapePath&) override {}
    void popClip() override {}
    void pushOpacity(double) override {}
    void popOpacity() override {}
    void pushTranslate(Point) override {}
    void popTranslate() override {}
    void drawShadow(const ShapePath&, const Rgba&, double, Point) override {}
    void beginShadowLayer(const Rgba&, double, Point) override {}
    void endShadowLayer() override {}
    // Accumulates over every iteration; BM_HomePaintTraversal divides it by the iteration count.
    long calls = 0;
};

View circleButton(const std::string& symbol, Color color) {
    return Button([] {}, SystemImage(symbol).foregroundStyle(color).font(Font::system(16)).padding(8).background(
                             Shape::circle().fill(Material::ultraThin)));
}

// `width` is 160 for cards in the Home sections and empty for cards in the lazy rows, which then
// take their width from the HStack.
struct Card {
    std::string name;
    std::optional<double> width;
    View body(Context& ctx) const {
        // Both state slots default to false. The alert and sheet modifiers are still built on
        // every evaluation, so their cost is part of each body call.
        auto share = ctx.state<bool>("showShareSheet", false);
        auto saved = ctx.state<bool>("downloadSuccess", false);
        View image = Image(name).resizable().aspectRatio(ContentMode::fill).frame(width, 280).clipped().clipShape(
            Shape::roundedRectangle(20));
        View controls = VStack({HStack({Spacer(), circleButton("heart", Color::white())}).padding(8), Spacer(),
                                HStack(VerticalAlignment::center, 8,
                                       {circleButton("arrow.down.circle.fill", Color::white()),
                                        circleButton("square.and.arrow.up.fill", Color::white()), Spacer()})
                                    .padding(8)});
        View card = VStack(HorizontalAlignment::leading, 0, {ZStack({image, controls})});
        // Only fixed-width cards get an outer frame; an empty width leaves the card flexible.
        if (width) card = card.frame(*width, std::nullopt);
        return card.alert("Downloaded!", saved.binding(), {AlertButton{"OK", AlertButton::Role::cancel, nullptr}},
                          Text("Wallpaper saved to your photos"))
            .sheet(share.binding(), [] { return EmptyView(); });
    }
};

// Each section holds 20 cards named wall_{index×20 + i}. For example, section 1, card 5 is
// wall_25. The name doubles as the link's id.
View section(const std::string& title, int index) {
    std::vector<View> cards;
    for (int i = 0; i < 20; ++i) {
        const std::string name = "wall_" + std::to_string(index * 20 + i);
        cards.push_back(NavigationLink([] { return EmptyView(); }, component<Card>(name, std::optional<double>(160))).id(name));
    }
    return VStack(HorizontalAlignment::leading, 15,
                  {HStack({SystemImage("star.fill").foregroundStyle(Color::purple()).font(Font::title3()),
                           TextVerbatim(title).font(Font::system(24, FontWeight::bold, FontDesign::rounded)), Spacer()})
                       .padding(Edge::horizontal, 20),
                   ScrollView(Axis::horizontal, false, HStack(VerticalAlignment::center, 15, std::move(cards)).padding(Edge::horizontal, 20))})
        .frame(FrameBounds{.maxWidth = infinity})
        .frame(FrameBounds{.maxWidth = infinity});
}

// Four sections make 80 Card components, plus the header, all laid out without laziness.
struct Home {
    View body(Context&) const {
        auto gradient = LinearGradientStyle{{Color::purple(), Color::blue()}, UnitPoint::leading, UnitPoint::trailing};
        View header = VStack(HorizontalAlignment::center, 8,
                             {Text("Orvane").font(Font::system(32, FontWeight::bold, FontDesign::rounded)).foregroundStyle(gradient),
                              Text("Discover stunning wallpapers").font(Font::system(18, FontWeight::medium, FontDesign::rounded))})
                          .padding(Edge::top, 20);
        return NavigationView(
            ZStack({LinearGradient({Color::purple().opacity(0.1), Color::blue().opacity(0.1)}, UnitPoint::topLeading,
                                   UnitPoint::bottomTrailing)
                        .ignoresSafeArea(),
                    ScrollView(Axis::vertical, true,
                               VStack(HorizontalAlignment::center, 30,
                                      {header, section("Latest", 0), section("Top Rated", 1), section("Top Downloaded", 2),
                                       section("Top Shared", 3)})
                                   .padding(Edge::bottom, 20))})
                .navigationBarHidden(true));
    }
};

// Takes the cards at i and i + 1. An index at or past `count` becomes a Spacer, so row(152, 153)
// holds wall_152 and a Spacer.
View row(int i, int count) {
    std::vector<View> slots;
    for (int k = 0; k < 2; ++k) {
        const int index = i + k;
        slots.push_back(index < count ? NavigationLink([] { return EmptyView(); },
                                                       component<Card>("wall_" + std::to_string(index), std::optional<double>()))
                                      : Spacer());
    }
    return HStack(VerticalAlignment::center, 15, std::move(slots));
}

struct LazyCards {
    View body(Context&) const {
        // Captured by value into the entry closure, so row() stops at index 152.
        const int count = 153;
        return NavigationView(ScrollView(
            Axis::vertical, true,
            LazyVStack(HorizontalAlignment::center, 20,
                       ForEach(count, [](std::size_t i) { return "w" + std::to_string(i); },
                               [count](std::size_t i) {
                                   std::vector<View> parts;
                                   const int index = static_cast<int>(i);
                                   // Index 0 is excluded. Placeholders appear at 10, 20, …, 150,
                                   // which is 15 in all.
                                   if (index >= 10 && index % 10 == 0)
                                       parts.push_back(ZStack({RoundedRectangle(15).foregroundStyle(Color::gray().opacity(0.1)).frame(std::nullopt, 120),
                                                               HStack({ProgressView(), Text("Loading ad...").font(Font::caption())})})
                                                           .padding(Edge::vertical, 10));
                                   // Odd indices produce empty Groups; their card is drawn in the
                                   // row of the even index before them.
                                   if (index % 2 == 0) parts.push_back(row(index, count));
                                   return Group(std::move(parts));
                               }))
                .padding(20)));
    }
};

// `measurer` and `images` are declared before `runtime` so they are constructed first. The Runtime
// is given both in its initializer.
struct Fixture {
    explicit Fixture(std::function<View()> root) : runtime(std::move(root), measurer, images) {
        images.setDefaultSize(Size{1080, 1920});
        runtime.setViewport({390, 844}, {47, 0, 34, 0});
        // The first update at time 0 leaves a laid-out tree, so each benchmark starts from steady
        // state.
        runtime.update(now);
    }
    FakeTextMeasurer measurer;
    FakeImageSource images;
    Runtime runtime;
    double now = 0;
};

void BM_HomeEvaluateAndLayout(benchmark::State& state) {
    Fixture f([] { return component<Home>(); });
    for (auto _ : state) {
        // Invalidating before each update forces every body to be evaluated again, rather than
        // only those whose state changed.
        f.runtime.invalidate();
        f.now += 1.0 / 120;
        f.runtime.update(f.now);
    }
    // The ratio covers every evaluation of this fixture, including the one in the constructor.
    state.counters["bodies/eval"] = static_cast<double>(f.runtime.bodyCallCount()) / static_cast<double>(f.runtime.evaluationCount());
}
BENCHMARK(BM_HomeEvaluateAndLayout)->Unit(benchmark::kMicrosecond);

void BM_HomePaintTraversal(benchmark::State& state) {
    Fixture f([] { return component<Home>(); });
    NullCanvas canvas;
    // The tree is laid out once in the constructor; the loop only walks it and paints.
    for (auto _ : state) f.runtime.paint(canvas);
    state.counters["calls/frame"] = static_cast<double>(canvas.calls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HomePaintTraversal)->Unit(benchmark::kMicrosecond);

// One frame of a steady scroll down the lazy list (wrapping to the top at the end): offset
// change, building the rows that come into view, layout and painting.
void BM_LazyListScrolledFrame(benchmark::State& state) {
    Fixture f([] { return component<LazyCards>(); });
    NullCanvas canvas;
    int frames = 0;
    for (auto _ : state) {
        // Every 400th frame, the huge upward wheel returns the list to the top. Between wraps, the
        // list scrolls 400 × 16 = 6400 points.
        if (++frames % 400 == 0) f.runtime.wheel({195, 400}, 0, -1e9);
        f.runtime.wheel({195, 400}, 0, 16);
        f.now += 1.0 / 120;
        f.runtime.update(f.now);
        f.runtime.paint(canvas);
    }
}
BENCHMARK(BM_LazyListScrolledFrame)->Unit(benchmark::kMicrosecond);

void BM_LazyListEvaluateAndLayout(benchmark::State& state) {
    Fixture f([] { return component<LazyCards>(); });
    for (auto _ : state) {
        // There is no wheel input here, so the same visible rows are evaluated and laid out again
        // each time.
        f.runtime.invalidate();
        f.now += 1.0 / 120;
        f.runtime.update(f.now);
    }
}
BENCHMARK(BM_LazyListEvaluateAndLayout)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
