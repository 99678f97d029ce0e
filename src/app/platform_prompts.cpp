/*
 * Builds the platform's overlay views from ui primitives and puts them on screen through the
 * current overlay host. presentOnce is the one path onto the screen: it pairs a view builder with
 * a close callback that dismisses the overlay and runs a follow-up at most once. The interstitial
 * goes straight through presentOnce. The rating card and both permission prompts go through one
 * shared SystemPrompts queue, whose close follow-up clears the on-screen slot and presents the
 * next waiting prompt. installPlatformPrompts creates that queue and registers all four
 * presenters; uninstallPlatformPrompts clears them.
 */
#include "app/platform_prompts.h"

#include <algorithm>
#include <utility>

namespace orvane::app {

using namespace ui;

namespace {

// Presents `make(close)` as an overlay; `close` removes it and runs `then` once.
bool presentOnce(const std::function<View(std::function<void()>)>& make, std::function<void()> then) {
    // With no overlay host nothing is built or presented and `then` never runs; callers turn the
    // false into their own fallback, an ad error or the prompt's `unshown`.
    OverlayHost* host = currentOverlayHost();
    if (host == nullptr) return false;
    struct Presented {
        OverlayId id = 0;
        bool closed = false;
    };
    // Shared by this function and the close callback because the overlay id only exists after
    // presentOverlay returns, while `close` has to be captured into the view before that.
    auto presented = std::make_shared<Presented>();
    auto close = [host, presented, then = std::move(then)] {
        // The closed flag turns repeat calls, such as a second tap before the overlay disappears,
        // into no-ops, so `then` runs at most once.
        if (presented->closed) return;
        presented->closed = true;
        host->dismissOverlay(presented->id);
        if (then) then();
    };
    presented->id = host->presentOverlay(make(close));
    return true;
}

View dimmedBackdrop() { return Fill(Color::black().opacity(0.35)).ignoresSafeArea(); }

View separatorLine(std::optional<double> width, std::optional<double> height) {
    return Rectangle().foregroundStyle(Color::system(SystemColor::separator)).frame(width, height);
}

View cardButton(const std::string& title, bool emphasised, bool enabled, std::function<void()> action) {
    View label = Text(title)
                     .font(Font::body().weight(emphasised ? FontWeight::semibold : FontWeight::regular))
                     .foregroundStyle(enabled ? Color::blue() : Color::gray().opacity(0.6))
                     .frame(FrameBounds{.maxWidth = infinity, .minHeight = 44, .alignment = Alignment::center});
    // A disabled button keeps its place but gets an empty action, so tapping it does nothing;
    // Submit with no star chosen is the case that uses this.
    return Button(enabled ? std::move(action) : [] {}, label);
}

// An alert-like card: content over a row of buttons, centred on a dimmed screen.
View promptCard(View content, std::vector<View> buttons) {
    // Buttons are joined by 0.5-wide vertical separators, so two buttons become button, separator,
    // button.
    std::vector<View> row;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        if (i > 0) row.push_back(separatorLine(0.5, 44));
        row.push_back(buttons[i]);
    }
    View card = VStack(HorizontalAlignment::center, 0,
                       {content.padding(EdgeInsets{20, 16, 18, 16}), separatorLine(std::nullopt, 0.5),
                        HStack(VerticalAlignment::center, 0, std::move(row))})
                    .frame(270, std::nullopt)
                    .background(Shape::roundedRectangle(14).fill(Material::thick), Alignment::center);
    return ZStack(Alignment::center, {dimmedBackdrop(), card});
}

// The glyph and the corner radius scale with `size`: at 96 the glyph is 48 points and the corner
// radius is 21.6.
View appIcon(double size) {
    return SystemImage("photo.on.rectangle")
        .font(Font::system(size * 0.5, FontWeight::semibold))
        .foregroundStyle(Color::white())
        .frame(size, size)
        .background(LinearGradient({Color::purple(), Color::blue()}, UnitPoint::topLeading, UnitPoint::bottomTrailing)
                        .clipShape(Shape::roundedRectangle(size * 0.225)),
                    Alignment::center);
}

}  // namespace

View interstitialView(const platform::AdCreative& creative, std::function<void()> close) {
    View content =
        VStack(HorizontalAlignment::center, 18,
               {Spacer(), appIcon(96),
                TextVerbatim(creative.headline)
                    .font(Font::system(30, FontWeight::bold, FontDesign::rounded))
                    .multilineTextAlignment(TextAlignment::center),
                TextVerbatim(creative.body).font(Font::body()).foregroundStyle(Color::white().opacity(0.85))
                    .multilineTextAlignment(TextAlignment::center),
                Spacer(),
                TextVerbatim("Ad")
                    .font(Font::caption().weight(FontWeight::semibold))
                    .foregroundStyle(Color::white().opacity(0.7))
                    .padding(EdgeInsets{3, 8, 3, 8})
                    .background(Shape::capsule().fill(Color::white().opacity(0.2)), Alignment::center)})
            .foregroundStyle(Color::white())
            .padding(32)
            .frame(FrameBounds{.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::center});
    View closeButton = Button(std::move(close), SystemImage("xmark")
                                                    .font(Font::system(15, FontWeight::bold))
                                                    .foregroundStyle(Color::white())
                                                    .frame(32, 32)
                                                    .background(Shape::circle().fill(Color::black().opacity(0.45)),
                                                                Alignment::center))
                           .accessibilityIdentifier("interstitial.close")
                           .padding(16);
    // Top-trailing alignment puts the close button in the corner while the gradient and the
    // full-frame content fill the screen; the identifiers let tests find the ad and its close
    // button.
    return ZStack(Alignment::topTrailing,
                  {LinearGradient({Color::indigo(), Color::purple()}, UnitPoint::top, UnitPoint::bottom)
                       .ignoresSafeArea(),
                   content, closeButton})
        .accessibilityIdentifier("interstitial");
}

View permissionPromptView(const std::string& title, const std::string& message,
                          std::function<void(bool allowed)> answer) {
    View content = VStack(HorizontalAlignment::center, 6,
                          {Text(title).font(Font::headline()).multilineTextAlignment(TextAlignment::center),
                           Text(message).font(Font::footnote()).multilineTextAlignment(TextAlignment::center)});
    return promptCard(content, {cardButton("Don't Allow", false, true, [answer] { answer(false); }),
                                cardButton("Allow", true, true, [answer] { answer(true); })})
        .accessibilityIdentifier("permissionPrompt");
}

// `stars` is view state that starts at 0. Tapping star i sets it to i and colours stars 1 through
// i blue: after a tap on the third star, stars 1–3 are blue, 4–5 grey, and Submit becomes enabled.
// Both buttons only close the card.
View RatingCard::body(Context& ctx) const {
    const State<int> stars = ctx.state<int>("stars", 0);
    std::vector<View> starButtons;
    for (int i = 1; i <= 5; ++i) {
        starButtons.push_back(Button([stars, i] { stars.set(i); },
                                     SystemImage("star.fill")
                                         .font(Font::system(26))
                                         .foregroundStyle(i <= stars.get() ? Color::blue() : Color::gray().opacity(0.35)))
                                  .accessibilityIdentifier("reviewPrompt.star" + std::to_string(i)));
    }
    View content = VStack(HorizontalAlignment::center, 8,
                          {appIcon(60), Text("Enjoying Orvane?").font(Font::headline()),
                           Text("Tap a star to rate it.").font(Font::footnote()).multilineTextAlignment(TextAlignment::center),
                           HStack(VerticalAlignment::center, 10, std::move(starButtons)).padding(Edge::top, 6)});
    return promptCard(content,
                      {cardButton("Not Now", false, true, close), cardButton("Submit", true, stars.get() > 0, close)})
        .accessibilityIdentifier("reviewPrompt");
}

std::optional<platform::AdError> InterstitialOverlay::presentInterstitial(const platform::RootViewController&,
                                                                         const platform::AdCreative& creative,
                                                                         std::function<void()> onDismiss) {
    // presentOnce runs `onDismiss` at most once, when the close button takes the ad down; the root
    // view controller is not used, because the overlay host places the ad.
    const bool shown = presentOnce([creative](std::function<void()> close) { return interstitialView(creative, close); },
                                   std::move(onDismiss));
    // Without a host the ad is reported as an error and `onDismiss` never runs.
    if (!shown) return platform::AdError{"No window to present the ad in."};
    return std::nullopt;
}

void SystemPrompts::ask(Kind kind, Make make, std::function<void()> unshown) {
    // Every request is queued first, so requests keep their asking order even when nothing is on
    // screen and the queue empties at once.
    waiting_.push_back(Entry{kind, std::move(make), std::move(unshown)});
    showNext();
}

bool SystemPrompts::holds(Kind kind) const {
    if (onScreen_ == kind) return true;
    return std::any_of(waiting_.begin(), waiting_.end(), [kind](const Entry& e) { return e.kind == kind; });
}

void SystemPrompts::showNext() {
    // Loops until a prompt is actually on screen or the queue is empty: an entry that cannot be
    // shown is dropped after its `unshown` runs, and the loop moves on to the next entry.
    while (!onScreen_ && !waiting_.empty()) {
        Entry entry = std::move(waiting_.front());
        waiting_.pop_front();
        onScreen_ = entry.kind;
        // The close follow-up holds a shared_ptr to this queue, which keeps the queue alive while
        // a prompt is up and requires the queue to be owned by a shared_ptr, as
        // installPlatformPrompts arranges.
        auto self = shared_from_this();
        // Closing clears the on-screen slot before calling showNext again; with the slot still
        // set, the loop condition would keep the next waiting prompt off screen.
        const bool shown = presentOnce(entry.make, [self] {
            self->onScreen_.reset();
            self->showNext();
        });
        if (!shown) {
            onScreen_.reset();
            if (entry.unshown) entry.unshown();
        }
    }
}

void RatingCardOverlay::presentReviewPrompt(const platform::WindowScene&) {
    // The platform decides whether a request shows a card: never a second one at a time.
    if (prompts_->holds(SystemPrompts::Kind::rating)) return;
    prompts_->ask(SystemPrompts::Kind::rating,
                  [](std::function<void()> close) { return component<RatingCard>(std::move(close)); });
}

namespace {

// A permission prompt whose answer reaches `answer` once, after the prompt has closed. With no
// host to show it on, the answer is no.
void askPermission(SystemPrompts& prompts, SystemPrompts::Kind kind, const std::string& title,
                   const std::string& message, std::function<void(bool)> answer) {
    prompts.ask(
        kind,
        [title, message, answer](std::function<void()> close) {
            // A per-prompt flag so that only the first tap answers; a second tap on either button
            // before the prompt disappears is ignored.
            auto answered = std::make_shared<bool>(false);
            return permissionPromptView(title, message, [answer, close, answered](bool allowed) {
                if (std::exchange(*answered, true)) return;
                // Closing first takes this prompt off screen and presents the next waiting one, so
                // by the time `answer` runs the queue has already moved on.
                close();
                answer(allowed);
            });
        },
        [answer] { answer(false); });
}

}  // namespace

// The requested notification options are ignored; the prompt asks the same question for any set.
void NotificationPermissionPrompt::askNotificationPermission(unsigned, std::function<void(bool allowed)> answer) {
    askPermission(*prompts_, SystemPrompts::Kind::notificationPermission,
                  "\u201COrvane\u201D Would Like to Send You Notifications",
                  "Notifications may include alerts, sounds and icon badges.", std::move(answer));
}

void PhotoPermissionPrompt::askPhotoLibraryPermission(std::function<void(bool allowed)> answer) {
    askPermission(*prompts_, SystemPrompts::Kind::photoPermission, "\u201COrvane\u201D Would Like to Add to Your Photos",
                  "Saved wallpapers go to the Orvane folder in your Pictures.", std::move(answer));
}

void installPlatformPrompts() {
    // One queue shared by the rating card and both permission prompts, so those three never
    // overlap; the interstitial does not go through it.
    auto prompts = std::make_shared<SystemPrompts>();
    platform::setInterstitialPresenter(std::make_shared<InterstitialOverlay>());
    platform::setReviewPresenter(std::make_shared<RatingCardOverlay>(prompts));
    platform::setNotificationPermissionPresenter(std::make_shared<NotificationPermissionPrompt>(prompts));
    platform::setPhotoPermissionPresenter(std::make_shared<PhotoPermissionPrompt>(prompts));
}

void uninstallPlatformPrompts() {
    platform::setInterstitialPresenter(nullptr);
    platform::setReviewPresenter(nullptr);
    platform::setNotificationPermissionPresenter(nullptr);
    platform::setPhotoPermissionPresenter(nullptr);
}

}  // namespace orvane::app
