// Chrome drawn by the engine: navigation stacks with their bar, the tab view with its tab bar,
// and the horizontal pager with its page dots.

#include <algorithm>
#include <cmath>
#include <map>

#include "ui/node.h"

namespace orvane::ui {
namespace detail {
namespace {

// Builds three kinds of engine-drawn chrome: a navigation stack with a bar, a tab view with a tab
// bar, and a horizontal pager with page dots. Each public factory wraps a Node whose resolve step
// fetches a state record keyed by the resolver path, resolves the visible screens or pages, and
// emits a render node that handles layout, painting, hit testing and keys. The navigation and
// pager state records also act as drag providers and animators. Drags and tween steps change their
// progress or position, then request a frame or mark the tree dirty so the next resolve or layout
// reads the new values. The navigation state keeps a raw pointer to its live render node so a pop
// can take the top screen's content and slide it out.
constexpr double kBarHeight = 44;
constexpr double kLargeTitleHeight = 52;
constexpr double kTabBarHeight = 49;
// Duration of a full push or pop slide. Finishing a swipe uses the share still to travel:
// releasing at progress 0.4 and popping takes 0.3 × 0.4 = 0.12 seconds.
constexpr double kPushSeconds = 0.3;

// ===== navigation stack =====================================================================

class NavR;

// One pushed screen. seq names the screen in resolver paths ("s<seq>") and in popTo, and linkPath
// lets linkAction refresh the destination closure.
struct NavEntry {
    std::uint64_t seq = 0;
    std::function<View()> destination;
    std::string linkPath;
    ScreenPrefs prefs;  // as last evaluated
};

// Persistent per-stack record. It outlives rebuilds because NavNode fetches it by resolver path,
// and the drag and animation callbacks mutate it directly.
class NavState final : public Record, public DragProvider, public Animator, public std::enable_shared_from_this<NavState> {
public:
    std::vector<NavEntry> stack;  // pushed screens, bottom first
    ScreenPrefs rootPrefs;
    // Only ever incremented, so a seq is never reused within one state and each screen's resolver
    // path stays distinct after pops.
    std::uint64_t nextSeq = 1;
    // Layout width, defaulting to 390 until the first place. Swipe distance is divided by it to
    // get progress.
    double width = 390;
    // Leading edge of the frame; accepts measures the 24-point edge zone from here.
    Point origin;
    // Set by the NavR constructor and cleared by its destructor only while it still points at that
    // node. pop uses it to take the top content.
    NavR* current = nullptr;

    // Transition: `shown` is how far the top screen (or, in a pop, the leaving one) is in.
    enum class Transition { none, push, pop, swipe };
    Transition transition = Transition::none;
    Tween slide;
    // 1 means the top screen is fully in. It is written only by drag moves and read while
    // transition is swipe.
    double swipeProgress = 1;
    // Content of the popped screen, kept so it can be painted sliding out. It is reset when a push
    // begins or when the pop animation ends.
    RNodePtr leaving;
    ScreenPrefs leavingPrefs;

    // Appends with empty prefs, which the next resolve fills. It drops any leaving screen and
    // starts a 0→1 slide, then registers the animator and marks dirty so the new screen gets
    // built.
    void push(std::function<View()> destination, std::string linkPath) {
        stack.push_back({nextSeq++, std::move(destination), std::move(linkPath), {}});
        leaving.reset();
        transition = Transition::push;
        slide.begin(0, 1, now(), kPushSeconds);
        schedule();
        dirty();
    }
    void pop(bool animated = true);
    void popTo(std::uint64_t seq) {
        // Pops the screen `seq` and everything above it.
        auto it = std::find_if(stack.begin(), stack.end(), [seq](const NavEntry& e) { return e.seq == seq; });
        if (it == stack.end()) return;
        // An unknown seq does nothing. If seq is the top screen, this becomes an ordinary animated
        // pop.
        if (it + 1 == stack.end()) return pop();
        // Removing several screens at once is not animated; leaving stays unset and the new top
        // appears directly.
        stack.erase(it, stack.end());
        dirty();
    }
    // Returns how far the top screen is in at time t: 1 when idle, the finger-driven value during
    // a swipe, otherwise the tween.
    double progress(double t) const {
        switch (transition) {
            case Transition::none: return 1;
            case Transition::swipe: return swipeProgress;
            default: return slide.value(t);
        }
    }
    bool inTransition() const { return transition != Transition::none; }

    // DragProvider: the swipe from the leading edge pops.
    bool edgeGesture() const override { return true; }
    // Returns 0 to decline and 2 to claim. It claims only when something is pushed, no push is
    // running, the drag starts within 24 points of the leading edge, and the drag moves right more
    // than vertically. For example, start at origin+10 with delta (30,5) gives 2, while delta
    // (30,40) gives 0.
    int accepts(Point start, Point delta) override {
        if (stack.empty() || transition == Transition::push) return 0;
        if (start.x - origin.x > 24 || delta.x <= 0 || std::abs(delta.x) < std::abs(delta.y)) return 0;
        return 2;
    }
    // On the first move it switches to swipe and marks dirty so the screen below gets resolved.
    // Progress is 1 − dx/width: dragging 117 points on a 390-wide stack gives 0.7.
    void moved(Point delta, double) override {
        if (transition != Transition::swipe) {
            transition = Transition::swipe;
            dirty();  // the screen below is built again
        }
        swipeProgress = std::clamp(1 - delta.x / std::max(1.0, width), 0.0, 1.0);
        frame();
    }
    void ended(Point velocity, double time) override {
        if (transition != Transition::swipe) return;
        // A pop happens when less than half the screen remains or the fling is faster than 500
        // points per second rightward; otherwise the screen snaps back.
        if (swipeProgress < 0.5 || velocity.x > 500) {
            const double from = swipeProgress;
            pop(false);
            transition = Transition::pop;
            slide.begin(from, 0, time, kPushSeconds * from);
        } else {
            // Snapping back reuses the push transition, so step clears it when the remaining slide
            // to 1 finishes.
            transition = Transition::push;
            slide.begin(swipeProgress, 1, time, kPushSeconds * (1 - swipeProgress));
            dirty();
        }
        schedule();
    }
    // Keeps running while the tween is unfinished. On finish, push and pop transitions end and the
    // leaving content is dropped. The dirty mark lets the next resolve skip the screen below.
    bool step(double t) override {
        if (!slide.finished(t)) return true;
        if (transition == Transition::pop || transition == Transition::push) {
            transition = Transition::none;
            leaving.reset();
            dirty();
        }
        return false;
    }

private:
    // Time is 0 when the record is not linked to a core; the other helpers do nothing in that
    // case.
    double now() const { return link && link->core ? link->core->now() : 0; }
    void dirty() {
        if (link && link->core) link->core->markDirty();
    }
    void frame() {
        if (link && link->core) link->core->requestFrame();
    }
    void schedule() {
        if (link && link->core) link->core->animate(shared_from_this());
    }
};

// Navigation scope placed in each screen's environment; link actions created through it push onto
// this stack.
class NavScope final : public NavigationScope {
public:
    explicit NavScope(std::shared_ptr<NavState> state) : state_(std::move(state)) {}
    // Entries already pushed under the same link path get the latest destination, so rebuilding
    // them uses the current closure. The returned action holds only a weak pointer and does
    // nothing once the state is gone.
    std::function<void()> linkAction(const std::string& linkPath, std::function<View()> destination) override {
        for (auto& e : state_->stack)
            if (e.linkPath == linkPath) e.destination = destination;
        std::weak_ptr<NavState> weak = state_;
        return [weak, linkPath, destination] {
            if (auto s = weak.lock()) s->push(destination, linkPath);
        };
    }

private:
    std::shared_ptr<NavState> state_;
};

// One resolved screen ready for layout. barHeight stays 0 when the bar is hidden, so the content's
// safe area starts at the safe top.
struct ScreenSlot {
    RNodePtr content;
    RNodePtr bar;  // none when hidden
    double barHeight = 0;
    bool large = false;
    bool barBackground = false;
    // Spans from the frame top to the bar bottom, so the bar background also covers the unsafe
    // area above it.
    Rect barFrame;
};

class NavR final : public RNode {
public:
    explicit NavR(std::shared_ptr<NavState> state) : state_(std::move(state)) { state_->current = this; }
    ~NavR() override {
        if (state_->current == this) state_->current = nullptr;
    }

    // Holds two slots only while a push or swipe needs the screen below; otherwise it holds just
    // the top.
    std::vector<ScreenSlot> slots;  // bottom first: [below], top

    // Moves the top content out and discards its slot, including the bar; returns null when
    // nothing was resolved.
    RNodePtr takeTop() {
        if (slots.empty()) return nullptr;
        auto content = std::move(slots.back().content);
        slots.pop_back();
        return content;
    }

    // Slot offsets depend on the transition. While a screen is leaving, the uncovered screen sits
    // at −0.3·w·p. During a push or swipe, the top sits at w·(1−p) and the one below at −0.3·w·p.
    // With w=390 and p=0.5, the top is at +195 and the below screen at −58.5.
    void place(LayoutCtx& ctx, const Rect& given) override {
        frame = extendIntoUnsafe(ctx, given, Edge::all);
        state_->width = frame.width();
        state_->origin = frame.origin;
        const double p = state_->progress(ctx.now);
        const std::size_t n = slots.size();
        for (std::size_t i = 0; i < n; ++i) {
            double dx = 0;
            const bool top = i + 1 == n;
            if (state_->inTransition()) {
                if (state_->leaving)
                    dx = -0.3 * frame.width() * p;  // the screen being uncovered
                else
                    dx = top ? frame.width() * (1 - p) : -0.3 * frame.width() * p;
            }
            placeSlot(ctx, slots[i], dx);
        }
        // The popped screen keeps its last layout and slides out by translation.
        if (state_->leaving) leavingOffset_ = frame.width() * (1 - p);
    }

    // The leaving screen is painted last, so it stays above the screen it uncovers.
    void paint(PaintCtx& ctx) const override {
        for (const auto& slot : slots) paintSlot(ctx, slot);
        if (state_->leaving) {
            ctx.canvas->pushTranslate({leavingOffset_, 0});
            state_->leaving->paint(ctx);
            ctx.canvas->popTranslate();
        }
    }

    // During any transition only this node joins the chain, so touches do not reach screens that
    // are moving. The bar gets the point first, and the content is tried only if the bar added
    // nothing.
    void hitTest(Point p, HitChain& chain) override {
        if (!frame.contains(p)) return;
        chain.nodes.push_back(this);
        if (slots.empty() || state_->inTransition()) return;
        auto& top = slots.back();
        const std::size_t before = chain.nodes.size();
        if (top.bar) top.bar->hitTest(p, chain);
        if (chain.nodes.size() == before) top.content->hitTest(p, chain);
    }
    std::shared_ptr<DragProvider> dragProvider() const override { return state_; }
    // The top content sees keys first. Escape pops only when something is pushed and no transition
    // is running.
    bool handleKey(Key key) override {
        if (!slots.empty() && slots.back().content->handleKey(key)) return true;
        if (key == Key::escape && !state_->stack.empty() && !state_->inTransition()) {
            state_->pop();
            return true;
        }
        return false;
    }
    bool reveal(const Rect& target) override { return !slots.empty() && slots.back().content->reveal(target); }
    // Exposes only the top screen, its content before its bar.
    void accessibility(const AccessCtx& ctx, std::vector<AccessibilityNode>& out) const override {
        if (slots.empty()) return;
        const auto& top = slots.back();
        top.content->accessibility(ctx, out);
        if (top.bar) top.bar->accessibility(ctx, out);
    }

protected:
    // Fills a finite proposal; an unspecified or infinite axis falls back to 390×844.
    Size sizeThatFits(LayoutCtx&, const Proposal& p) override {
        return {p.width && std::isfinite(*p.width) ? *p.width : 390, p.height && std::isfinite(*p.height) ? *p.height : 844};
    }

private:
    // The content's safe area is the parent safe area shifted by dx and pushed below the bar. The
    // bar is placed at the safe top and spans the full shifted frame width.
    void placeSlot(LayoutCtx& ctx, ScreenSlot& slot, double dx) {
        LayoutCtx c = ctx;
        const Rect f = frame.offsetBy(dx, 0);
        c.full = f;
        const double barTop = ctx.safe.minY();
        // For example, with a safe top of 47 and a 44-point bar, content starts at 91 and its
        // height is safe maxY − 91, never below 0.
        const Rect safe{ctx.safe.minX() + dx, barTop + slot.barHeight, ctx.safe.width(), std::max(0.0, ctx.safe.maxY() - barTop - slot.barHeight)};
        c.safe = safe;
        c.visible = ctx.visible.intersection(f);
        const Size s = slot.content->measure(c, Proposal::of(safe.size));
        const Point o = alignedOrigin(safe.size, s, Alignment::center);
        slot.content->place(c, {{safe.minX() + o.x, safe.minY() + o.y}, s});
        if (slot.bar) {
            const Rect barRect{f.minX(), barTop, f.width(), slot.barHeight};
            c.safe = barRect;
            slot.bar->measure(c, Proposal::of(barRect.size));
            slot.bar->place(c, barRect);
        }
        slot.barFrame = {f.minX(), f.minY(), f.width(), barTop + slot.barHeight - f.minY()};
        // A layout change inside the slot is passed back to the caller's context.
        if (ctx.layoutChanged || c.layoutChanged) ctx.layoutChanged = true;
    }
    void paintSlot(PaintCtx& ctx, const ScreenSlot& slot) const {
        slot.content->paint(ctx);
        if (!slot.bar) return;
        // Only inline-title bars get a material backing, topped by a 0.5-point separator along
        // their bottom edge.
        if (slot.barBackground) {
            ctx.canvas->fill(ShapePath::rectangle(slot.barFrame), MaterialPaint{Material::thick, ctx.scheme});
            ctx.canvas->fill(ShapePath::rectangle({slot.barFrame.minX(), slot.barFrame.maxY() - 0.5, slot.barFrame.width(), 0.5}),
                             systemColorValue(SystemColor::separator, ctx.scheme));
        }
        slot.bar->paint(ctx);
    }

    std::shared_ptr<NavState> state_;
    double leavingOffset_ = 0;
};

// Saves the leaving screen's prefs and takes its content from the live render node if there is
// one. An unanimated call only removes the entry and marks dirty, and the caller picks the
// transition.
void NavState::pop(bool animated) {
    if (stack.empty()) return;
    leavingPrefs = stack.back().prefs;
    leaving = current ? current->takeTop() : nullptr;
    stack.pop_back();
    if (animated) {
        transition = Transition::pop;
        slide.begin(1, 0, now(), kPushSeconds);
        schedule();
    }
    dirty();
}

// Builds the bar: an optional back button and toolbar items in a row, an inline title centered
// behind them, and an optional large title row.
View barView(const ScreenPrefs& prefs, bool large, const std::optional<std::string>& backTitle, std::function<void()> back) {
    std::vector<View> leading, trailing;
    if (backTitle) {
        // The back label falls back to "Back" when the previous screen's title is empty or longer
        // than 12 characters.
        std::string label = backTitle->empty() || backTitle->size() > 12 ? std::string("Back") : *backTitle;
        leading.push_back(withRole(Button(back, HStack(VerticalAlignment::center, 4,
                                                       {SystemImage("chevron.left").font(Font::system(20, FontWeight::semibold)),
                                                        TextVerbatim(label).font(Font::body())})),
                                   "backButton", label));
    }
    // Items placed navigationBarLeading go left; every other placement goes right of the spacer.
    if (prefs.toolbar)
        for (const auto& item : *prefs.toolbar)
            (item.placement == ToolbarItem::Placement::navigationBarLeading ? leading : trailing).push_back(item.content);
    std::vector<View> row = leading;
    row.push_back(Spacer());
    for (auto& t : trailing) row.push_back(t);
    const std::string title = prefs.title.value_or("");
    // The inline title is omitted for large-title bars and empty titles.
    View inlineTitle = large || title.empty() ? EmptyView() : TextVerbatim(title).font(Font::headline()).lineLimit(1);
    // Padding the title 90 points on each side keeps it centered clear of the buttons. The row's
    // leading inset is 8 with a back button and 16 without.
    View bar = ZStack(Alignment::center, {inlineTitle.padding(Edge::horizontal, 90),
                                          HStack(VerticalAlignment::center, 12, std::move(row))
                                              .padding(EdgeInsets{0, backTitle ? 8.0 : 16.0, 0, 16})})
                   .frame(FrameBounds{.maxWidth = infinity, .minHeight = kBarHeight, .maxHeight = kBarHeight});
    // A large bar stacks a 52-point, 34-point bold title under the 44-point row, 96 in total,
    // matching slot.barHeight.
    if (large)
        bar = VStack(HorizontalAlignment::leading, 0,
                     {bar, TextVerbatim(title)
                               .font(Font::system(34, FontWeight::bold))
                               .lineLimit(1)
                               .padding(Edge::horizontal, 16)
                               .frame(FrameBounds{.maxWidth = infinity, .minHeight = kLargeTitleHeight,
                                                  .maxHeight = kLargeTitleHeight, .alignment = Alignment::leading})});
    return withRole(bar, "navigationBar", title);
}

class NavNode final : public Node {
public:
    explicit NavNode(View root) : root_(std::move(root)) {}
    // Each pass resolves the top screen, plus the one below during a push or swipe. Every other
    // screen is kept alive under its path so its state survives unresolved.
    void resolve(Resolver& r, const Env& env, std::vector<RNodePtr>& out) const override {
        Resolver::PathScope scope(r, "nav");
        auto state = r.record<NavState>(r.path + "|nav");
        auto navScope = std::make_shared<NavScope>(state);
        auto node = std::make_unique<NavR>(state);
        const std::size_t depth = state->stack.size();
        // During a pop the leaving content was already taken, so only the new top is resolved.
        const bool below = state->inTransition() && !state->leaving && depth > 0;
        // For example, with three pushed screens during a push, first is 2: indices 2 and 3 are
        // resolved, while the root and stack[0] are kept alive.
        const std::size_t first = below ? depth - 1 : depth;
        const std::string base = r.path;
        for (std::size_t i = 0; i < depth + 1; ++i) {
            // Paths use seq rather than the index, so a screen keeps its state when screens below
            // it are removed.
            const std::string segment = i == 0 ? "root" : "s" + std::to_string(state->stack[i - 1].seq);
            if (i < first) {
                r.keepAlive(base + "/" + segment);
                continue;
            }
            Resolver::PathScope screenScope(r, segment);
            ScreenPrefs prefs;
            Env e = env;
            e.navigation = navScope;
            // The screen records its title, toolbar and bar settings into prefs while it resolves;
            // they are then stored on the stack entry.
            e.screen = &prefs;
            e.stackAxis.reset();
            if (i > 0) {
                std::weak_ptr<NavState> weak = state;
                const std::uint64_t seq = state->stack[i - 1].seq;
                // Dismissing a pushed screen pops it and every screen above it.
                e.dismiss = std::make_shared<const std::function<void()>>([weak, seq] {
                    if (auto s = weak.lock()) s->popTo(seq);
                });
            }
            // An entry without a destination shows an empty view.
            const View view = i == 0 ? root_ : (state->stack[i - 1].destination ? state->stack[i - 1].destination() : EmptyView());
            ScreenSlot slot;
            slot.content = resolveOne(r, view, e);
            (i == 0 ? state->rootPrefs : state->stack[i - 1].prefs) = prefs;
            const bool hidden = prefs.barHidden.value_or(false);
            if (!hidden) {
                TitleDisplayMode mode = prefs.displayMode.value_or(TitleDisplayMode::automatic);
                // Automatic means large at the root and inline on pushed screens.
                if (mode == TitleDisplayMode::automatic) mode = i == 0 ? TitleDisplayMode::large : TitleDisplayMode::inline_;
                // A large title needs a non-empty title; otherwise the bar falls back to inline
                // height.
                const bool large = mode == TitleDisplayMode::large && prefs.title && !prefs.title->empty();
                std::optional<std::string> backTitle;
                std::function<void()> back;
                if (i > 0) {
                    // The back title comes from the previous screen's prefs as last evaluated,
                    // even when that screen was only kept alive this pass.
                    const ScreenPrefs& prev = i == 1 ? state->rootPrefs : state->stack[i - 2].prefs;
                    backTitle = prev.title.value_or("");
                    std::weak_ptr<NavState> weak = state;
                    back = [weak] {
                        if (auto s = weak.lock()) s->pop();
                    };
                }
                // The bar gets a stripped environment, so it does not inherit the screen's
                // navigation scope, prefs sink, stack axis, colour or weight.
                Env be = env;
                be.navigation = nullptr;
                be.screen = nullptr;
                be.stackAxis.reset();
                be.foreground.reset();
                be.font = Font::body();
                be.weight.reset();
                Resolver::PathScope barScope(r, "bar");
                slot.bar = resolveOne(r, barView(prefs, large, backTitle, back), be);
                slot.barHeight = large ? kBarHeight + kLargeTitleHeight : kBarHeight;
                slot.large = large;
                slot.barBackground = !large && prefs.title && !prefs.title->empty();
            }
            node->slots.push_back(std::move(slot));
        }
        out.push_back(std::move(node));
    }

private:
    View root_;
};

// ===== tab view =============================================================================

class TabR final : public RNode {
public:
    // The tab bar is 49 points plus the bottom unsafe inset. With a frame maxY of 844 and a safe
    // maxY of 810, the bar is 83 tall. Content is given the safe area ending at the bar top.
    void place(LayoutCtx& ctx, const Rect& given) override {
        frame = extendIntoUnsafe(ctx, given, Edge::all);
        const double barHeight = kTabBarHeight + std::max(0.0, frame.maxY() - ctx.safe.maxY());
        barFrame_ = {frame.minX(), frame.maxY() - barHeight, frame.width(), barHeight};
        LayoutCtx c = ctx;
        c.full = frame;
        c.safe = {ctx.safe.minX(), ctx.safe.minY(), ctx.safe.width(), std::max(0.0, barFrame_.minY() - ctx.safe.minY())};
        content().measure(c, Proposal::of(c.safe.size));
        const Size s = content().measure(c, Proposal::of(c.safe.size));
        const Point o = alignedOrigin(c.safe.size, s, Alignment::center);
        content().place(c, {{c.safe.minX() + o.x, c.safe.minY() + o.y}, s});
        if (c.layoutChanged) ctx.layoutChanged = true;
        LayoutCtx b = ctx;
        // Items occupy only the top 49 points of the bar; the rest is background over the bottom
        // inset.
        const Rect items{barFrame_.minX(), barFrame_.minY(), barFrame_.width(), kTabBarHeight};
        bar().measure(b, Proposal::of(items.size));
        bar().place(b, items);
    }
    // Paints content, then the material bar with a 0.5-point top separator, then the items.
    void paint(PaintCtx& ctx) const override {
        children[0]->paint(ctx);
        ctx.canvas->fill(ShapePath::rectangle(barFrame_), MaterialPaint{Material::thick, ctx.scheme});
        ctx.canvas->fill(ShapePath::rectangle({barFrame_.minX(), barFrame_.minY(), barFrame_.width(), 0.5}),
                         systemColorValue(SystemColor::separator, ctx.scheme));
        children[1]->paint(ctx);
    }
    // Points inside the bar go only to the bar, and all others go only to the content.
    void hitTest(Point p, HitChain& chain) override {
        if (!frame.contains(p)) return;
        chain.nodes.push_back(this);
        if (barFrame_.contains(p))
            bar().hitTest(p, chain);
        else
            content().hitTest(p, chain);
    }
    bool handleKey(Key key) override { return content().handleKey(key); }
    bool reveal(const Rect& target) override { return content().reveal(target); }

protected:
    Size sizeThatFits(LayoutCtx&, const Proposal& p) override {
        return {p.width && std::isfinite(*p.width) ? *p.width : 390, p.height && std::isfinite(*p.height) ? *p.height : 844};
    }

private:
    RNode& content() { return *children[0]; }
    RNode& bar() { return *children[1]; }
    Rect barFrame_;
};

class TabNode final : public Node {
public:
    TabNode(Binding<int> selection, std::vector<TabItem> tabs) : selection_(std::move(selection)), tabs_(std::move(tabs)) {}
    void resolve(Resolver& r, const Env& env, std::vector<RNodePtr>& out) const override {
        Resolver::PathScope scope(r, "tabs");
        auto node = std::make_unique<TabR>();
        // If several tabs share the selected tag the last one wins. With no match the first tab is
        // shown, and with no tabs an empty node is built under "t0".
        const int selected = selection_.get();
        const TabItem* shown = nullptr;
        for (const auto& t : tabs_)
            if (t.tag == selected) shown = &t;
        if (!shown && !tabs_.empty()) shown = &tabs_.front();
        // Hidden tabs are kept alive under "t<tag>", so switching back restores their state.
        for (const auto& t : tabs_)
            if (&t != shown) r.keepAlive(r.path + "/t" + std::to_string(t.tag));
        Env e = env;
        e.stackAxis.reset();
        {
            Resolver::PathScope tabScope(r, "t" + std::to_string(shown ? shown->tag : 0));
            node->children.push_back(shown ? resolveOne(r, shown->content, e) : makeEmptyRNode());
        }
        std::vector<View> items;
        for (const auto& t : tabs_) {
            const bool on = &t == shown;
            auto selection = selection_;
            const int tag = t.tag;
            // Each button writes its tag into the binding; the shown tab is tinted with the accent
            // colour and the rest gray.
            items.push_back(withRole(Button([selection, tag] { selection.set(tag); },
                                            VStack(HorizontalAlignment::center, 2,
                                                   {SystemImage(t.symbol).font(Font::system(22)),
                                                    Text(t.title).font(Font::system(10, FontWeight::medium)).lineLimit(1)})
                                                .foregroundStyle(on ? ShapeStyle(Color::accentColor()) : ShapeStyle(Color::gray()))
                                                .padding(Edge::top, 5)
                                                .frame(FrameBounds{.maxWidth = infinity, .maxHeight = infinity, .alignment = Alignment::top})),
                                     "tab", t.title, on));
        }
        Env be = env;
        be.stackAxis.reset();
        be.navigation = nullptr;
        be.screen = nullptr;
        Resolver::PathScope barScope(r, "tabbar");
        // Content is pushed first and the bar second, matching the child order TabR's accessors
        // read.
        node->children.push_back(makeRoleRNode("tabBar", "", false,
                                               resolveOne(r, HStack(VerticalAlignment::center, 0, std::move(items)), be)));
        out.push_back(std::move(node));
    }

private:
    Binding<int> selection_;
    std::vector<TabItem> tabs_;
};

// ===== pager ================================================================================

class PagerState final : public Record, public DragProvider, public Animator, public std::enable_shared_from_this<PagerState> {
public:
    // Fractional while dragging or animating; 1.25 means a quarter of the way from page 1 to page
    // 2.
    double position = 0;  // in pages
    // Page the pager last came to rest on, kept within 0…count−1.
    int settled = 0;
    int count = 0;
    double width = 1;
    bool initialised = false;
    std::optional<Binding<int>> selection;

    // Clamps the selection into range, so 7 with 5 pages becomes 4. The selection is adopted on
    // the first sync, and later only when idle and different from settled, so outside changes jump
    // without animation and are ignored mid-gesture.
    void sync(int selected, int pageCount) {
        count = pageCount;
        const int target = std::clamp(selected, 0, std::max(0, pageCount - 1));
        if (!initialised || (!dragging_ && !animating_ && target != settled)) {
            position = target;
            settled = target;
            initialised = true;
        }
        if (!dragging_ && !animating_) position = std::clamp(position, 0.0, std::max(0.0, count - 1.0));
    }
    // Tweens from the current position to the clamped page over 0.3 seconds; step finishes the
    // move.
    void go(int page, double time) {
        page = std::clamp(page, 0, std::max(0, count - 1));
        animating_ = true;
        tween_.begin(position, page, time, 0.3);
        schedule();
    }
    // Claims horizontal-dominant drags whenever there is at least one page.
    int accepts(Point, Point delta) override { return std::abs(delta.x) > std::abs(delta.y) && count > 0 ? 2 : 0; }
    // The first move records the start position and cancels any running animation, so a drag can
    // catch a moving pager.
    void moved(Point delta, double) override {
        if (!dragging_) {
            dragging_ = true;
            animating_ = false;
            start_ = position;
        }
        double p = start_ - delta.x / std::max(1.0, width);
        const double maxP = std::max(0.0, count - 1.0);
        // Overshoot past either end is compressed toward at most 0.3 page; a raw −0.5 becomes
        // −0.3·(1−1/2) = −0.15.
        if (p < 0) p = -0.3 * (1 - 1 / (1 + -p * 2));
        if (p > maxP) p = maxP + 0.3 * (1 - 1 / (1 + (p - maxP) * 2));
        position = p;
        frame();
    }
    // The target is the nearest page. A fling faster than 300 points per second instead moves one
    // page from the start in the fling direction. The result is kept within one page of where the
    // drag began. For example, start 2, position 2.4 and velocity −400 give page 3.
    void ended(Point velocity, double time) override {
        dragging_ = false;
        int target = static_cast<int>(std::lround(position));
        const double fling = -velocity.x / std::max(1.0, width);
        if (std::abs(velocity.x) > 300) target = fling > 0 ? static_cast<int>(std::floor(start_)) + 1 : static_cast<int>(std::ceil(start_)) - 1;
        target = std::clamp(target, static_cast<int>(std::floor(start_)) - 1, static_cast<int>(std::ceil(start_)) + 1);
        go(target, time);
    }
    // Follows the tween. When it ends, the position snaps to the nearest valid page, which becomes
    // settled, and the binding is written only if it differs.
    bool step(double now) override {
        position = tween_.value(now);
        if (!tween_.finished(now)) return true;
        animating_ = false;
        settled = std::clamp(static_cast<int>(std::lround(position)), 0, std::max(0, count - 1));
        position = settled;
        if (selection && selection->get() != settled) selection->set(settled);
        return false;
    }
    bool busy() const { return dragging_ || animating_; }

private:
    void frame() {
        if (link && link->core) link->core->requestFrame();
    }
    void schedule() {
        if (link && link->core) link->core->animate(shared_from_this());
    }
    bool dragging_ = false;
    bool animating_ = false;
    double start_ = 0;
    Tween tween_;
};

// Lays out the pages near the current position, building each one lazily the first time it is
// needed.
class PagerR final : public RNode {
public:
    PagerR(std::shared_ptr<PagerState> state, std::vector<View> pages, Env env, std::string path, bool dots)
        : state_(std::move(state)), pages_(std::move(pages)), env_(std::move(env)), base_(std::move(path)), dots_(dots) {}

    // Considers pages first−1 through first+2 and places each at minX + (i − position)·width. With
    // position 1.25 and width 400, page 1 sits at −100 and page 2 at +300.
    void place(LayoutCtx& ctx, const Rect& f) override {
        frame = f;
        state_->width = f.width();
        shown_.clear();
        const int first = static_cast<int>(std::floor(state_->position));
        for (int i = first - 1; i <= first + 2; ++i) {
            if (i < 0 || i >= static_cast<int>(pages_.size())) continue;
            const double x = f.minX() + (i - state_->position) * f.width();
            const Rect pageRect{x, f.minY(), f.width(), f.height()};
            const bool current = i == state_->settled && !state_->busy();
            // Pages off-screen or showing less than half a point are skipped, except the settled
            // page while idle.
            if (!pageRect.intersects(f) || (pageRect.intersection(f).width() < 0.5 && !current)) continue;
            RNode& page = pageAt(ctx, i);
            LayoutCtx c = ctx;
            c.visible = ctx.visible.intersection(pageRect).intersection(f);
            // Safe and full rects move with the page, so a page that extends into unsafe areas
            // slides along with it.
            c.safe = ctx.safe.offsetBy(x - f.minX(), 0);
            c.full = ctx.full.offsetBy(x - f.minX(), 0);
            const Size s = page.measure(c, Proposal::of(pageRect.size));
            const Point o = alignedOrigin(pageRect.size, s, Alignment::center);
            page.place(c, {{pageRect.minX() + o.x, pageRect.minY() + o.y}, s});
            if (c.layoutChanged) ctx.layoutChanged = true;
            shown_.push_back(&page);
        }
    }
    void paint(PaintCtx& ctx) const override {
        ctx.canvas->pushClip(ShapePath::rectangle(frame));
        for (RNode* n : shown_) n->paint(ctx);
        ctx.canvas->popClip();
        if (dots_ && pages_.size() > 1) paintDots(ctx);
    }
    void hitTest(Point p, HitChain& chain) override { hitWholeFrame(p, chain, shown_); }
    std::shared_ptr<DragProvider> dragProvider() const override { return state_; }
    // Shown pages see keys first. Left and right arrows then turn one page from settled; while
    // busy they are swallowed without moving.
    bool handleKey(Key key) override {
        for (RNode* n : shown_)
            if (n->handleKey(key)) return true;
        if (key != Key::left && key != Key::right) return false;
        if (state_->busy()) return true;
        const int step = key == Key::left ? -1 : 1;
        const double now = state_->link && state_->link->core ? state_->link->core->now() : 0;
        state_->go(state_->settled + step, now);
        return true;
    }
    bool reveal(const Rect& target) override {
        bool changed = false;
        // Every shown page is asked without short-circuiting, and the result reports whether any
        // changed.
        for (RNode* n : shown_) changed = n->reveal(target) || changed;
        return changed;
    }
    void accessibility(const AccessCtx& ctx, std::vector<AccessibilityNode>& out) const override {
        // Unless hidden content is requested, an off-clip pager is skipped and children are
        // clipped to its frame.
        if (!ctx.includeHidden && !frame.intersects(ctx.clip)) return;
        AccessibilityNode n;
        n.role = "pager";
        n.frame = ctx.includeHidden ? frame : frame.intersection(ctx.clip);
        AccessCtx inner = ctx;
        if (!ctx.includeHidden) inner.clip = ctx.clip.intersection(frame);
        for (RNode* page : shown_) page->accessibility(inner, n.children);
        if (dots_ && pages_.size() > 1) {
            AccessibilityNode dots;
            dots.role = "pageIndicator";
            // The label is 1-based, so settled page 0 of 5 reads "page 1 of 5".
            dots.label = "page " + std::to_string(state_->settled + 1) + " of " + std::to_string(pages_.size());
            dots.frame = dotsFrame();
            n.children.push_back(std::move(dots));
        }
        out.push_back(std::move(n));
    }

protected:
    Size sizeThatFits(LayoutCtx&, const Proposal& p) override {
        return {p.width && std::isfinite(*p.width) ? *p.width : 390, p.height && std::isfinite(*p.height) ? *p.height : 844};
    }

private:
    static constexpr int kMaxDots = 9;
    // Up to 9 dots, each 16 points wide, centered 30 points above the bottom edge.
    Rect dotsFrame() const {
        const int n = std::min<int>(kMaxDots, static_cast<int>(pages_.size()));
        const double w = n * 16.0;
        return {frame.midX() - w / 2, frame.maxY() - 30, w, 16};
    }
    void paintDots(PaintCtx& ctx) const {
        const int total = static_cast<int>(pages_.size());
        const int n = std::min(kMaxDots, total);
        const int current = std::clamp(static_cast<int>(std::lround(state_->position)), 0, total - 1);
        // Centers a window of n dots on the current page: 20 pages with current 15 gives first =
        // clamp(11, 0, 11) = 11.
        const int first = std::clamp(current - n / 2, 0, total - n);
        const Rect area = dotsFrame();
        ctx.canvas->fill(ShapePath::rounded(area.insetBy(-4, 0), 8), Rgba{0, 0, 0, 0.15});
        for (int k = 0; k < n; ++k) {
            const int page = first + k;
            // End dots shrink to 5 points when more pages lie beyond them in that direction.
            const bool edge = (k == 0 && first > 0) || (k == n - 1 && first + n < total);
            const double d = edge ? 5 : 7;
            const Rect dot{area.minX() + k * 16.0 + (16 - d) / 2, area.midY() - d / 2, d, d};
            ctx.canvas->fill(ShapePath::circle(dot), Rgba{1, 1, 1, page == current ? 1.0 : 0.35});
        }
    }
    // Returns the cached node for index i, or resolves the page under "p<i>" below the pager's
    // path and caches it.
    RNode& pageAt(LayoutCtx& ctx, int i) {
        auto it = built_.find(i);
        if (it != built_.end()) return *it->second;
        RNodePtr node = resolveDeferred(*ctx.resolver, base_, "p" + std::to_string(i), pages_[static_cast<std::size_t>(i)], env_);
        RNode& ref = *node;
        built_.emplace(i, std::move(node));
        return ref;
    }

    std::shared_ptr<PagerState> state_;
    std::vector<View> pages_;
    Env env_;
    std::string base_;
    bool dots_;
    // Every page built so far, keyed by page index.
    std::map<int, RNodePtr> built_;
    // Pointers into built_ for the pages placed in the last layout; paint, hit testing, keys and
    // reveal use only these.
    std::vector<RNode*> shown_;
};

class PagerNode final : public Node {
public:
    PagerNode(Binding<int> selection, std::vector<View> pages, bool dots)
        : selection_(std::move(selection)), pages_(std::move(pages)), dots_(dots) {}
    void resolve(Resolver& r, const Env& env, std::vector<RNodePtr>& out) const override {
        Resolver::PathScope scope(r, "pager");
        auto state = r.record<PagerState>(r.path + "|pager");
        // The binding is refreshed on every resolve so step writes to the current one.
        state->selection = selection_;
        state->sync(selection_.get(), static_cast<int>(pages_.size()));
        // Keeps the pager's path alive, since pages are resolved later during layout rather than
        // in this pass.
        r.keepAlive(r.path);
        Env e = env;
        e.stackAxis.reset();
        // Pages get no screen prefs sink, so they cannot change the bar settings.
        e.screen = nullptr;  // pages are built after the screen took its bar settings
        out.push_back(std::make_unique<PagerR>(state, pages_, e, r.path, dots_));
    }

private:
    Binding<int> selection_;
    std::vector<View> pages_;
    bool dots_;
};

}  // namespace
}  // namespace detail

using namespace detail;

View NavigationView(View root) { return View(std::make_shared<NavNode>(std::move(root))); }
View TabView(Binding<int> selection, std::vector<TabItem> tabs) {
    return View(std::make_shared<TabNode>(std::move(selection), std::move(tabs)));
}
View PageTabView(Binding<int> selection, std::vector<View> pages, bool showsIndicator) {
    return View(std::make_shared<PagerNode>(std::move(selection), std::move(pages), showsIndicator));
}

}  // namespace orvane::ui
