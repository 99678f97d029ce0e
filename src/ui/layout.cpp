// Core layout: stacks, frames, padding, backgrounds and overlays, and the transparent modifiers.
//
// The algorithm (measure, then place):
// 1. A parent proposes a size to a child. Per axis the proposal is unspecified ("your ideal
//    size"), a length, or infinity ("as much as you like"); see detail::Proposal.
// 2. The child answers the size it wants for that proposal (RNode::measure, cached per layout
//    epoch, so a parent may ask several times: stacks ask for the minimum (proposal 0) and the
//    maximum (proposal infinity) of each child before sharing their length).
// 3. The parent decides its own size from the answers and places each child at an absolute
//    frame of the size the child chose (RNode::place), aligned as the parent says.
// Stacks share their length with shareSpace (space_sharing.h): the least flexible children are
// served first, Spacers and `frame(maxWidth: infinity)` soak up what is left. Modifiers wrap:
// each changes the proposal on the way down and the size on the way up, nothing else.
//
// Where this departs from the phone framework: the default spacing is a flat 8 points between
// any two children (no per-pair spacing, text baselines are not aligned); a stack's children
// with no size (EmptyView) take no spacing; shapes answer 10×10 to an unspecified proposal;
// safe areas are rectangles handed down by the chrome (ignoresSafeArea extends a frame that
// touches the safe area's edge out to the edge of the enclosing screen).

#include <algorithm>
#include <cmath>
#include <string>

#include "ui/node.h"
#include "ui/space_sharing.h"

namespace orvane::ui {
namespace detail {
namespace {

// Spacing between stack children and the minimum length of a Spacer when none is given.
constexpr double kDefaultSpacing = 8;
// Used by padding() forms given no length.
constexpr double kDefaultPadding = 16;

// ----- structural nodes -----------------------------------------------------------------------

class EmptyR final : public RNode {
public:
    // Lets stacks skip this node in sizing and spacing.
    bool isEmpty() const override { return true; }

protected:
    // Zero for any proposal.
    Size sizeThatFits(LayoutCtx&, const Proposal&) override { return {0, 0}; }
};

class StackR final : public RNode {
public:
    StackR(Axis axis, HorizontalAlignment h, VerticalAlignment v, double spacing)
        : axis_(axis), h_(h), v_(v), spacing_(spacing) {}

    // Re-runs the sharing with the proposal placementProposal derives from the final size; measure
    // answers are cached per layout epoch, so repeated calls with the same proposal give the same
    // sizes.
    void place(LayoutCtx& ctx, const Rect& f) override {
        frame = f;
        const std::vector<Size> sizes = childSizes(ctx, placementProposal(ctx, f.size));
        double pos = 0;
        bool first = true;
        for (std::size_t i = 0; i < children.size(); ++i) {
            auto& c = *children[i];
            // Empty children still get a zero-sized frame at the stack's origin but take no
            // spacing.
            if (c.isEmpty()) {
                c.place(ctx, {f.origin, {0, 0}});
                continue;
            }
            // Spacing goes only between placed non-empty children; the first gets none.
            if (!first) pos += spacing_;
            first = false;
            const Size s = sizes[i];
            Point o;
            if (axis_ == Axis::vertical) {
                // Cross-axis alignment inside the stack's width: width 100 and child 40 give x =
                // 0, 30 or 60 for leading, center and trailing.
                const double x = h_ == HorizontalAlignment::leading ? 0
                                 : h_ == HorizontalAlignment::center ? (f.width() - s.width) / 2
                                                                     : f.width() - s.width;
                o = {f.minX() + x, f.minY() + pos};
            } else {
                const double y = v_ == VerticalAlignment::top ? 0
                                 : v_ == VerticalAlignment::center ? (f.height() - s.height) / 2
                                                                   : f.height() - s.height;
                o = {f.minX() + pos, f.minY() + y};
            }
            c.place(ctx, {o, s});
            // Advances by the child's length along the stack's axis.
            pos += along(s, axis_);
        }
    }

protected:
    // Sums lengths along the axis and takes the largest across it: non-empty heights 20, 30 and 10
    // with spacing 8 give 60 + 16 = 76.
    Size sizeThatFits(LayoutCtx& ctx, const Proposal& p) override {
        const std::vector<Size> sizes = childSizes(ctx, p);
        double main = 0, cross = 0;
        int count = 0;
        for (std::size_t i = 0; i < children.size(); ++i) {
            if (children[i]->isEmpty()) continue;
            main += along(sizes[i], axis_);
            cross = std::max(cross, across(sizes[i], axis_));
            ++count;
        }
        if (count > 1) main += spacing_ * (count - 1);
        return makeSize(axis_, main, cross);
    }

private:
    // Returns one size per child, index-aligned with `children`; empty children keep a zero size.
    std::vector<Size> childSizes(LayoutCtx& ctx, const Proposal& p) {
        std::vector<Size> out(children.size());
        std::vector<std::size_t> live;
        for (std::size_t i = 0; i < children.size(); ++i)
            if (!children[i]->isEmpty()) live.push_back(i);
        const std::optional<double> main = p.along(axis_);
        const std::optional<double> cross = p.across(axis_);
        // With an unspecified or infinite length along the axis there is nothing to share, so each
        // child is measured with the stack's proposal as is.
        if (!main || std::isinf(*main)) {
            for (std::size_t i : live) out[i] = children[i]->measure(ctx, Proposal::make(axis_, main, cross));
            return out;
        }
        std::vector<FlexItem> items;
        items.reserve(live.size());
        for (std::size_t i : live) {
            auto& c = *children[i];
            // Each child's minimum (proposal 0) and maximum (proposal infinity) along the axis;
            // the maximum is raised to the minimum so a range never inverts.
            const double lo = along(c.measure(ctx, Proposal::make(axis_, 0.0, cross)), axis_);
            const double hi = along(c.measure(ctx, Proposal::make(axis_, infinity, cross)), axis_);
            items.push_back({lo, std::max(lo, hi), c.layoutPriority()});
        }
        // Spacing comes off before sharing: three children, spacing 8 and a length of 100 leave 84
        // to share.
        const double spacing = live.size() > 1 ? spacing_ * static_cast<double>(live.size() - 1) : 0;
        // lengths[k] belongs to live[k].
        const std::vector<double> lengths = shareSpace(items, *main - spacing);
        for (std::size_t k = 0; k < live.size(); ++k)
            out[live[k]] = children[live[k]]->measure(ctx, Proposal::make(axis_, lengths[k], cross));
        return out;
    }

    Axis axis_;
    HorizontalAlignment h_;
    VerticalAlignment v_;
    double spacing_;
};

class ZStackR final : public RNode {
public:
    explicit ZStackR(Alignment a) : alignment_(a) {}
    void place(LayoutCtx& ctx, const Rect& f) override {
        frame = f;
        // Every layer is offered the stack's final size, so flexible layers (spacers, fills)
        // spread over the largest one.
        for (auto& c : children) {
            // Each layer is measured again with the final size and aligned within it.
            const Size s = c->measure(ctx, Proposal::of(f.size));
            const Point o = alignedOrigin(f.size, s, alignment_);
            c->place(ctx, {{f.minX() + o.x, f.minY() + o.y}, s});
        }
    }

protected:
    // Every layer gets the same proposal; the stack is as wide and as tall as its largest layer,
    // 0×0 with none.
    Size sizeThatFits(LayoutCtx& ctx, const Proposal& p) override {
        Size out;
        for (auto& c : children) {
            const Size s = c->measure(ctx, p);
            out.width = std::max(out.width, s.width);
            out.height = std::max(out.height, s.height);
        }
        return out;
    }

private:
    Alignment alignment_;
};

class SpacerR final : public RNode {
public:
    // A Spacer with no minimum gets the default spacing as its minimum.
    SpacerR(std::optional<double> minLength, std::optional<Axis> axis) : min_(minLength.value_or(kDefaultSpacing)), axis_(axis) {}
    bool isSpacer() const override { return true; }
    // Spacers take no taps.
    void hitTest(Point, HitChain&) override {}

protected:
    Size sizeThatFits(LayoutCtx&, const Proposal& p) override {
        // With no stack axis a spacer fills both proposed lengths; an unspecified or negative
        // proposal gives zero.
        if (!axis_) return {p.width ? std::max(*p.width, 0.0) : 0, p.height ? std::max(*p.height, 0.0) : 0};
        const std::optional<double> main = p.along(*axis_);
        // Along the stack's axis: the proposal but at least the minimum (proposal 0 gives 8 by
        // default, unspecified gives the minimum); zero across the axis.
        return makeSize(*axis_, main ? std::max(*main, min_) : min_, 0);
    }

private:
    double min_;
    std::optional<Axis> axis_;
};

// ----- single-child wrappers ------------------------------------------------------------------

// A wrapper whose child takes the same frame and size.
class PassR : public RNode {
protected:
    // Wrappers always hold exactly one child, since WrapNode pushes one per wrapper.
    RNode& child() const { return *children.front(); }
    Size sizeThatFits(LayoutCtx& ctx, const Proposal& p) override { return child().measure(ctx, p); }

public:
    // Forwarding these lets a wrapped Spacer or EmptyView still behave as one inside a stack.
    double layoutPriority() const override { return child().layoutPriority(); }
    bool isSpacer() const override { return child().isSpacer(); }
    bool isEmpty() const override { return child().isEmpty(); }
};

class FixedFrameR final : public RNode {
public:
    FixedFrameR(std::optional<double> w, std::optional<double> h, Alignment a) : w_(w), h_(h), a_(a) {}
    void place(LayoutCtx& ctx, const Rect& f) override {
        frame = f;
        auto& c = *children.front();
        // The child may answer larger than the frame; alignedOrigin then gives a negative offset
        // and it overhangs.
        const Size s = c.measure(ctx, childProposal(placementProposal(ctx, f.size)));
        const Point o = alignedOrigin(f.size, s, a_);
        c.place(ctx, {{f.minX() + o.x, f.minY() + o.y}, s});
    }

protected:
    // A fixed length replaces the proposal on its axis; the other axis passes through.
    Proposal childProposal(const Proposal& p) const { return {w_ ? w_ : p.width, h_ ? h_ : p.height}; }
    Size sizeThatFits(LayoutCtx& ctx, const Proposal& p) override {
        // With both lengths fixed the child's answer is ignored: frame(width: 50, height: 20)
        // answers 50×20 even if the child wants 200×10.
        if (w_ && h_) {
            children.front()->measure(ctx, childProposal(p));
            return {*w_, *h_};
        }
        const Size s = children.front()->measure(ctx, childProposal(p));
        // With one length fixed the other comes from the child: width 50 and a child answering
        // 50×18 give 50×18.
        return {w_ ? *w_ : s.width, h_ ? *h_ : s.height};
    }

private:
    std::optional<double> w_, h_;
    Alignment a_;
};

class FlexFrameR final : public RNode {
public:
    explicit FlexFrameR(const FrameBounds& b) : b_(b) {}
    void place(LayoutCtx& ctx, const Rect& f) override {
        frame = f;
        auto& c = *children.front();
        const Size s = c.measure(ctx, childProposal(placementProposal(ctx, f.size)));
        const Point o = alignedOrigin(f.size, s, b_.alignment);
        c.place(ctx, {{f.minX() + o.x, f.minY() + o.y}, s});
    }

protected:
    static std::optional<double> axisProposal(std::optional<double> p, std::optional<double> lo,
                                              std::optional<double> ideal, std::optional<double> hi) {
        // An unspecified proposal falls back to the ideal length; with neither the child is asked
        // for its own ideal on that axis.
        if (!p) p = ideal;
        if (!p) return std::nullopt;
        return clampTo(*p, lo, hi);
    }
    Proposal childProposal(const Proposal& p) const {
        return {axisProposal(p.width, b_.minWidth, b_.idealWidth, b_.maxWidth),
                axisProposal(p.height, b_.minHeight, b_.idealHeight, b_.maxHeight)};
    }
    // Without bounds the child's length stands. Otherwise: maxWidth infinity, proposed 300 and
    // child 120 give min(inf, max(120, 300)) = 300, so the frame takes the proposal; minHeight 44,
    // proposed 100 and child 20 give max(44, min(20, 100)) = 44.
    static double axisResult(double child, std::optional<double> proposed, std::optional<double> lo,
                             std::optional<double> hi) {
        if (!lo && !hi) return child;
        // With no proposal the child's length is limited by the bounds instead.
        if (!proposed) return clampTo(child, lo, hi);
        double r = child;
        if (lo) r = std::max(*lo, std::min(r, *proposed));
        if (hi) r = std::min(*hi, std::max(r, *proposed));
        return r;
    }
    Size sizeThatFits(LayoutCtx& ctx, const Proposal& p) override {
        // The result is computed against the adjusted proposal `cp`, not the parent's.
        const Proposal cp = childProposal(p);
        const Size s = children.front()->measure(ctx, cp);
        return {axisResult(s.width, cp.width, b_.minWidth, b_.maxWidth),
                axisResult(s.height, cp.height, b_.minHeight, b_.maxHeight)};
    }

private:
    FrameBounds b_;
};

class PaddingR final : public RNode {
public:
    explicit PaddingR(EdgeInsets e) : e_(e) {}
    void place(LayoutCtx& ctx, const Rect& f) override {
        frame = f;
        // The child's area is the frame less the insets, its size never below zero.
        const Rect inner{f.minX() + e_.leading, f.minY() + e_.top, std::max(0.0, f.width() - e_.horizontal()),
                         std::max(0.0, f.height() - e_.vertical())};
        const Proposal p = placementProposal(ctx, f.size);
        // The child is placed at the inner origin at the size it answers, which may be smaller
        // than the inner rectangle.
        const Size s = children.front()->measure(ctx, {shrink(p.width, e_.horizontal()), shrink(p.height, e_.vertical())});
        children.front()->place(ctx, {inner.origin, s});
    }

protected:
    // Unspecified stays unspecified and infinity stays infinite; 100 by 32 gives 68 and 20 by 32
    // gives 0.
    static std::optional<double> shrink(std::optional<double> v, double by) {
        if (!v) return v;
        return std::max(0.0, *v - by);
    }
    Size sizeThatFits(LayoutCtx& ctx, const Proposal& p) override {
        const Size s = children.front()->measure(ctx, {shrink(p.width, e_.horizontal()), shrink(p.height, e_.vertical())});
        // Insets are added back: a child of 68×20 with insets of 16 on every side gives 100×52.
        return {s.width + e_.horizontal(), s.height + e_.vertical()};
    }

private:
    EdgeInsets e_;
};

// children[0] is the main view; children[1] the background (drawn first) or overlay (drawn last).
class DecorationR final : public RNode {
public:
    DecorationR(bool behind, Alignment a) : behind_(behind), a_(a) {}
    void place(LayoutCtx& ctx, const Rect& f) override {
        frame = f;
        // The main view takes the full frame; the decoration is offered the frame's size and
        // aligned within it, so it never changes this node's size.
        children[0]->place(ctx, f);
        const Size s = children[1]->measure(ctx, Proposal::of(f.size));
        const Point o = alignedOrigin(f.size, s, a_);
        children[1]->place(ctx, {{f.minX() + o.x, f.minY() + o.y}, s});
    }
    void paint(PaintCtx& ctx) const override {
        if (behind_) {
            children[1]->paint(ctx);
            children[0]->paint(ctx);
        } else {
            children[0]->paint(ctx);
            children[1]->paint(ctx);
        }
    }
    // The overlay is tried first, then the main view, and the background only when neither took
    // the point; if anything did, this node is inserted ahead of the entries this call added.
    void hitTest(Point p, HitChain& chain) override {
        const std::size_t before = chain.nodes.size();
        if (!behind_) children[1]->hitTest(p, chain);
        if (chain.nodes.size() == before) children[0]->hitTest(p, chain);
        if (chain.nodes.size() == before && behind_) children[1]->hitTest(p, chain);
        if (chain.nodes.size() > before) chain.nodes.insert(chain.nodes.begin() + static_cast<std::ptrdiff_t>(before), this);
    }
    // Accessibility nodes come out in painting order.
    void accessibility(const AccessCtx& ctx, std::vector<AccessibilityNode>& out) const override {
        if (behind_) children[1]->accessibility(ctx, out);
        children[0]->accessibility(ctx, out);
        if (!behind_) children[1]->accessibility(ctx, out);
    }
    double layoutPriority() const override { return children[0]->layoutPriority(); }

protected:
    // Only the main view decides the size.
    Size sizeThatFits(LayoutCtx& ctx, const Proposal& p) override { return children[0]->measure(ctx, p); }

private:
    bool behind_;
    Alignment a_;
};

class IgnoresSafeAreaR final : public PassR {
public:
    explicit IgnoresSafeAreaR(Edge edges) : edges_(edges) {}
    void place(LayoutCtx& ctx, const Rect& f) override {
        // This node's own frame becomes the extended one, and the child is measured and placed in
        // it; IdentifierR reads a child's frame for this reason.
        frame = extendIntoUnsafe(ctx, f, edges_);
        child().measure(ctx, Proposal::of(frame.size));
        child().place(ctx, frame);
    }

private:
    Edge edges_;
};

class AspectRatioR final : public RNode {
public:
    AspectRatioR(std::optional<double> ratio, ContentMode mode) : ratio_(ratio), mode_(mode) {}
    void place(LayoutCtx& ctx, const Rect& f) override {
        frame = f;
        const Size s = sizeFor(ctx, placementProposal(ctx, f.size));
        const Point o = alignedOrigin(f.size, s, Alignment::center);
        children.front()->place(ctx, {{f.minX() + o.x, f.minY() + o.y}, s});
    }

protected:
    Size sizeThatFits(LayoutCtx& ctx, const Proposal& p) override { return sizeFor(ctx, p); }
    // The ratio is the given one or, without one, the child's ideal width over height; an ideal
    // with a zero side leaves it 0.
    Size sizeFor(LayoutCtx& ctx, const Proposal& p) {
        auto& c = *children.front();
        double ratio = ratio_.value_or(0);
        if (!ratio_) {
            const Size ideal = c.measure(ctx, Proposal::unspecified());
            if (ideal.width > 0 && ideal.height > 0) ratio = ideal.width / ideal.height;
        }
        // Without a positive ratio the proposal passes through unchanged.
        if (!(ratio > 0)) return c.measure(ctx, p);
        // Infinite lengths count as missing here.
        auto finite = [](std::optional<double> v) { return v && std::isfinite(*v) ? v : std::nullopt; };
        const std::optional<double> w = finite(p.width), h = finite(p.height);
        Size target;
        // With no finite length the child's ideal width sets the size: ideal 200×50 and ratio 2
        // give 200×100; with both axes infinite the target is infinite too.
        if (!w && !h) {
            const Size ideal = c.measure(ctx, Proposal::unspecified());
            target = {ideal.width, ideal.width / ratio};
            if (p.width && std::isinf(*p.width) && p.height && std::isinf(*p.height)) target = {infinity, infinity};
        } else if (w && !h) {
            // One finite length sets the other: width 300 and ratio 1.5 give 300×200.
            target = {*w, *w / ratio};
        } else if (!w && h) {
            target = {*h * ratio, *h};
        } else {
            // widthLimits means the width-derived height fits: for 300×100 and ratio 2, 150 ≤ 100
            // is false, so fit gives 200×100 and fill gives 300×150.
            const bool widthLimits = (*w / ratio <= *h);
            if (mode_ == ContentMode::fit)
                target = widthLimits ? Size{*w, *w / ratio} : Size{*h * ratio, *h};
            else
                target = widthLimits ? Size{*h * ratio, *h} : Size{*w, *w / ratio};
        }
        // The child measured at the target gives the answer.
        return c.measure(ctx, Proposal::of(target));
    }

private:
    std::optional<double> ratio_;
    ContentMode mode_;
};

class FixedSizeR final : public PassR {
public:
    FixedSizeR(bool h, bool v) : h_(h), v_(v) {}
    void place(LayoutCtx& ctx, const Rect& f) override {
        frame = f;
        // The child may answer larger than the frame; it is centred and overhangs.
        const Size s = child().measure(ctx, adjust(placementProposal(ctx, f.size)));
        const Point o = alignedOrigin(f.size, s, Alignment::center);
        child().place(ctx, {{f.minX() + o.x, f.minY() + o.y}, s});
    }

protected:
    // A reset axis becomes unspecified, so the child takes its ideal length there whatever the
    // parent offers.
    Proposal adjust(Proposal p) const {
        if (h_) p.width.reset();
        if (v_) p.height.reset();
        return p;
    }
    Size sizeThatFits(LayoutCtx& ctx, const Proposal& p) override { return child().measure(ctx, adjust(p)); }

private:
    bool h_, v_;
};

class PriorityR final : public PassR {
public:
    explicit PriorityR(double priority) : priority_(priority) {}
    // Only the priority changes; size and placement pass through.
    double layoutPriority() const override { return priority_; }

private:
    double priority_;
};

// ----- drawing effects ------------------------------------------------------------------------

class OpacityR final : public PassR {
public:
    // Out-of-range values are clamped into 0…1.
    explicit OpacityR(double a) : alpha_(std::clamp(a, 0.0, 1.0)) {}
    void paint(PaintCtx& ctx) const override {
        // At zero nothing is painted and hitTest below skips the subtree, so an invisible view
        // takes no taps; at one no layer is pushed.
        if (alpha_ <= 0) return;
        if (alpha_ >= 1) return paintChildren(ctx);
        ctx.canvas->pushOpacity(alpha_);
        paintChildren(ctx);
        ctx.canvas->popOpacity();
    }
    void hitTest(Point p, HitChain& chain) override {
        if (alpha_ > 0) PassR::hitTest(p, chain);
    }

private:
    double alpha_;
};

ShapePath shapePath(const Shape& s, const Rect& r) {
    switch (s.kind()) {
        case Shape::Kind::rectangle: return ShapePath::rectangle(r);
        case Shape::Kind::roundedRectangle: return ShapePath::rounded(r, s.cornerRadius());
        case Shape::Kind::circle: return ShapePath::circle(r);
        // A capsule's radius is half its shorter side: 100×40 gives 20.
        case Shape::Kind::capsule: return ShapePath::rounded(r, std::min(r.width(), r.height()) / 2);
    }
    // Reached only for a kind outside the listed enumerators.
    return ShapePath::rectangle(r);
}

class ClipR final : public PassR {
public:
    explicit ClipR(Shape shape) : shape_(shape) {}
    void paint(PaintCtx& ctx) const override {
        // The clip path is built from the frame at paint time.
        ctx.canvas->pushClip(shapePath(shape_, frame));
        paintChildren(ctx);
        ctx.canvas->popClip();
    }
    void hitTest(Point p, HitChain& chain) override {
        // Taps are limited to the frame rectangle, whatever the clip shape; points outside it
        // never reach the children.
        if (!frame.contains(p)) return;
        PassR::hitTest(p, chain);
    }
    void accessibility(const AccessCtx& ctx, std::vector<AccessibilityNode>& out) const override {
        AccessCtx inner = ctx;
        // Children outside the frame count as hidden unless hidden nodes are requested.
        if (!ctx.includeHidden) inner.clip = ctx.clip.intersection(frame);
        PassR::accessibility(inner, out);
    }

private:
    Shape shape_;
};

class ShadowR final : public PassR {
public:
    ShadowR(Color c, double radius, Point offset) : color_(c), radius_(radius), offset_(offset) {}
    void paint(PaintCtx& ctx) const override {
        // The colour is resolved through ctx.color before the shadow layer opens; every begin is
        // matched by the end below.
        ctx.canvas->beginShadowLayer(ctx.color(color_), radius_, offset_);
        paintChildren(ctx);
        ctx.canvas->endShadowLayer();
    }

private:
    Color color_;
    double radius_;
    Point offset_;
};

// Appear and disappear actions: the runtime diffs the set of these placed in each layout pass.
class AppearR final : public PassR {
public:
    // One of the two actions is null, depending on whether it came from onAppear or onDisappear.
    AppearR(Action onAppear, Action onDisappear) : appear_(std::move(onAppear)), disappear_(std::move(onDisappear)) {}
    void place(LayoutCtx& ctx, const Rect& f) override {
        PassR::place(ctx, f);
        // Registered after placing, and only when the pass collects placed nodes; that list is
        // what the runtime diffs.
        if (ctx.placed) ctx.placed->push_back(this);
    }
    Action appearAction() const override { return appear_; }
    Action disappearAction() const override { return disappear_; }

private:
    Action appear_, disappear_;
};

// Gives the query node(s) of its subtree an id.
class IdentifierR final : public PassR {
public:
    explicit IdentifierR(std::string id) : id_(std::move(id)) {}
    void accessibility(const AccessCtx& ctx, std::vector<AccessibilityNode>& out) const override {
        std::vector<AccessibilityNode> inner;
        PassR::accessibility(ctx, inner);
        // The child's frame: a wrapper below may extend it (ignoresSafeArea).
        const Rect own = child().frame;
        const Rect shown = ctx.includeHidden ? own : own.intersection(ctx.clip);
        // A single unnamed node with the same visible frame takes the id itself; anything else is
        // wrapped in a "group" node carrying the id.
        if (inner.size() == 1 && inner.front().id.empty() && inner.front().frame == shown) {
            inner.front().id = id_;
            out.push_back(std::move(inner.front()));
            return;
        }
        // Nothing is emitted when the subtree produced nothing and is outside the clip; an empty
        // but visible subtree still gets an empty group.
        if (inner.empty() && !ctx.includeHidden && !own.intersects(ctx.clip)) return;
        AccessibilityNode group;
        group.role = "group";
        group.id = id_;
        group.frame = shown;
        group.children = std::move(inner);
        out.push_back(std::move(group));
    }

private:
    std::string id_;
};

// ----- description nodes ----------------------------------------------------------------------

Env stackEnv(const Env& env, std::optional<Axis> axis) {
    // A copy with the stack axis set or cleared; spacers read it to decide which axis they stretch
    // along.
    Env e = env;
    e.stackAxis = axis;
    return e;
}

void resolveChildren(Resolver& r, const std::vector<View>& views, const Env& env, std::vector<RNodePtr>& out) {
    for (std::size_t i = 0; i < views.size(); ++i) {
        // Each child gets its index as a path segment, so its state follows its position.
        Resolver::PathScope scope(r, std::to_string(i));
        resolveInto(r, views[i], env, out);
    }
}

class StackNode final : public Node {
public:
    StackNode(Axis axis, HorizontalAlignment h, VerticalAlignment v, std::optional<double> spacing, std::vector<View> children)
        : axis_(axis), h_(h), v_(v), spacing_(spacing), children_(std::move(children)) {}
    void resolve(Resolver& r, const Env& env, std::vector<RNodePtr>& out) const override {
        // A stack with no spacing given uses the default spacing.
        auto node = std::make_unique<StackR>(axis_, h_, v_, spacing_.value_or(kDefaultSpacing));
        // Children see this stack's axis, so a Spacer directly inside stretches along it.
        resolveChildren(r, children_, stackEnv(env, axis_), node->children);
        out.push_back(std::move(node));
    }

private:
    Axis axis_;
    HorizontalAlignment h_;
    VerticalAlignment v_;
    std::optional<double> spacing_;
    std::vector<View> children_;
};

class ZStackNode final : public Node {
public:
    ZStackNode(Alignment a, std::vector<View> children) : a_(a), children_(std::move(children)) {}
    void resolve(Resolver& r, const Env& env, std::vector<RNodePtr>& out) const override {
        auto node = std::make_unique<ZStackR>(a_);
        // Clearing the axis makes Spacers in a ZStack fill both directions.
        resolveChildren(r, children_, stackEnv(env, std::nullopt), node->children);
        out.push_back(std::move(node));
    }

private:
    Alignment a_;
    std::vector<View> children_;
};

class GroupNode final : public Node {
public:
    explicit GroupNode(std::vector<View> children) : children_(std::move(children)) {}
    void resolve(Resolver& r, const Env& env, std::vector<RNodePtr>& out) const override {
        // Group adds no node: its children go straight into the parent's list with their own index
        // segments, so inside a stack they join its sharing.
        resolveChildren(r, children_, env, out);
    }

private:
    std::vector<View> children_;
};

class ForEachNode final : public Node {
public:
    explicit ForEachNode(ForEachContent c) : c_(std::move(c)) {}
    void resolve(Resolver& r, const Env& env, std::vector<RNodePtr>& out) const override {
        for (std::size_t i = 0; i < c_.count; ++i) {
            // Each item's segment is "#" plus its id, or plus its index without idOf; View::id
            // uses the same form.
            const std::string id = c_.idOf ? c_.idOf(i) : std::to_string(i);
            Resolver::PathScope scope(r, "#" + id);
            resolveInto(r, c_.build(i), env, out);
        }
    }

private:
    ForEachContent c_;
};

class EmptyNode final : public Node {
public:
    // Adds nothing; resolveOne then supplies an empty node.
    void resolve(Resolver&, const Env&, std::vector<RNodePtr>&) const override {}
};

class SpacerNode final : public Node {
public:
    explicit SpacerNode(std::optional<double> min) : min_(min) {}
    void resolve(Resolver&, const Env& env, std::vector<RNodePtr>& out) const override {
        // The axis is read at this point, so only a Spacer directly inside a stack (or a Group in
        // one) is axis-bound; modifiers clear it.
        out.push_back(std::make_unique<SpacerR>(min_, env.stackAxis));
    }

private:
    std::optional<double> min_;
};

// A modifier that wraps each resolved node of its child in a node made by `make`.
template <class Make>
class WrapNode final : public Node {
public:
    WrapNode(View child, Make make) : child_(std::move(child)), make_(std::move(make)) {}
    // Each node the child resolves to gets its own wrapper: padding on a Group of three views
    // makes three PaddingR nodes, and a child that resolves to nothing makes none.
    void resolve(Resolver& r, const Env& env, std::vector<RNodePtr>& out) const override {
        std::vector<RNodePtr> inner;
        Env e = env;
        e.stackAxis.reset();
        resolveInto(r, child_, e, inner);
        for (auto& n : inner) {
            // The factory gets the resolver so it can read the current path (onAppear does).
            RNodePtr w = make_(r);
            w->children.push_back(std::move(n));
            out.push_back(std::move(w));
        }
    }

private:
    View child_;
    Make make_;
};

template <class Make>
View wrap(const View& child, Make make) {
    return View(std::make_shared<WrapNode<Make>>(child, std::move(make)));
}

// Background / overlay: one decoration around each resolved node of the child.
class DecorationNode final : public Node {
public:
    DecorationNode(View main, View deco, bool behind, Alignment a)
        : main_(std::move(main)), deco_(std::move(deco)), behind_(behind), a_(a) {}
    void resolve(Resolver& r, const Env& env, std::vector<RNodePtr>& out) const override {
        std::vector<RNodePtr> inner;
        // The main view keeps the incoming stack axis; only the decoration is resolved without it.
        resolveInto(r, main_, env, inner);
        Env e = env;
        e.stackAxis.reset();
        for (std::size_t i = 0; i < inner.size(); ++i) {
            auto node = std::make_unique<DecorationR>(behind_, a_);
            node->children.push_back(std::move(inner[i]));
            // Each copy of the decoration is resolved under a "bg" or "ov" segment.
            Resolver::PathScope scope(r, behind_ ? "bg" : "ov");
            // A decoration of several views becomes a single vertical stack.
            node->children.push_back(resolveOne(r, deco_, e));
            out.push_back(std::move(node));
        }
    }

private:
    View main_, deco_;
    bool behind_;
    Alignment a_;
};

// Environment modifiers change the Env for the subtree and add no node.
class EnvNode final : public Node {
public:
    EnvNode(View child, std::function<void(Env&)> change) : child_(std::move(child)), change_(std::move(change)) {}
    void resolve(Resolver& r, const Env& env, std::vector<RNodePtr>& out) const override {
        Env e = env;
        // The inner modifier runs last, so in view.font(a).font(b) the text sees font a.
        change_(e);
        resolveInto(r, child_, e, out);
    }

private:
    View child_;
    std::function<void(Env&)> change_;
};

// Modifiers that report to the runtime during evaluation and add no node.
class EffectNode final : public Node {
public:
    EffectNode(View child, std::function<void(Resolver&, const Env&)> effect)
        : child_(std::move(child)), effect_(std::move(effect)) {}
    void resolve(Resolver& r, const Env& env, std::vector<RNodePtr>& out) const override {
        // The effect runs before the child resolves, so an outer modifier reports before the ones
        // inside it.
        effect_(r, env);
        resolveInto(r, child_, env, out);
    }

private:
    View child_;
    std::function<void(Resolver&, const Env&)> effect_;
};

class PathNode final : public Node {
public:
    PathNode(View child, std::string segment) : child_(std::move(child)), segment_(std::move(segment)) {}
    void resolve(Resolver& r, const Env& env, std::vector<RNodePtr>& out) const override {
        // The segment applies to the whole subtree.
        Resolver::PathScope scope(r, segment_);
        resolveInto(r, child_, env, out);
    }

private:
    View child_;
    std::string segment_;
};

class OnChangeNode final : public Node {
public:
    OnChangeNode(View child, std::type_index type, std::shared_ptr<const void> value, bool (*equal)(const void*, const void*),
                 std::function<void(const void*)> action)
        : child_(std::move(child)), type_(type), value_(std::move(value)), equal_(equal), action_(std::move(action)) {}
    void resolve(Resolver& r, const Env& env, std::vector<RNodePtr>& out) const override {
        {
            // The change check runs under a "~chg" segment that is closed before the child
            // resolves, so the child's path is unaffected.
            Resolver::PathScope scope(r, "~chg");
            r.checkChange(type_, value_, equal_, action_);
        }
        resolveInto(r, child_, env, out);
    }

private:
    View child_;
    std::type_index type_;
    std::shared_ptr<const void> value_;
    bool (*equal_)(const void*, const void*);
    std::function<void(const void*)> action_;
};

class ComponentNode final : public Node {
public:
    ComponentNode(std::type_index type, std::function<View(Context&)> body) : type_(type), body_(std::move(body)) {}
    void resolve(Resolver& r, const Env& env, std::vector<RNodePtr>& out) const override {
        // The segment from the component's type stays in scope while both the body is evaluated
        // and its result resolved, so state inside is keyed under this component.
        Resolver::PathScope scope(r, typeSegment(type_));
        const View body = r.evaluateComponent(type_, body_, env);
        resolveInto(r, body, env, out);
    }

private:
    std::type_index type_;
    std::function<View(Context&)> body_;
};

}  // namespace

RNodePtr makeEmptyRNode() { return std::make_unique<EmptyR>(); }

// The vertical alignment passed here plays no part in a vertical stack.
RNodePtr makeVStackRNode(std::vector<RNodePtr> children, HorizontalAlignment a, double spacing) {
    auto node = std::make_unique<StackR>(Axis::vertical, a, VerticalAlignment::center, spacing);
    node->children = std::move(children);
    return node;
}

void resolveInto(Resolver& r, const View& view, const Env& env, std::vector<RNodePtr>& out) {
    // A default-constructed View has no node and resolves to nothing.
    if (view.node()) view.node()->resolve(r, env, out);
}

RNodePtr resolveDeferred(Resolver& r, const std::string& base, const std::string& segment, const View& view, const Env& env) {
    // Resolves `view` under base plus `segment` whatever the current path is, then restores the
    // current path.
    const std::string saved = std::move(r.path);
    r.path = base;
    RNodePtr node;
    {
        Resolver::PathScope scope(r, segment);
        node = resolveOne(r, view, env);
    }
    r.path = saved;
    return node;
}

RNodePtr resolveOne(Resolver& r, const View& view, const Env& env) {
    std::vector<RNodePtr> nodes;
    resolveInto(r, view, env, nodes);
    // Nothing gives an empty node, one node is returned as is, several are stacked vertically,
    // centred, with the default spacing.
    if (nodes.empty()) return makeEmptyRNode();
    if (nodes.size() == 1) return std::move(nodes.front());
    return makeVStackRNode(std::move(nodes), HorizontalAlignment::center, kDefaultSpacing);
}

View makeComponent(std::type_index type, std::function<View(Context&)> body) {
    return View(std::make_shared<ComponentNode>(type, std::move(body)));
}

}  // namespace detail

using namespace detail;

// ----- View ------------------------------------------------------------------------------------

View::View() = default;
View::View(std::shared_ptr<const Node> node) : node_(std::move(node)) {}

View View::padding() const { return padding(Edge::all, kDefaultPadding); }
View View::padding(double all) const { return padding(Edge::all, all); }
View View::padding(Edge edges) const { return padding(edges, kDefaultPadding); }
// Only edges in the set get the length: padding(Edge::horizontal, 10) gives {0, 10, 0, 10}.
View View::padding(Edge edges, double length) const {
    EdgeInsets e;
    if (hasEdge(edges, Edge::top)) e.top = length;
    if (hasEdge(edges, Edge::leading)) e.leading = length;
    if (hasEdge(edges, Edge::bottom)) e.bottom = length;
    if (hasEdge(edges, Edge::trailing)) e.trailing = length;
    return padding(e);
}
View View::padding(EdgeInsets insets) const {
    return wrap(*this, [insets](Resolver&) { return std::make_unique<PaddingR>(insets); });
}

View View::frame(std::optional<double> width, std::optional<double> height, Alignment alignment) const {
    return wrap(*this, [=](Resolver&) { return std::make_unique<FixedFrameR>(width, height, alignment); });
}
View View::frame(const FrameBounds& bounds) const {
    return wrap(*this, [bounds](Resolver&) { return std::make_unique<FlexFrameR>(bounds); });
}

View View::background(View back, Alignment alignment) const {
    return View(std::make_shared<DecorationNode>(*this, std::move(back), true, alignment));
}
// A shape style becomes a Fill view behind the content.
View View::background(ShapeStyle style) const { return background(Fill(std::move(style))); }
View View::overlay(View front, Alignment alignment) const {
    return View(std::make_shared<DecorationNode>(*this, std::move(front), false, alignment));
}

View View::ignoresSafeArea(Edge edges) const {
    return wrap(*this, [edges](Resolver&) { return std::make_unique<IgnoresSafeAreaR>(edges); });
}
View View::aspectRatio(ContentMode mode) const {
    return wrap(*this, [mode](Resolver&) { return std::make_unique<AspectRatioR>(std::nullopt, mode); });
}
View View::aspectRatio(double ratio, ContentMode mode) const {
    return wrap(*this, [ratio, mode](Resolver&) { return std::make_unique<AspectRatioR>(ratio, mode); });
}
View View::fixedSize(bool horizontal, bool vertical) const {
    return wrap(*this, [=](Resolver&) { return std::make_unique<FixedSizeR>(horizontal, vertical); });
}
View View::layoutPriority(double priority) const {
    return wrap(*this, [priority](Resolver&) { return std::make_unique<PriorityR>(priority); });
}

View View::font(Font f) const {
    return View(std::make_shared<EnvNode>(*this, [f](Env& e) { e.font = f; }));
}
View View::fontWeight(FontWeight w) const {
    return View(std::make_shared<EnvNode>(*this, [w](Env& e) { e.weight = w; }));
}
View View::foregroundStyle(ShapeStyle style) const {
    return View(std::make_shared<EnvNode>(*this, [style](Env& e) { e.foreground = style; }));
}
View View::multilineTextAlignment(TextAlignment a) const {
    return View(std::make_shared<EnvNode>(*this, [a](Env& e) { e.textAlignment = a; }));
}
View View::lineLimit(std::optional<int> lines) const {
    return View(std::make_shared<EnvNode>(*this, [lines](Env& e) { e.lineLimit = lines; }));
}
View View::preferredColorScheme(std::optional<ColorScheme> scheme) const {
    // Reported to the runtime during resolution; no node is added.
    return View(std::make_shared<EffectNode>(*this, [scheme](Resolver& r, const Env&) { r.setPreferredColorScheme(scheme); }));
}
View View::accentColor(Color color) const {
    return View(std::make_shared<EffectNode>(*this, [color](Resolver& r, const Env&) { r.setAccentColor(color); }));
}
View View::environmentObjectErased(std::type_index type, std::shared_ptr<void> object,
                                   const platform::ObservableObject* observable) const {
    return View(std::make_shared<EnvNode>(*this, [type, object, observable](Env& e) {
        // Pushes a new entry in front of the objects already in the environment, keeping them as
        // its tail.
        e.objects = std::make_shared<const EnvObject>(EnvObject{type, object, observable, e.objects});
    }));
}

View View::clipped() const { return clipShape(Shape::rectangle()); }
View View::clipShape(const Shape& shape) const {
    return wrap(*this, [shape](Resolver&) { return std::make_unique<ClipR>(shape); });
}
// Clips to a rounded rectangle; nothing is added behind the content.
View View::cornerRadius(double radius) const { return clipShape(Shape::roundedRectangle(radius)); }
View View::shadow(Color color, double radius, double x, double y) const {
    return wrap(*this, [=](Resolver&) { return std::make_unique<ShadowR>(color, radius, Point{x, y}); });
}
View View::opacity(double alpha) const {
    return wrap(*this, [alpha](Resolver&) { return std::make_unique<OpacityR>(alpha); });
}

View View::onAppear(std::function<void()> action) const {
    auto a = std::make_shared<const std::function<void()>>(std::move(action));
    return wrap(*this, [a](Resolver& r) {
        auto n = std::make_unique<AppearR>(a, nullptr);
        // The node's path is the path at resolution plus "/~appear".
        n->path = r.path + "/~appear";
        return n;
    });
}
View View::onDisappear(std::function<void()> action) const {
    auto a = std::make_shared<const std::function<void()>>(std::move(action));
    return wrap(*this, [a](Resolver& r) {
        auto n = std::make_unique<AppearR>(nullptr, a);
        n->path = r.path + "/~disappear";
        return n;
    });
}
View View::onChangeErased(std::type_index type, std::shared_ptr<const void> value, bool (*equal)(const void*, const void*),
                          std::function<void(const void*)> action) const {
    return View(std::make_shared<OnChangeNode>(*this, type, std::move(value), equal, std::move(action)));
}

// The key is shown as given.
View View::navigationTitle(std::string key) const { return navigationTitleVerbatim(std::move(key)); }
View View::navigationTitleVerbatim(std::string title) const {
    return View(std::make_shared<EffectNode>(*this, [title](Resolver&, const Env& e) {
        // Set only when the screen has no title yet; since outer modifiers run first, the
        // outermost of nested titles wins.
        if (e.screen && !e.screen->title) e.screen->title = title;
    }));
}
View View::navigationBarTitleDisplayMode(TitleDisplayMode mode) const {
    return View(std::make_shared<EffectNode>(*this, [mode](Resolver&, const Env& e) {
        if (e.screen && !e.screen->displayMode) e.screen->displayMode = mode;
    }));
}
View View::navigationBarHidden(bool hidden) const {
    return View(std::make_shared<EffectNode>(*this, [hidden](Resolver&, const Env& e) {
        if (e.screen && !e.screen->barHidden) e.screen->barHidden = hidden;
    }));
}
View View::toolbar(std::vector<ToolbarItem> items) const {
    return View(std::make_shared<EffectNode>(*this, [items](Resolver&, const Env& e) {
        if (e.screen && !e.screen->toolbar) e.screen->toolbar = items;
    }));
}

// Returns the view unchanged; the value has no effect here.
View View::tag(int) const { return *this; }
View View::id(std::string id) const {
    View inner = wrap(*this, [id](Resolver&) { return std::make_unique<IdentifierR>(id); });
    // Besides naming the accessibility node, the "#" path segment keys the subtree's state by the
    // id.
    return View(std::make_shared<PathNode>(inner, "#" + id));
}
View View::accessibilityIdentifier(std::string id) const {
    // Unlike id, this adds no path segment, so the subtree's state keys stay as they are.
    return wrap(*this, [id](Resolver&) { return std::make_unique<IdentifierR>(id); });
}

// ----- builders --------------------------------------------------------------------------------

ForEachContent ForEach(std::size_t count, std::function<std::string(std::size_t)> idOf,
                       std::function<View(std::size_t)> build) {
    return {count, std::move(idOf), std::move(build)};
}

View Spacer(std::optional<double> minLength) { return View(std::make_shared<SpacerNode>(minLength)); }
View EmptyView() { return View(std::make_shared<EmptyNode>()); }
View VStack(HorizontalAlignment a, std::optional<double> spacing, std::vector<View> children) {
    return View(std::make_shared<StackNode>(Axis::vertical, a, VerticalAlignment::center, spacing, std::move(children)));
}
View VStack(std::vector<View> children) { return VStack(HorizontalAlignment::center, std::nullopt, std::move(children)); }
View HStack(VerticalAlignment a, std::optional<double> spacing, std::vector<View> children) {
    // The horizontal alignment passed here plays no part in a horizontal stack.
    return View(std::make_shared<StackNode>(Axis::horizontal, HorizontalAlignment::center, a, spacing, std::move(children)));
}
View HStack(std::vector<View> children) { return HStack(VerticalAlignment::center, std::nullopt, std::move(children)); }
View ZStack(Alignment a, std::vector<View> children) { return View(std::make_shared<ZStackNode>(a, std::move(children))); }
View ZStack(std::vector<View> children) { return ZStack(Alignment::center, std::move(children)); }
View Group(std::vector<View> children) { return View(std::make_shared<GroupNode>(std::move(children))); }
View ForEachView(ForEachContent content) { return View(std::make_shared<ForEachNode>(std::move(content))); }

}  // namespace orvane::ui
