// Appearing views, lazy building, tabs, navigation stacks and the pager.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "harness.h"

using namespace orvane::ui;
using namespace orvane::ui::testing;

namespace {

using Log = std::shared_ptr<std::vector<std::string>>;

// The number of log entries equal to `what`.
std::size_t count(const Log& log, const std::string& what) {
    return static_cast<std::size_t>(std::count(log->begin(), log->end(), what));
}

// ----- lazy lists --------------------------------------------------------------------------

struct LazyList {
    // `log` collects onAppear names, and `built` counts runs of the row builder.
    Log log;
    std::shared_ptr<int> built;
    View body(Context&) const {
        auto log = this->log;
        auto built = this->built;
        return ScrollView(Axis::vertical, true,
                          LazyVStack(HorizontalAlignment::center, 20,
                                     ForEach(100, [](std::size_t i) { return "row" + std::to_string(i); },
                                             [log, built](std::size_t i) {
                                                 // Raised only when the builder runs, so a row shown
                                                 // again without being rebuilt leaves it unchanged.
                                                 ++*built;
                                                 const std::string name = "row" + std::to_string(i);
                                                 return Fill(Color::gray())
                                                     .frame(std::nullopt, 100)
                                                     .accessibilityIdentifier(name)
                                                     .onAppear([log, name] { log->push_back(name); });
                                             }))
                              .padding(20));
    }
};

TEST(Lazy, BuildsOnlyVisibleEntriesAndRunsTheirAppearWhenScrolledIn) {
    auto log = std::make_shared<std::vector<std::string>>();
    auto built = std::make_shared<int>(0);
    Harness h([log, built] { return component<LazyList>(log, built); });
    // 20 + 7 × 120 = 860 > 844: rows 0 to 6 are visible.
    EXPECT_EQ(*built, 7);
    // Appears run in row order, one for each row built.
    EXPECT_EQ(*log, (std::vector<std::string>{"row0", "row1", "row2", "row3", "row4", "row5", "row6"}));
    EXPECT_FALSE(h.has("id:row7"));

    h.runtime.wheel({195, 400}, 0, 240);  // two rows further
    h.frame();
    // Each row takes 100 + 20 spacing = 120, so a scroll of 240 brings rows 7 and 8 in.
    EXPECT_TRUE(h.has("id:row8"));
    EXPECT_EQ(count(log, "row8"), 1u);
    EXPECT_EQ(*built, 9);
    EXPECT_TRUE(h.runtime.find(*Query::parse("id:row7")).has_value());

    h.runtime.wheel({195, 400}, 0, -240);  // back: row0 appears again, built once
    h.frame();
    EXPECT_EQ(count(log, "row0"), 2u);
    // Row 0 is shown from its first build, so the count stays at 9.
    EXPECT_EQ(*built, 9);

    // Scrolls until row 60 is in view and builds the rows passed on the way.
    EXPECT_TRUE(h.runtime.scrollToVisible(*Query::parse("id:row60")));
    EXPECT_TRUE(h.has("id:row60"));
    EXPECT_LT(*built, 100) << "scrolling far builds what it passes, not everything";
}

// ----- tabs and navigation -------------------------------------------------------------------

struct Screen {
    std::string name;
    Log log;
    // Shows a Counter whose id is `name`, and a link that pushes a Screen named name + "+". Each
    // appearance logs `name`.
    View body(Context&) const {
        auto log = this->log;
        const std::string name = this->name;
        return VStack({component<Counter>(name),
                       NavigationLink([name, log] { return component<Screen>(name + "+", log); }, TextVerbatim("push " + name)),
                       Spacer()})
            .navigationTitleVerbatim(name)
            .onAppear([log, name] { log->push_back(name); });
    }
};

struct Tabs {
    Log log;
    View body(Context& ctx) const {
        // The selection starts at tab 0, and the TabView writes taps on its items back through the
        // binding.
        auto tab = ctx.state<int>("tab", 0);
        return TabView(tab.binding(), {TabItem{0, "One", "house.fill", NavigationView(component<Screen>(std::string("one"), log))},
                                       TabItem{1, "Two", "heart.fill", NavigationView(component<Screen>(std::string("two"), log))}});
    }
};

TEST(Navigation, TabsKeepStateAndAppearAgainWhenShown) {
    auto log = std::make_shared<std::vector<std::string>>();
    // The safe insets are 47 on top and 34 at the bottom.
    Harness h([log] { return component<Tabs>(log); }, {390, 844}, {47, 0, 34, 0});
    EXPECT_EQ(*log, (std::vector<std::string>{"one"}));
    h.tap("text:\"+one\"");
    h.frame();
    EXPECT_EQ(label(h, "one"), "one=1");

    // The tab bar: 49 points above the bottom safe area, items with the accent colour when selected.
    const Rect bar = h.frameOf("text:\"Two\"");
    // 844 − 34 − 49 = 761.
    EXPECT_DOUBLE_EQ(bar.minY(), 844 - 34 - 49);
    h.tap("text:\"Two\"");
    h.frame();
    // The unselected tab's content leaves the tree, so its Counter's id is gone.
    EXPECT_FALSE(h.has("id:one"));
    EXPECT_EQ(count(log, "two"), 1u);
    h.tap("text:\"One\"");
    h.frame();
    EXPECT_EQ(label(h, "one"), "one=1") << "an unselected tab kept its state";
    EXPECT_EQ(count(log, "one"), 2u) << "shown again: appears again";
}

TEST(Navigation, PushPopAndStateOfPoppedScreens) {
    auto log = std::make_shared<std::vector<std::string>>();
    Harness h([log] { return NavigationView(component<Screen>(std::string("root"), log)); }, {390, 844}, {47, 0, 34, 0});
    h.tap("text:\"+root\"");
    h.frame();
    // Large title of the root screen under the status bar.
    EXPECT_TRUE(h.has("text:\"root\""));
    // The tolerance of 20 allows for the bar's exact placement under the 47-point inset.
    EXPECT_NEAR(h.frameOf("text:\"root\"").minY(), 47 + 44, 20);

    h.tap("text:\"push root\"");
    h.settle();
    EXPECT_TRUE(h.has("id:root+"));
    EXPECT_FALSE(h.has("id:root")) << "the covered screen is not on screen";
    EXPECT_EQ(count(log, "root+"), 1u);
    h.tap("text:\"+root+\"");
    h.frame();
    EXPECT_EQ(label(h, "root+"), "root+=1");

    // Back button with the previous title.
    ASSERT_TRUE(h.find("text:\"root\"").has_value());
    // With root+ on top, this text is the back button, which carries the previous title.
    h.tap("text:\"root\"");
    h.settle();
    EXPECT_EQ(label(h, "root"), "root=1") << "the screen below kept its state";
    EXPECT_EQ(count(log, "root"), 2u) << "uncovered: appears again";

    h.tap("text:\"push root\"");
    h.settle();
    EXPECT_EQ(label(h, "root+"), "root+=0") << "a popped screen lost its state";

    // Escape pops the top screen just as the back button does.
    h.runtime.key(Key::escape);
    h.settle();
    EXPECT_TRUE(h.has("id:root"));
    EXPECT_FALSE(h.has("id:root+"));
}

TEST(Navigation, SwipeFromTheLeadingEdgePops) {
    auto log = std::make_shared<std::vector<std::string>>();
    Harness h([log] { return NavigationView(component<Screen>(std::string("root"), log)); });
    h.tap("text:\"push root\"");
    h.settle();
    ASSERT_TRUE(h.has("id:root+"));
    h.drag({5, 400}, {120, 400}, 0.6);  // a short slow swipe springs back
    h.settle();
    EXPECT_TRUE(h.has("id:root+"));
    // The default 0.2 s drag covers 295 points from the leading edge.
    h.drag({5, 400}, {300, 400});
    h.settle();
    EXPECT_TRUE(h.has("id:root"));
    EXPECT_FALSE(h.has("id:root+"));
}

// ----- pager -----------------------------------------------------------------------------------

struct Pager {
    Log log;
    int start;
    View body(Context& ctx) const {
        // The index starts at `start`. onChange logs each new value and onAppear logs once.
        auto index = ctx.state<int>("index", start);
        auto log = this->log;
        std::vector<View> pages;
        for (int i = 0; i < 5; ++i) pages.push_back(Fill(Color::black()).overlay(TextVerbatim("page " + std::to_string(i))));
        return PageTabView(index.binding(), pages)
            .onChange(index.get(), [log](const int& v) { log->push_back("index " + std::to_string(v)); })
            .onAppear([log] { log->push_back("appear"); });
    }
};

TEST(Pager, SwipesSnapToPagesAndWriteTheSelection) {
    auto log = std::make_shared<std::vector<std::string>>();
    Harness h([log] { return component<Pager>(log, 1); });
    EXPECT_TRUE(h.has("text:\"page 1\"")) << "starts on the selected page";
    EXPECT_FALSE(h.has("text:\"page 0\""));
    // The dots' label counts from 1, so index 1 reads "page 2 of 5".
    EXPECT_TRUE(h.has("text:\"page 2 of 5\"")) << "the page dots";

    h.drag({300, 400}, {100, 400}, 0.25);  // more than half a page to the left
    h.settle();
    EXPECT_TRUE(h.has("text:\"page 2\""));
    EXPECT_EQ(log->back(), "index 2");

    h.drag({200, 400}, {170, 400}, 0.5);  // a slow short drag snaps back
    h.settle();
    EXPECT_TRUE(h.has("text:\"page 2\""));
    // The selection stayed at 2, so no second change was logged.
    EXPECT_EQ(count(log, "index 2"), 1u);

    // Right goes to 3, then two lefts go back to 1, and each step logs its index.
    h.runtime.key(Key::right);
    h.settle();
    h.runtime.key(Key::left);
    h.settle();
    h.runtime.key(Key::left);
    h.settle();
    EXPECT_TRUE(h.has("text:\"page 1\""));
    EXPECT_EQ(*log, (std::vector<std::string>{"appear", "index 2", "index 3", "index 2", "index 1"}));
    EXPECT_EQ(count(log, "appear"), 1u) << "paging does not make the pager appear again";
}

TEST(Pager, StopsAtTheEnds) {
    auto log = std::make_shared<std::vector<std::string>>();
    Harness h([log] { return component<Pager>(log, 0); });
    // On page 0, neither the left key nor a rightward drag has a page to reach, so nothing is
    // logged after "appear".
    h.runtime.key(Key::left);
    h.settle();
    h.drag({100, 400}, {350, 400}, 0.1);
    h.settle();
    EXPECT_TRUE(h.has("text:\"page 0\""));
    EXPECT_EQ(*log, (std::vector<std::string>{"appear"}));
}

}  // namespace

namespace {

// A card in a lazy list: a link to a detail screen, with a button that raises an alert.
struct LazyCard {
    int i;
    View body(Context& ctx) const {
        // `saved` drives the alert: the save button sets it, and the test checks that OK hides the
        // alert again.
        auto saved = ctx.state<bool>("saved", false);
        const int i = this->i;
        return HStack({NavigationLink([i] { return TextVerbatim("detail " + std::to_string(i)); }, TextVerbatim("card " + std::to_string(i))),
                       Button([saved] { saved.set(true); }, TextVerbatim("save " + std::to_string(i)))})
            .frame(std::nullopt, 200)
            .alert("Downloaded!", saved.binding(), {AlertButton{"OK", AlertButton::Role::cancel, nullptr}}, Text("Saved"));
    }
};

TEST(Lazy, EntriesPushScreensAndPresentAlerts) {
    Harness h([] {
        return NavigationView(ScrollView(
            Axis::vertical, true,
            LazyVStack(HorizontalAlignment::center, 20,
                       ForEach(30, [](std::size_t i) { return std::to_string(i); },
                               [](std::size_t i) { return component<LazyCard>(static_cast<int>(i)); }))));
    });
    // Each card is 200 high, so card 12 starts off-screen and is built only when scrolled to.
    ASSERT_TRUE(h.runtime.scrollToVisible(*Query::parse("text:\"save 12\"")));
    h.tap("text:\"save 12\"");
    h.settle();
    ASSERT_TRUE(h.has("text:\"Downloaded!\"")) << "an entry built during layout presents its alert";
    h.tap("text:\"OK\"");
    h.settle();
    EXPECT_FALSE(h.has("text:\"Downloaded!\""));

    h.tap("text:\"card 12\"");
    h.settle();
    EXPECT_TRUE(h.has("text:\"detail 12\"")) << "a link in an entry pushes onto the enclosing stack";
    // Escape pops the detail screen.
    h.runtime.key(Key::escape);
    h.settle();
    EXPECT_TRUE(h.has("text:\"card 12\"")) << "the list kept its scroll position";
}

}  // namespace
