// Scroll views (drag with rubber band and momentum, wheel) and the lazy containers that build
// their entries only when they come into view.

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "ui/node.h"
#include "ui/space_sharing.h"

namespace orvane::ui {
namespace detail {
namespace {

constexpr double kDecelerationPerMs = 0.998;  // velocity kept per millisecond of momentum
constexpr double kMinVelocity = 8;            // points per second below which momentum stops
// Length of the tween that carries an overshooting offset back to the nearest end; startBounce()
// starts it.
constexpr double kBounceSeconds = 0.35;

// How far content follows a drag beyond its end: less and less, never more than `dimension`.
double rubberBand(double overshoot, double dimension) {
    // A zero or negative dimension gives no overshoot at all. Otherwise the result approaches
    // `dimension` without reaching it: with dimension 600, an overshoot of 50 maps to about 26.3
    // and an overshoot of 600 to about 213.
    if (dimension <= 0) return 0;
    const double sign = overshoot < 0 ? -1 : 1;
    const double x = std::abs(overshoot);
    return sign * (1.0 - 1.0 / (x * 0.55 / dimension + 1.0)) * dimension;
}

// Scroll position along one axis, kept as a Record so it persists between resolves. Three inputs
// drive it: drags (moved/ended), the wheel, and per-frame step() calls during momentum and bounce.
// offset is measured from the content's start; its resting range is [0, maxOffset()], but it
// leaves that range while dragging or bouncing.
class ScrollState final : public Record, public DragProvider, public Animator, public std::enable_shared_from_this<ScrollState> {
public:
    Axis axis = Axis::vertical;
    double offset = 0;
    double content = 0;
    double viewport = 0;
    // paint shows the indicator for 0.8 s after this time. The initial -10 keeps the indicator
    // hidden until something moves.
    double lastMoveTime = -10;  // for the indicator

    // Zero when the content fits the viewport. That disables the wheel and makes accepts() return
    // 1.
    double maxOffset() const { return std::max(0.0, content - viewport); }

    // Returns 0 when the drag runs more across the axis than along it, 1 when this view cannot
    // move in the drag's direction, and 2 when it can scroll. Equal components count as along the
    // axis.
    int accepts(Point, Point delta) override {
        const double main = axis == Axis::vertical ? delta.y : delta.x;
        const double cross = axis == Axis::vertical ? delta.x : delta.y;
        if (std::abs(main) < std::abs(cross)) return 0;
        if (maxOffset() <= 0) return 1;
        // Pulling down at the top (or right at the start) lets an enclosing sheet or pager go first.
        if (main > 0 && offset <= 0) return 1;
        if (main < 0 && offset >= maxOffset()) return 1;
        return 2;
    }
    void moved(Point delta, double time) override {
        // The first move of a gesture records the starting offset and cancels any momentum or
        // bounce, so the finger takes over mid-animation.
        if (!dragging_) {
            dragging_ = true;
            dragStart_ = offset;
            phase_ = Phase::idle;
        }
        // delta is treated as the total translation since the drag began, because it is subtracted
        // from the fixed dragStart_. Example: start 100, delta.y 150 and viewport 600 give raw
        // -50, which rubberBand turns into an offset of about -26.3.
        const double raw = dragStart_ - (axis == Axis::vertical ? delta.y : delta.x);
        if (raw < 0)
            offset = rubberBand(raw, viewport);
        else if (raw > maxOffset())
            offset = maxOffset() + rubberBand(raw - maxOffset(), viewport);
        else
            offset = raw;
        lastMoveTime = time;
        poke();
    }
    void ended(Point velocity, double time) override {
        dragging_ = false;
        // Negated because moving the finger toward positive coordinates lowers the offset.
        velocity_ = -(axis == Axis::vertical ? velocity.y : velocity.x);
        // step() measures its first time slice from the release.
        lastTime_ = time;
        // Released past an end: spring back at any speed. Released inside the range slower than
        // kMinVelocity: stop without registering an animation.
        if (offset < 0 || offset > maxOffset()) {
            startBounce(time);
        } else if (std::abs(velocity_) > kMinVelocity) {
            phase_ = Phase::decelerating;
        } else {
            phase_ = Phase::idle;
            return;
        }
        schedule();
    }
    bool wheel(double dx, double dy) override {
        const double d = axis == Axis::vertical ? dy : dx;
        // Returns false when the axis component is zero, nothing can scroll, or the clamp leaves
        // the offset unchanged, as when wheeling down at the bottom. Unlike a drag, the wheel
        // never overshoots.
        if (d == 0 || maxOffset() <= 0) return false;
        const double before = offset;
        // A wheel tick stops any running momentum or bounce, so the next step() reports idle.
        phase_ = Phase::idle;
        offset = std::clamp(offset + d, 0.0, maxOffset());
        if (offset == before) return false;
        // Without a linked core, the indicator timestamp keeps its previous value.
        lastMoveTime = link && link->core ? link->core->now() : lastMoveTime;
        poke();
        return true;
    }
    // Advances momentum or bounce to `now` and returns true while there is more to animate.
    bool step(double now) override {
        // Clamped so an earlier timestamp cannot run the decay backwards.
        const double dt = std::max(0.0, now - lastTime_);
        lastTime_ = now;
        // Keeps the indicator visible for the whole animation.
        lastMoveTime = now;
        if (phase_ == Phase::decelerating) {
            const double decay = std::pow(kDecelerationPerMs, dt * 1000);
            // Integral of v·decay^t over the step.
            const double k = -std::log(kDecelerationPerMs) * 1000;
            // This is the exact distance for an exponentially decaying speed, so the result does
            // not depend on how the time is split into frames. k ≈ 2.002 per second, so a release
            // at 1000 pt/s travels at most about 500 pt in total.
            offset += velocity_ * (1 - decay) / k;
            velocity_ *= decay;
            if (offset < 0 || offset > maxOffset()) {
                // Past the end: a short overshoot proportional to the speed, then back.
                const double limit = offset < 0 ? 0 : maxOffset();
                // Example: 2000 pt/s in a 600 pt viewport gives 80, under the cap of 90. If the
                // step ended 5 pt past the limit, rubberBand(85, 600) ≈ 43.4 is halved to about
                // 21.7 pt of overshoot, and the bounce starts from there.
                const double over = std::clamp(velocity_ * 0.04, -viewport * 0.15, viewport * 0.15);
                offset = limit + rubberBand(offset - limit + over, viewport) * 0.5;
                startBounce(now);
            } else if (std::abs(velocity_) < kMinVelocity) {
                phase_ = Phase::idle;
            }
        } else if (phase_ == Phase::bouncing) {
            offset = bounce_.value(now);
            if (bounce_.finished(now)) {
                // Lands exactly on the target, whatever value the tween last produced.
                offset = bounce_.to;
                phase_ = Phase::idle;
            }
        }
        return phase_ != Phase::idle;
    }
    // True while a finger is down or an animation runs. settle() holds off clamping then, so
    // overshoot survives relayout.
    bool busy() const { return dragging_ || phase_ != Phase::idle; }
    // Keeps the offset inside the content when nothing moves it.
    void settle() {
        // place() calls this after updating the sizes. Example: with viewport 600, content
        // shrinking from 2000 to 800 clamps offset 1200 to 200.
        if (!busy()) offset = std::clamp(offset, 0.0, maxOffset());
    }
    // Jumps without animation and cancels momentum or bounce; dragging_ is left as it is. Values
    // outside the range are clamped, so -50 gives 0.
    void scrollTo(double value) {
        phase_ = Phase::idle;
        offset = std::clamp(value, 0.0, maxOffset());
    }

private:
    enum class Phase { idle, decelerating, bouncing };
    // Tweens from the current, possibly overshooting, offset to the nearest in-range one over
    // kBounceSeconds.
    void startBounce(double now) {
        phase_ = Phase::bouncing;
        bounce_.begin(offset, std::clamp(offset, 0.0, maxOffset()), now, kBounceSeconds);
    }
    // Registers this state for per-frame step() calls; without a linked core nothing animates.
    void schedule() {
        if (link && link->core) link->core->animate(shared_from_this());
    }
    void poke() {
        if (link && link->core) link->core->requestFrame();
    }

    bool dragging_ = false;
    double dragStart_ = 0;
    Phase phase_ = Phase::idle;
    double velocity_ = 0;
    double lastTime_ = 0;
    Tween bounce_;
};

// Render node of a scroll view. It expects its content as children.front(), shifts it by the
// shared ScrollState's offset and clips it to its own frame.
class ScrollR final : public RNode {
public:
    ScrollR(Axis axis, bool indicators, std::shared_ptr<ScrollState> state)
        : axis_(axis), indicators_(indicators), state_(std::move(state)) {
        // The shared record outlives the nodes, so it takes the axis of the latest node built for
        // it.
        state_->axis = axis;
    }

    void place(LayoutCtx& ctx, const Rect& f) override {
        frame = f;
        auto& content = *children.front();
        // The content is measured with the scroll axis unbounded, so it takes its full natural
        // length.
        const Size c = content.measure(ctx, contentProposal(placementProposal(ctx, f.size)));
        state_->viewport = along(f.size, axis_);
        state_->content = along(c, axis_);
        // Runs after the viewport and content updates so the clamp uses current sizes.
        state_->settle();
        Point origin = f.origin;
        if (axis_ == Axis::vertical) {
            origin.y -= state_->offset;
            // Across the axis, the content is centered in the frame; content wider than the frame
            // starts before the frame's edge.
            origin.x += (f.width() - c.width) / 2;
        } else {
            origin.x -= state_->offset;
            origin.y += (f.height() - c.height) / 2;
        }
        // Narrowing the visible rectangle to this frame while placing the content lets lazy
        // descendants build only entries inside the viewport. It is restored so later siblings see
        // the outer region.
        const Rect savedVisible = ctx.visible;
        ctx.visible = ctx.visible.intersection(f);
        content.place(ctx, {origin, c});
        ctx.visible = savedVisible;
    }
    void paint(PaintCtx& ctx) const override {
        ctx.canvas->pushClip(ShapePath::rectangle(frame));
        paintChildren(ctx);
        ctx.canvas->popClip();
        // The indicator is drawn after the clip is popped, only within 0.8 s of the last move, and
        // only when the content overflows.
        if (indicators_ && ctx.now - state_->lastMoveTime < 0.8 && state_->maxOffset() > 0) paintIndicator(ctx);
    }
    void hitTest(Point p, HitChain& chain) override { hitWholeFrame(p, chain); }
    void accessibility(const AccessCtx& ctx, std::vector<AccessibilityNode>& out) const override {
        // Scroll views outside the clip are left out unless hidden nodes are requested. Otherwise
        // the reported frame and the children's clip are cut to the visible part.
        if (!ctx.includeHidden && !frame.intersects(ctx.clip)) return;
        AccessibilityNode n;
        n.role = "scroll";
        n.frame = ctx.includeHidden ? frame : frame.intersection(ctx.clip);
        AccessCtx inner = ctx;
        if (!ctx.includeHidden) inner.clip = ctx.clip.intersection(frame);
        children.front()->accessibility(inner, n.children);
        out.push_back(std::move(n));
    }
    // Hands out the shared state, so gestures act on the same record across rebuilds.
    std::shared_ptr<DragProvider> dragProvider() const override { return state_; }
    bool reveal(const Rect& target) override {
        // The content gets the first chance, so an inner scroll view moves before this one.
        bool changed = children.front()->reveal(target);
        const double lo = axis_ == Axis::vertical ? target.minY() : target.minX();
        const double hi = axis_ == Axis::vertical ? target.maxY() : target.maxX();
        const double flo = axis_ == Axis::vertical ? frame.minY() : frame.minX();
        const double fhi = axis_ == Axis::vertical ? frame.maxY() : frame.maxX();
        const double content0 = flo - state_->offset;
        // A target outside this content's full extent, allowing 0.5 pt, does not move this view.
        if (lo < content0 - 0.5 || hi > content0 + state_->content + 0.5) return changed;  // not ours
        double delta = 0;
        // A target taller than the frame, or starting before it, is aligned to the frame's start;
        // one ending past the frame is aligned to its end. Example: frame 0–600 and target 700–760
        // give delta 160, which moves the target to 540–600.
        if (hi - lo > fhi - flo || lo < flo)
            delta = lo - flo;
        else if (hi > fhi)
            delta = hi - fhi;
        // Corrections under half a point are ignored.
        if (std::abs(delta) < 0.5) return changed;
        const double before = state_->offset;
        state_->scrollTo(state_->offset + delta);
        return changed || state_->offset != before;
    }

protected:
    // Frees the scroll axis and passes on only the cross length.
    Proposal contentProposal(const Proposal& p) const {
        return axis_ == Axis::vertical ? Proposal{p.width, std::nullopt} : Proposal{std::nullopt, p.height};
    }
    // A vertical scroll view takes whatever length is proposed and falls back to the content's
    // size only where nothing is proposed. A horizontal one takes the proposed width but always
    // hugs the content's height.
    Size sizeThatFits(LayoutCtx& ctx, const Proposal& p) override {
        const Size c = children.front()->measure(ctx, contentProposal(p));
        if (axis_ == Axis::vertical) return {p.width.value_or(c.width), p.height.value_or(c.height)};
        return {p.width.value_or(c.width), c.height};
    }

private:
    // The bar's length is the viewport's share of the content, at least 36: viewport 600 and
    // content 2400 give 150. It travels over viewport - len - 6, here 444, so offset 900 of a
    // maximum 1800 puts its start 3 + 222 pt from the frame's start. paint calls this only when
    // maxOffset() > 0, so the divisor is non-zero. Clamping t keeps the bar inside during
    // overshoot.
    void paintIndicator(PaintCtx& ctx) const {
        const double len = std::max(36.0, state_->viewport * state_->viewport / std::max(1.0, state_->content));
        const double travel = state_->viewport - len - 6;
        const double t = std::clamp(state_->offset / state_->maxOffset(), 0.0, 1.0);
        const Rgba color = ctx.scheme == ColorScheme::dark ? Rgba{1, 1, 1, 0.35} : Rgba{0, 0, 0, 0.35};
        // The bar is 3 pt thick and begins 5 pt before the right or bottom edge.
        Rect bar = axis_ == Axis::vertical ? Rect{frame.maxX() - 5, frame.minY() + 3 + t * travel, 3, len}
                                           : Rect{frame.minX() + 3 + t * travel, frame.maxY() - 5, len, 3};
        ctx.canvas->fill(ShapePath::rounded(bar, 1.5), color);
    }

    Axis axis_;
    bool indicators_;
    std::shared_ptr<ScrollState> state_;
};

// Description node. At resolve time it fetches or creates the ScrollState stored under the current
// path and builds a ScrollR whose single child is the resolved content.
class ScrollNode final : public Node {
public:
    ScrollNode(Axis axis, bool indicators, View content) : axis_(axis), indicators_(indicators), content_(std::move(content)) {}
    void resolve(Resolver& r, const Env& env, std::vector<RNodePtr>& out) const override {
        // Keyed by path, so the same scroll view keeps its offset from one resolve to the next.
        auto state = r.record<ScrollState>(r.path + "|scroll");
        auto node = std::make_unique<ScrollR>(axis_, indicators_, state);
        Env e = env;
        // The content does not inherit an enclosing stack's axis.
        e.stackAxis.reset();
        // The content resolves under its own nested path segment, apart from the state's key.
        Resolver::PathScope scope(r, "sv");
        node->children.push_back(resolveOne(r, content_, e));
        out.push_back(std::move(node));
    }

private:
    Axis axis_;
    bool indicators_;
    View content_;
};

// ----- lazy containers ------------------------------------------------------------------------

// Heights of entries seen so far, by entry id, for the width they were measured at.
struct LazyRecord final : Record {
    std::unordered_map<std::string, double> heights;
    std::unordered_set<std::string> empty;  // entries seen to show nothing (they take no spacing)
    // -1 until the first resetFor(); the stored heights are valid only for this width.
    double width = -1;
    // Ids from the previous resolve; lazyRecord() compares them to find removed entries.
    std::vector<std::string> ids;
};

// Builds entries of a ForEach on demand, outside evaluation, under the container's identity.
class LazyEntries {
public:
    LazyEntries(ForEachContent content, Env env, std::string path, std::shared_ptr<LazyRecord> record)
        : content_(std::move(content)), env_(std::move(env)), path_(std::move(path)), record_(std::move(record)) {
        ids_.reserve(content_.count);
        // Ids come from idOf when it is given, otherwise from the index as text. Without idOf, an
        // entry's stored height follows its position.
        for (std::size_t i = 0; i < content_.count; ++i) ids_.push_back(content_.idOf ? content_.idOf(i) : std::to_string(i));
    }
    std::size_t count() const { return ids_.size(); }
    const std::string& id(std::size_t i) const { return ids_[i]; }
    // Builds entry i at most once for the life of this object and caches it by index. The returned
    // reference stays valid because the map holds the node through an owning pointer. Each entry
    // resolves under the container's path, with "#" plus its id, and with the environment captured
    // at construction.
    RNode& entry(LayoutCtx& ctx, std::size_t i) {
        auto it = built_.find(i);
        if (it != built_.end()) return *it->second;
        RNodePtr node = resolveDeferred(*ctx.resolver, path_, "#" + ids_[i], content_.build(i), env_);
        RNode& ref = *node;
        built_.emplace(i, std::move(node));
        return ref;
    }
    std::size_t builtCount() const { return built_.size(); }
    LazyRecord& record() { return *record_; }
    bool knownEmpty(std::size_t i) const { return record_->empty.count(ids_[i]) != 0; }
    void noteEmpty(LayoutCtx& ctx, std::size_t i, bool isEmpty) {
        // Flags relayout only when membership changes: inserting an id already marked empty, or
        // erasing an absent one, does nothing.
        if (isEmpty ? record_->empty.insert(ids_[i]).second : record_->empty.erase(ids_[i]) > 0) ctx.layoutChanged = true;
    }
    double known(std::size_t i, double estimate) const {
        auto it = record_->heights.find(ids_[i]);
        return it == record_->heights.end() ? estimate : it->second;
    }
    // Average of all measured heights, or 100 before any is known: heights 40, 60 and 80 give 60.
    double estimate() const {
        if (record_->heights.empty()) return 100;
        double sum = 0;
        for (const auto& [id, h] : record_->heights) sum += h;
        return sum / static_cast<double>(record_->heights.size());
    }
    // Records a measured height; tells layout when it changed.
    void note(LayoutCtx& ctx, std::size_t i, double h) {
        // A first measurement always flags layout. Later ones flag it only when they differ by
        // more than 0.25 pt.
        auto [it, inserted] = record_->heights.try_emplace(ids_[i], h);
        if (!inserted && std::abs(it->second - h) <= 0.25) return;
        it->second = h;
        ctx.layoutChanged = true;
    }
    void resetFor(double width) {
        // Heights depend on the width, so a change beyond 0.25 pt discards them all; the empty
        // marks are kept.
        if (std::abs(record_->width - width) > 0.25) {
            record_->heights.clear();
            record_->width = width;
        }
    }

private:
    ForEachContent content_;
    Env env_;
    std::string path_;
    std::shared_ptr<LazyRecord> record_;
    std::vector<std::string> ids_;
    std::unordered_map<std::size_t, RNodePtr> built_;
};

// Shared part of the lazy containers: only the entries placed this pass are painted, hit and
// listed.
class LazyR : public RNode {
public:
    explicit LazyR(std::unique_ptr<LazyEntries> entries) : entries_(std::move(entries)) {}
    void paint(PaintCtx& ctx) const override {
        for (RNode* n : shown_) n->paint(ctx);
    }
    void hitTest(Point p, HitChain& chain) override { hitWholeFrame(p, chain, shown_); }
    void accessibility(const AccessCtx& ctx, std::vector<AccessibilityNode>& out) const override {
        for (RNode* n : shown_) n->accessibility(ctx, out);
    }
    bool handleKey(Key key) override {
        for (RNode* n : shown_)
            if (n->handleKey(key)) return true;
        return false;
    }
    bool reveal(const Rect& target) override {
        bool changed = false;
        // Every shown entry is asked, even after one reports a change, because reveal is evaluated
        // before the ||.
        for (RNode* n : shown_) changed = n->reveal(target) || changed;
        return changed;
    }
    std::size_t builtCount() const { return entries_->builtCount(); }

protected:
    std::unique_ptr<LazyEntries> entries_;
    // Refilled by each place() with the entries placed in that pass; entries_ owns the nodes
    // themselves.
    std::vector<RNode*> shown_;
};

class LazyVStackR final : public LazyR {
public:
    LazyVStackR(std::unique_ptr<LazyEntries> entries, HorizontalAlignment a, double spacing)
        : LazyR(std::move(entries)), alignment_(a), spacing_(spacing) {}

    // Walks every entry. Entries outside ctx.visible only advance y by their known or estimated
    // height and are not built. Entries in view are built, measured at the full width, recorded
    // and placed. An entry is off-screen when it ends above the visible region or starts below it,
    // and every entry is skipped when that region is empty.
    void place(LayoutCtx& ctx, const Rect& f) override {
        frame = f;
        shown_.clear();
        entries_->resetFor(f.width());
        const double estimate = entries_->estimate();
        // Entries that show nothing take no space and no spacing (as an EmptyView in a stack).
        double y = f.minY();
        // Turns true after the first entry that takes space, so that entry gets no leading
        // spacing.
        bool any = false;
        for (std::size_t i = 0; i < entries_->count(); ++i) {
            const double gap = any ? spacing_ : 0;
            const bool empty = entries_->knownEmpty(i);
            const double top = empty ? y : y + gap;
            const double guess = empty ? 0 : entries_->known(i, estimate);
            if (top + guess < ctx.visible.minY() || top > ctx.visible.maxY() || ctx.visible.isEmpty()) {
                if (!empty) {
                    y = top + guess;
                    any = true;
                }
                continue;
            }
            RNode& e = entries_->entry(ctx, i);
            // An entry found empty is remembered so later passes give it no spacing. It is placed
            // with zero size and y does not advance. Example with spacing 8: A of height 40 sits
            // at 0, an empty B sits at 40 with zero size, and C sits at 48.
            if (e.isEmpty()) {
                entries_->noteEmpty(ctx, i, true);
                e.place(ctx, {{f.minX(), y}, {0, 0}});
                continue;
            }
            entries_->noteEmpty(ctx, i, false);
            // Measured with an open height, so the entry takes its natural height at the full
            // width.
            const Size s = e.measure(ctx, {f.width(), std::nullopt});
            entries_->note(ctx, i, s.height);
            // Any alignment other than leading or center places the entry against the trailing
            // edge.
            const double x = alignment_ == HorizontalAlignment::leading ? 0
                             : alignment_ == HorizontalAlignment::center ? (f.width() - s.width) / 2
                                                                         : f.width() - s.width;
            e.place(ctx, {{f.minX() + x, y + gap}, s});
            shown_.push_back(&e);
            y += gap + s.height;
            any = true;
        }
    }

protected:
    Size sizeThatFits(LayoutCtx&, const Proposal& p) override {
        // Uses the proposal when it is finite, otherwise the last laid-out width, or 0 before any.
        const double width = p.width && std::isfinite(*p.width) ? *p.width : std::max(0.0, entries_->record().width);
        const double estimate = entries_->estimate();
        double h = 0;
        std::size_t shown = 0;
        // Sums known or estimated heights of entries not marked empty, plus spacing between them:
        // three unmeasured entries with spacing 8 give 3 × 100 + 2 × 8 = 316. note() raises
        // ctx.layoutChanged when heights appear or change, so this total can differ on the next
        // pass.
        for (std::size_t i = 0; i < entries_->count(); ++i) {
            if (entries_->knownEmpty(i)) continue;
            h += entries_->known(i, estimate);
            ++shown;
        }
        if (shown > 1) h += spacing_ * static_cast<double>(shown - 1);
        return {width, h};
    }

private:
    HorizontalAlignment alignment_;
    double spacing_;
};

class LazyVGridR final : public LazyR {
public:
    LazyVGridR(std::unique_ptr<LazyEntries> entries, std::vector<GridItem> columns, HorizontalAlignment a, double spacing)
        : LazyR(std::move(entries)), columns_(std::move(columns)), alignment_(a), spacing_(spacing) {
        // Ensures at least one column, so the row count never divides by zero.
        if (columns_.empty()) columns_.push_back(GridItem{});
    }

    // Works row by row. A row's guess is the tallest known or estimated height among its entries,
    // and rows out of view only advance y by it. Rows in view build and measure every cell, take
    // the tallest as the row height, and center each cell within its column and row. Grid cells
    // are never marked empty.
    void place(LayoutCtx& ctx, const Rect& f) override {
        frame = f;
        shown_.clear();
        entries_->resetFor(f.width());
        const auto [xs, widths] = columnLayout(f.width());
        const std::size_t n = columns_.size();
        const double estimate = entries_->estimate();
        // Ceiling division: 10 entries in 3 columns give 4 rows, the last holding one entry.
        const std::size_t rows = (entries_->count() + n - 1) / n;
        double y = f.minY();
        for (std::size_t row = 0; row < rows; ++row) {
            // Spacing between rows; between columns, each GridItem's own spacing applies.
            if (row > 0) y += spacing_;
            const std::size_t first = row * n, last = std::min(entries_->count(), first + n);
            double guess = 0;
            for (std::size_t i = first; i < last; ++i) guess = std::max(guess, entries_->known(i, estimate));
            if (y + guess < ctx.visible.minY() || y > ctx.visible.maxY() || ctx.visible.isEmpty()) {
                y += guess;
                continue;
            }
            std::vector<std::pair<RNode*, Size>> cells;
            double rowHeight = 0;
            for (std::size_t i = first; i < last; ++i) {
                RNode& e = entries_->entry(ctx, i);
                const Size s = e.measure(ctx, {widths[i - first], std::nullopt});
                cells.emplace_back(&e, s);
                rowHeight = std::max(rowHeight, s.height);
            }
            for (std::size_t i = first; i < last; ++i) {
                // Each cell records the row height rather than its own, so later guesses for this
                // row equal its measured height.
                entries_->note(ctx, i, rowHeight);
                auto [node, s] = cells[i - first];
                const double cx = f.minX() + xs[i - first] + (widths[i - first] - s.width) / 2;
                const double cy = y + (rowHeight - s.height) / 2;
                node->place(ctx, {{cx, cy}, s});
                shown_.push_back(node);
            }
            y += rowHeight;
        }
    }

protected:
    // Column widths come from shareSpace over the width minus the spacing after every column but
    // the last, all at priority 0; the alignment then positions the group. Example: width 320 with
    // columns {min 50, max 100, spacing 10} and {min 50, max 1000} leaves 310. The narrower range
    // goes first and gets min(155, 260) clamped to 100; the other gets 210. xs are 0 and 110.
    std::pair<std::vector<double>, std::vector<double>> columnLayout(double width) const {
        std::vector<FlexItem> items;
        double gaps = 0;
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            items.push_back({columns_[i].minimum, columns_[i].maximum, 0});
            if (i + 1 < columns_.size()) gaps += columns_[i].spacing;
        }
        const std::vector<double> widths = shareSpace(items, std::max(0.0, width - gaps));
        double total = gaps;
        for (double w : widths) total += w;
        // When the minimums exceed the width, total exceeds it too, and center or trailing
        // alignment gives a negative start.
        double x = alignment_ == HorizontalAlignment::leading ? 0
                   : alignment_ == HorizontalAlignment::center ? (width - total) / 2
                                                               : width - total;
        std::vector<double> xs;
        for (std::size_t i = 0; i < widths.size(); ++i) {
            xs.push_back(x);
            x += widths[i] + columns_[i].spacing;
        }
        return {xs, widths};
    }
    // Groups rows as place() does: the sum of each row's tallest known or estimated height plus
    // row spacing. For example, 4 unmeasured rows with spacing 8 give 400 + 24 = 424.
    Size sizeThatFits(LayoutCtx&, const Proposal& p) override {
        const double width = p.width && std::isfinite(*p.width) ? *p.width : std::max(0.0, entries_->record().width);
        const std::size_t n = columns_.size();
        const double estimate = entries_->estimate();
        const std::size_t rows = (entries_->count() + n - 1) / n;
        double h = 0;
        for (std::size_t row = 0; row < rows; ++row) {
            double rowH = 0;
            for (std::size_t i = row * n; i < std::min(entries_->count(), row * n + n); ++i)
                rowH = std::max(rowH, entries_->known(i, estimate));
            h += rowH;
        }
        if (rows > 1) h += spacing_ * static_cast<double>(rows - 1);
        return {width, h};
    }

private:
    std::vector<GridItem> columns_;
    HorizontalAlignment alignment_;
    double spacing_;
};

// Keeps the state of entries that exist but are not built, and drops that of removed entries.
std::shared_ptr<LazyRecord> lazyRecord(Resolver& r, const ForEachContent& content) {
    // Stored under the enclosing path plus "|lazy", so it survives rebuilds of the container.
    auto record = r.record<LazyRecord>(r.path + "|lazy");
    std::vector<std::string> ids;
    ids.reserve(content.count);
    for (std::size_t i = 0; i < content.count; ++i) ids.push_back(content.idOf ? content.idOf(i) : std::to_string(i));
    // Runs only when the id list differs. Each id no longer present has everything under its path
    // prefix dropped from the resolver, and its height and empty mark erased. Example: old a, b, c
    // and new a, c, d drop only b; d starts unmeasured.
    if (record->ids != ids) {
        const std::unordered_set<std::string> now(ids.begin(), ids.end());
        for (const auto& old : record->ids)
            if (!now.count(old)) {
                r.dropPrefix(r.path + "/#" + old);
                record->heights.erase(old);
                record->empty.erase(old);
            }
        record->ids = std::move(ids);
    }
    r.keepAlive(r.path);
    return record;
}

class LazyVStackNode final : public Node {
public:
    LazyVStackNode(HorizontalAlignment a, double spacing, ForEachContent content)
        : a_(a), spacing_(spacing), content_(std::move(content)) {}
    void resolve(Resolver& r, const Env& env, std::vector<RNodePtr>& out) const override {
        // The record's key and the entries' base path both include this "lazy" segment.
        Resolver::PathScope scope(r, "lazy");
        auto record = lazyRecord(r, content_);
        Env e = env;
        e.screen = nullptr;  // entries are built after the screen took its bar settings
        // Entries do not inherit an enclosing stack's axis.
        e.stackAxis.reset();
        // LazyEntries carries this environment copy because entries are resolved later, during
        // layout.
        out.push_back(std::make_unique<LazyVStackR>(std::make_unique<LazyEntries>(content_, e, r.path, record), a_, spacing_));
    }

private:
    HorizontalAlignment a_;
    double spacing_;
    ForEachContent content_;
};

class LazyVGridNode final : public Node {
public:
    LazyVGridNode(std::vector<GridItem> columns, HorizontalAlignment a, double spacing, ForEachContent content)
        : columns_(std::move(columns)), a_(a), spacing_(spacing), content_(std::move(content)) {}
    void resolve(Resolver& r, const Env& env, std::vector<RNodePtr>& out) const override {
        // Same as LazyVStackNode, but under the "grid" segment.
        Resolver::PathScope scope(r, "grid");
        auto record = lazyRecord(r, content_);
        Env e = env;
        e.screen = nullptr;  // entries are built after the screen took its bar settings
        e.stackAxis.reset();
        out.push_back(
            std::make_unique<LazyVGridR>(std::make_unique<LazyEntries>(content_, e, r.path, record), columns_, a_, spacing_));
    }

private:
    std::vector<GridItem> columns_;
    HorizontalAlignment a_;
    double spacing_;
    ForEachContent content_;
};

}  // namespace
}  // namespace detail

using namespace detail;

// Wraps the description node in a View; the state and render nodes are created only when it is
// resolved.
View ScrollView(Axis axis, bool showsIndicators, View content) {
    return View(std::make_shared<ScrollNode>(axis, showsIndicators, std::move(content)));
}
View LazyVStack(HorizontalAlignment a, double spacing, ForEachContent content) {
    return View(std::make_shared<LazyVStackNode>(a, spacing, std::move(content)));
}
View LazyVGrid(std::vector<GridItem> columns, HorizontalAlignment a, double spacing, ForEachContent content) {
    return View(std::make_shared<LazyVGridNode>(std::move(columns), a, spacing, std::move(content)));
}

}  // namespace orvane::ui
