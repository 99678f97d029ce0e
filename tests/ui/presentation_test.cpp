// Sheets, alerts, the menu picker and platform overlays.

#include <memory>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/observable.h"

using namespace orvane::ui;
using namespace orvane::ui::testing;

namespace {

using Log = std::shared_ptr<std::vector<std::string>>;

// The sheet's own view: the counter "n" lives in the sheet's state, so it counts up while the
// sheet is shown and starts again from 0 after the sheet closes and reopens. The Done button calls
// the dismiss action taken from the context, which is one of the three ways the sheet test closes
// it.
struct SheetContent {
    View body(Context& ctx) const {
        auto dismiss = ctx.dismiss();
        auto n = ctx.state<int>("n", 0);
        // The inline title mode keeps the bar short; the sheet test expects this text to start at
        // least 47 + 10 + 44 = 101 points down, where 47 is the top inset it passes to the
        // harness.
        return NavigationView(VStack({TextVerbatim("in sheet " + std::to_string(n.get())),
                                      Button([n] { n.set(n.get() + 1); }, TextVerbatim("more")), Spacer()})
                                  .navigationTitle("Sheet")
                                  .navigationBarTitleDisplayMode(TitleDisplayMode::inline_)
                                  .toolbar({ToolbarItem{ToolbarItem::Placement::navigationBarTrailing, Button("Done", dismiss)}}));
    }
};

// Holds one bool state per presentation and prints both in a status line that the tests read back,
// "sheet:off alert:off" when nothing is up. Each alert action and each sheet dismissal appends to
// the shared log, so a test can check which action ran and how many times.
struct Presenter {
    Log log;
    View body(Context& ctx) const {
        auto sheet = ctx.state<bool>("sheet", false);
        auto alert = ctx.state<bool>("alert", false);
        // Copying the shared pointer lets each lambda hold its own reference to the log rather
        // than reaching it through this Presenter, which only has to last while the body is built.
        auto log = this->log;
        // The alert and the sheet are both driven by bindings to the states above, so when a
        // button or a dismissal closes them the framework writes false back and the status line
        // shows "off". The third argument to sheet runs on every dismissal, whatever closed the
        // sheet.
        return VStack({TextVerbatim(std::string("sheet:") + (sheet.get() ? "on" : "off") + " alert:" + (alert.get() ? "on" : "off")),
                       Button([sheet] { sheet.set(true); }, TextVerbatim("open")),
                       Button([alert] { alert.set(true); }, TextVerbatim("ask"))})
            .alert("Downloaded!", alert.binding(),
                   {AlertButton{"Delete", AlertButton::Role::destructive, [log] { log->push_back("delete"); }},
                    AlertButton{"OK", AlertButton::Role::cancel, [log] { log->push_back("ok"); }}},
                   Text("Wallpaper saved to your photos"))
            .sheet(sheet.binding(), [] { return component<SheetContent>(); }, [log] { log->push_back("dismissed"); });
    }
};

// Opens the alert with the "ask" button, checks its title, message and placement, then closes it
// once with the OK button and once with Escape; both routes must run the cancel action and clear
// the binding.
TEST(Presentation, AlertButtonsRunTheirActionAndWriteTheBindingBack) {
    auto log = std::make_shared<std::vector<std::string>>();
    Harness h([log] { return component<Presenter>(log); });
    h.tap("text:\"ask\"");
    h.settle();
    ASSERT_TRUE(h.has("text:\"Downloaded!\""));
    EXPECT_TRUE(h.has("text:\"Wallpaper saved to your photos\""));
    EXPECT_FALSE(h.has("text:\"ask\"")) << "what is under an alert cannot be reached";
    const Rect card = h.frameOf("text:\"Downloaded!\"");
    // 195 is the middle of a 390-point-wide screen, so the alert card is centred horizontally
    // within one point.
    EXPECT_NEAR(card.midX(), 195, 1);

    h.tap("text:\"OK\"");
    h.settle();
    // Only the tapped button's action ran; the destructive one did not.
    EXPECT_EQ(*log, (std::vector<std::string>{"ok"}));
    EXPECT_TRUE(h.has("text:\"sheet:off alert:off\""));
    EXPECT_FALSE(h.has("text:\"Downloaded!\""));

    // Escape picks the cancel button.
    h.tap("text:\"ask\"");
    h.settle();
    h.runtime.key(Key::escape);
    h.settle();
    // Escape chose the OK button because it has the cancel role, so the log now holds two "ok"
    // entries and no "delete".
    EXPECT_EQ(*log, (std::vector<std::string>{"ok", "ok"}));
    EXPECT_TRUE(h.has("text:\"sheet:off alert:off\""));
}

// Forcing a full rebuild while the alert is up must neither drop the alert nor detach its buttons
// from their actions.
TEST(Presentation, AlertSurvivesThePresentersRebuild) {
    auto log = std::make_shared<std::vector<std::string>>();
    Harness h([log] { return component<Presenter>(log); });
    h.tap("text:\"ask\"");
    h.settle();
    h.runtime.invalidate();  // e.g. the catalogue changed while the alert is up
    h.settle();
    EXPECT_TRUE(h.has("text:\"Downloaded!\""));
    h.tap("text:\"Delete\"");
    h.settle();
    EXPECT_EQ(*log, (std::vector<std::string>{"delete"}));
}

TEST(Presentation, SheetClosesByDoneEscapeAndSwipeDown) {
    auto log = std::make_shared<std::vector<std::string>>();
    // Screen 390 by 844 points with insets; the 47 here is the same top inset the layout check
    // below adds to.
    Harness h([log] { return component<Presenter>(log); }, {390, 844}, {47, 0, 34, 0});

    h.tap("text:\"open\"");
    h.settle();
    ASSERT_TRUE(h.has("text:\"in sheet 0\""));
    EXPECT_FALSE(h.has("text:\"open\""));
    EXPECT_GE(h.frameOf("text:\"in sheet 0\"").minY(), 47 + 10 + 44) << "below the sheet's inline bar";
    h.tap("text:\"more\"");
    // One frame is enough for the tap to show as "in sheet 1"; nothing has to settle first.
    h.frame();
    EXPECT_TRUE(h.has("text:\"in sheet 1\""));
    h.tap("text:\"Done\"");
    h.settle();
    EXPECT_TRUE(h.has("text:\"sheet:off alert:off\""));
    // Closing by Done runs the dismissal callback exactly once.
    EXPECT_EQ(*log, (std::vector<std::string>{"dismissed"}));

    h.tap("text:\"open\"");
    h.settle();
    EXPECT_TRUE(h.has("text:\"in sheet 0\"")) << "a closed sheet's state is gone";
    h.runtime.key(Key::escape);
    h.settle();
    EXPECT_TRUE(h.has("text:\"sheet:off alert:off\""));

    h.tap("text:\"open\"");
    h.settle();
    // The drag goes from y 300 to 360, 60 points down, and the sheet must stay.
    h.drag({195, 300}, {195, 360}, 0.5);  // a short slow pull springs back
    h.settle();
    EXPECT_TRUE(h.has("text:\"in sheet 0\""));
    // A 400-point pull, from y 300 to 700, with a shorter third argument closes the sheet; each of
    // the three closings logged one "dismissed".
    h.drag({195, 300}, {195, 700}, 0.3);
    h.settle();
    EXPECT_TRUE(h.has("text:\"sheet:off alert:off\""));
    EXPECT_EQ(*log, (std::vector<std::string>{"dismissed", "dismissed", "dismissed"}));
}

// Choices for the menu picker in Settings.
enum class Theme { light, dark, system };

// A list with two sections: a row button whose trailing text counts taps, and a menu picker bound
// to a theme state that starts at system. The closed picker shows only the text of the chosen
// option.
struct Settings {
    View body(Context& ctx) const {
        auto theme = ctx.state<Theme>("theme", Theme::system);
        auto taps = ctx.state<int>("taps", 0);
        return List({ListSection{"Actions", {Button([taps] { taps.set(taps.get() + 1); },
                                                    HStack({SystemImage("star.fill").foregroundStyle(Color::yellow()), Text("Rate App"),
                                                            Spacer(), TextVerbatim(std::to_string(taps.get()))}))}},
                     ListSection{"Appearance", {Picker<Theme>("Theme", theme.binding(),
                                                              {{Theme::light, Text("Light")},
                                                               {Theme::dark, Text("Dark")},
                                                               {Theme::system, Text("System")}})}}});
    }
};

TEST(Presentation, MenuPickerShowsTheChoiceAndWritesTheSelection) {
    Harness h([] { return component<Settings>(); });
    // The header was given as "Actions" and is shown upper-cased.
    EXPECT_TRUE(h.has("text:\"ACTIONS\"")) << "section headers as small capitals";
    EXPECT_TRUE(h.has("text:\"System\""));
    // While the menu is closed only the current choice, "System", is on screen.
    EXPECT_FALSE(h.has("text:\"Dark\""));

    h.tap("text:\"Theme\"");
    h.settle();
    ASSERT_TRUE(h.has("text:\"Dark\""));
    h.tap("text:\"Dark\"");
    h.settle();
    // "Dark" is now the closed picker's shown value, and "Light" being gone proves the menu is no
    // longer open.
    EXPECT_TRUE(h.has("text:\"Dark\""));
    EXPECT_FALSE(h.has("text:\"Light\"")) << "the menu closed";

    // A tap outside an open menu only closes it.
    h.tap("text:\"Theme\"");
    h.settle();
    // A point near the bottom-left of the screen, away from the open menu: the tap closes the menu
    // and leaves the selection at Dark.
    h.runtime.tapAt({20, 830});
    h.settle();
    EXPECT_FALSE(h.has("text:\"Light\""));
    EXPECT_TRUE(h.has("text:\"Dark\""));

    // The whole row is the button, also away from its label.
    const Rect row = h.frameOf("text:\"Rate App\"");
    // x 360 lies far right of the "Rate App" label, past the Spacer; the tap still counts, so the
    // counter reads 1.
    h.runtime.tapAt({360, row.midY()});
    h.frame();
    EXPECT_TRUE(h.has("text:\"1\""));
}

// Long enough that it only stays on one line if a one-line limit leaks into the sheet.
constexpr const char* kParagraph =
    "Words enough to wrap over several lines in a sheet of a phone's width, unless a line limit is inherited.";

// What a presented sheet shows: a title named by an environment object and a button.
struct Catalog : orvane::platform::ObservableObject {
    // The sheet shows this name, proving the environment object travelled from the root into the
    // presented content.
    std::string name = "Aurora";
};

struct SheetBody {
    View body(Context& ctx) const {
        return VStack({TextVerbatim(ctx.environmentObject<Catalog>().name), TextVerbatim(kParagraph), Button([] {}, TextVerbatim("Act")),
                       Spacer()});
    }
};

// A card with a share button presenting the sheet, as the app's cards do.
struct ShareCard {
    View body(Context& ctx) const {
        auto shown = ctx.state<bool>("shown", false);
        return HStack({TextVerbatim("card"), Button([shown] { shown.set(true); }, TextVerbatim("share"))})
            .sheet(shown.binding(), [] { return component<SheetBody>(); });
    }
};

// A presented sheet starts from a fresh environment: the presenter's link tint, font, line
// limit and alignment stay behind; environment objects, colour scheme and accent reach it.
TEST(Presentation, SheetContentDoesNotInheritThePresentersStyling) {
    // Where the card sits: bare, as the label of a NavigationLink, or under font, colour, line
    // limit and alignment modifiers that the sheet must not inherit.
    enum class Where { plain, linkLabel, styledAbove };
    struct Case {
        const char* name;
        Where where;
        ColorScheme scheme;
    };
    // Four cases; the link label case runs under both colour schemes because the accent must be
    // resolved for the scheme in use.
    for (const Case& c : {Case{"plain", Where::plain, ColorScheme::light}, Case{"link label", Where::linkLabel, ColorScheme::light},
                          Case{"link label, dark", Where::linkLabel, ColorScheme::dark},
                          Case{"styled above", Where::styledAbove, ColorScheme::light}}) {
        SCOPED_TRACE(c.name);
        // A new catalog for each case, so no case sees another's object.
        auto catalog = std::make_shared<Catalog>();
        Harness h([c, catalog] {
            View card = component<ShareCard>();
            if (c.where == Where::linkLabel) card = NavigationLink([] { return TextVerbatim("detail"); }, card);
            if (c.where == Where::styledAbove)
                card = card.font(Font::largeTitle())
                           .foregroundStyle(Color::red())
                           .lineLimit(1)
                           .multilineTextAlignment(TextAlignment::trailing);
            // The environment object, colour scheme and purple accent are set at the root, above
            // the card and its sheet.
            return NavigationView(VStack({card, Spacer()}))
                .environmentObject(catalog)
                .preferredColorScheme(c.scheme)
                .accentColor(Color::purple());
        });
        if (c.where == Where::linkLabel) {
            const auto label = h.paint().findText("card");
            ASSERT_TRUE(label.has_value());
            // Without a style of its own, text inside a link label takes the accent colour,
            // resolved for the case's scheme.
            EXPECT_EQ(label->paint, Paint(Color::purple().resolve(c.scheme))) << "the link's own label takes the accent";
        }
        h.tap("text:\"share\"");
        h.settle();
        ASSERT_TRUE(h.has("text:\"Aurora\"")) << "the environment object reaches the sheet";
        // The "detail" destination would only appear if the tap had reached the enclosing link
        // instead of the button.
        EXPECT_FALSE(h.has("text:\"detail\"")) << "the share button took the tap, not the link";

        const auto canvas = h.paint();
        const auto title = canvas.findText("Aurora");
        ASSERT_TRUE(title.has_value());
        // Primary colour, body font and leading alignment are the defaults, showing that none of
        // the red, large-title or trailing styling above the card reached the sheet.
        EXPECT_EQ(title->paint, Paint(Color::primary().resolve(c.scheme)));
        EXPECT_EQ(title->font, Font::body());
        const auto paragraph = canvas.findText(kParagraph);
        ASSERT_TRUE(paragraph.has_value());
        // The recorded limit has to be present and above 1; an absent value counts as 0 here and
        // fails.
        EXPECT_GT(paragraph->lineLimit.value_or(0), 1) << "wraps: no line limit from the presenter";
        EXPECT_EQ(title->alignment, TextAlignment::leading);
        const auto button = canvas.findText("Act");
        ASSERT_TRUE(button.has_value());
        // A button label takes the accent, so the purple set at the root must reach the sheet too.
        EXPECT_EQ(button->paint, Paint(Color::purple().resolve(c.scheme))) << "the window's accent reaches the sheet";
    }
}

// An overlay from the runtime covers the whole screen, hides the Presenter's content, swallows a
// tap in the middle of the screen (195, 422), and goes away only when dismissed by the id that
// presentOverlay returned.
TEST(Presentation, OverlaysSitAboveEverythingUntilDismissed) {
    auto log = std::make_shared<std::vector<std::string>>();
    Harness h([log] { return component<Presenter>(log); });
    const OverlayId id = h.runtime.presentOverlay(ZStack({Fill(Color::black().opacity(0.5)), TextVerbatim("Ad")}));
    h.settle();
    EXPECT_TRUE(h.has("text:\"Ad\""));
    EXPECT_FALSE(h.has("text:\"open\""));
    h.runtime.tapAt({195, 422});  // taps do not reach the screen below
    h.settle();
    EXPECT_TRUE(h.has("text:\"Ad\""));
    h.runtime.dismissOverlay(id);
    h.settle();
    EXPECT_FALSE(h.has("text:\"Ad\""));
    EXPECT_TRUE(h.has("text:\"open\""));
}

}  // namespace
