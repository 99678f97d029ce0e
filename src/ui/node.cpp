/*
 * Implements the base behaviour of resolved nodes. A per-epoch measurement cache sits in front of
 * sizeThatFits. Placement, painting, accessibility, keys and reveal pass through to children by
 * default, and hit testing builds an outermost-first chain. Free helpers cover safe-area
 * extension, tweens, type identity segments, paint conversion and label collection. Role nodes
 * wrap exactly one child, add a named group to the accessibility tree and delegate all layout to
 * that child. placementProposal only finds a proposal if measure recorded it in the same epoch.
 */
#include "ui/node.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvane::ui::detail {

// The cache resets lazily whenever the context's epoch differs. The initial all-ones epoch makes
// the first call reset. Lookup is a linear scan of at most eight entries by exact proposal
// equality.
Size RNode::measure(LayoutCtx& ctx, const Proposal& p) {
    if (cacheEpoch_ != ctx.epoch) {
        cacheEpoch_ = ctx.epoch;
        cacheCount_ = 0;
        cacheNext_ = 0;
    }
    for (unsigned i = 0; i < cacheCount_; ++i)
        if (cache_[i].p == p) return cache_[i].s;
    // A miss computes the size and writes it into ring slot cacheNext_, overwriting the oldest
    // entry once all eight are used. After eight misses cacheNext_ wraps to 0 and cacheCount_
    // stays at 8.
    const Size s = sizeThatFits(ctx, p);
    cache_[cacheNext_] = {p, s};
    cacheNext_ = (cacheNext_ + 1) % cache_.size();
    cacheCount_ = std::min<unsigned>(cacheCount_ + 1, cache_.size());
    return s;
}

Proposal RNode::placementProposal(const LayoutCtx& ctx, Size size) const {
    if (cacheEpoch_ == ctx.epoch) {
        for (unsigned k = 0; k < cacheCount_; ++k) {
            // Walks from newest to oldest. k=0 reads slot cacheNext_-1 (wrapped), so with
            // cacheNext_ 0 it reads slot 7 first. The first entry whose size matches gives the
            // latest proposal for that size.
            const auto& e = cache_[(cacheNext_ + cache_.size() - 1 - k) % cache_.size()];
            if (e.s == size) return e.p;
        }
    }
    return Proposal::of(size);
}

// By default every child gets exactly this node's frame.
void RNode::place(LayoutCtx& ctx, const Rect& f) {
    frame = f;
    for (auto& c : children) c->place(ctx, f);
}

void RNode::paintChildren(PaintCtx& ctx) const {
    for (const auto& c : children) c->paint(ctx);
}

void RNode::paint(PaintCtx& ctx) const { paintChildren(ctx); }

// Containers are transparent: they are hit through a child, or in their whole frame when they
// take taps or drags themselves.
void RNode::hitTest(Point p, HitChain& chain) {
    // Children are tried frontmost first (reverse order). The first one that appends anything
    // wins, and this node is inserted at the chain's earlier end so the chain stays outermost
    // first.
    const std::size_t before = chain.nodes.size();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        (*it)->hitTest(p, chain);
        if (chain.nodes.size() > before) {
            chain.nodes.insert(chain.nodes.begin() + static_cast<std::ptrdiff_t>(before), this);
            return;
        }
    }
    // Reached only when no child was hit, and only nodes with a tap or drag count their own frame.
    if ((tapAction() || dragProvider()) && frame.contains(p)) chain.nodes.push_back(this);
}

namespace {

// `node` in its whole frame, then the first of [first, last) that takes the point.
template <class It>
void hitFrameThenFirst(RNode* node, It first, It last, Point p, HitChain& chain) {
    // Unlike RNode::hitTest, the node enters the chain before its children whenever the point is
    // inside its frame, even if no child takes it.
    if (!node->frame.contains(p)) return;
    chain.nodes.push_back(node);
    for (; first != last; ++first) {
        const std::size_t before = chain.nodes.size();
        (**first).hitTest(p, chain);
        // Stops at the first entry that appended nodes.
        if (chain.nodes.size() > before) return;
    }
}

}  // namespace

void RNode::hitWholeFrame(Point p, HitChain& chain) {
    hitFrameThenFirst(this, children.rbegin(), children.rend(), p, chain);
}

void RNode::hitWholeFrame(Point p, HitChain& chain, const std::vector<RNode*>& shown) {
    // The shown entries are tried in the order given, not reversed.
    hitFrameThenFirst(this, shown.begin(), shown.end(), p, chain);
}

void RNode::accessibility(const AccessCtx& ctx, std::vector<AccessibilityNode>& out) const {
    for (const auto& c : children) c->accessibility(ctx, out);
}

bool RNode::handleKey(Key key) {
    // The key goes to children frontmost first; the first that uses it ends the search.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if ((*it)->handleKey(key)) return true;
    return false;
}

bool RNode::reveal(const Rect& target) {
    bool changed = false;
    // Putting the call before `||` makes every child reveal even after one reported a change.
    for (auto& c : children) changed = c->reveal(target) || changed;
    return changed;
}

Rect extendIntoUnsafe(const LayoutCtx& ctx, const Rect& f, Edge edges) {
    // A half-point tolerance treats edges near the safe boundary as touching it. With safe.minY
    // 44, full.minY 0 and y0 44.3 on the top edge, 44.3 <= 44.5, so y0 becomes 0 and the height
    // grows by 44.3.
    constexpr double eps = 0.5;
    double x0 = f.minX(), y0 = f.minY(), x1 = f.maxX(), y1 = f.maxY();
    if (hasEdge(edges, Edge::top) && y0 <= ctx.safe.minY() + eps) y0 = std::min(y0, ctx.full.minY());
    if (hasEdge(edges, Edge::leading) && x0 <= ctx.safe.minX() + eps) x0 = std::min(x0, ctx.full.minX());
    if (hasEdge(edges, Edge::bottom) && y1 >= ctx.safe.maxY() - eps) y1 = std::max(y1, ctx.full.maxY());
    if (hasEdge(edges, Edge::trailing) && x1 >= ctx.safe.maxX() - eps) x1 = std::max(x1, ctx.full.maxX());
    return {x0, y0, x1 - x0, y1 - y0};
}

double Tween::value(double time) const {
    // An inactive, zero-length or finished tween yields its target directly.
    if (!active || duration <= 0 || time >= start + duration) return to;
    const double t = std::clamp((time - start) / duration, 0.0, 1.0);
    // Cubic ease-out: at t=0.5, e = 1 - 0.125 = 0.875, so the value is 87.5% of the way to `to`.
    const double e = 1 - std::pow(1 - t, 3);  // ease out
    return from + (to - from) * e;
}

std::string typeSegment(std::type_index type) {
    char buf[24];
    // The segment is 'C' plus the type's hash in hex; 24 bytes fit 'C', 16 hex digits of a 64-bit
    // hash and the terminator.
    std::snprintf(buf, sizeof buf, "C%zx", type.hash_code());
    return buf;
}

Paint toPaint(const ShapeStyle& style, const Rect& frame, ColorScheme scheme, const Rgba& accent) {
    if (auto c = std::get_if<Color>(&style)) return c->resolve(scheme, &accent);
    if (auto g = std::get_if<LinearGradientStyle>(&style)) {
        GradientPaint p;
        for (const auto& c : g->colors) p.colors.push_back(c.resolve(scheme, &accent));
        // Gradient points are unit coordinates mapped into the frame: startPoint (0.5, 0) in a
        // 100x40 frame at (10, 20) becomes (60, 20).
        p.start = {frame.minX() + g->startPoint.x * frame.width(), frame.minY() + g->startPoint.y * frame.height()};
        p.end = {frame.minX() + g->endPoint.x * frame.width(), frame.minY() + g->endPoint.y * frame.height()};
        return p;
    }
    // Any style that is neither a Color nor a gradient is read as a Material.
    return MaterialPaint{std::get<Material>(style), scheme};
}

Paint PaintCtx::paint(const ShapeStyle& style, const Rect& frame) const { return toPaint(style, frame, scheme, accent); }

std::string collectLabel(const std::vector<AccessibilityNode>& nodes) {
    std::string out;
    for (const auto& n : nodes) {
        // A labeled node contributes its own label and hides its children's. An unlabeled one
        // contributes its children's joined labels. Empty parts are skipped, so no doubled spaces
        // appear.
        std::string part = n.label.empty() ? collectLabel(n.children) : n.label;
        if (part.empty()) continue;
        if (!out.empty()) out += ' ';
        out += part;
    }
    return out;
}

namespace {

// Wraps exactly one child, which makeRoleRNode supplies. Measurement, priority and spacer status
// all come from children.front().
class RoleR final : public RNode {
public:
    RoleR(std::string role, std::string label, bool selected) : role_(std::move(role)), label_(std::move(label)), selected_(selected) {}
    void accessibility(const AccessCtx& ctx, std::vector<AccessibilityNode>& out) const override {
        // Outside the clip, the node and its whole subtree are left out unless hidden nodes are
        // requested. Otherwise the reported frame is cut to the clip.
        if (!ctx.includeHidden && !frame.intersects(ctx.clip)) return;
        AccessibilityNode n;
        n.role = role_;
        n.label = label_;
        n.selected = selected_;
        n.frame = ctx.includeHidden ? frame : frame.intersection(ctx.clip);
        // The child's accessibility nodes nest under this role node instead of going to `out`.
        for (const auto& c : children) c->accessibility(ctx, n.children);
        out.push_back(std::move(n));
    }
    void place(LayoutCtx& ctx, const Rect& f) override {
        frame = f;
        children.front()->place(ctx, f);
    }
    double layoutPriority() const override { return children.front()->layoutPriority(); }
    bool isSpacer() const override { return children.front()->isSpacer(); }

protected:
    Size sizeThatFits(LayoutCtx& ctx, const Proposal& p) override { return children.front()->measure(ctx, p); }

private:
    std::string role_, label_;
    bool selected_;
};

// The description side: resolves its child into one node and wraps that node in a RoleR with the
// stored role, label and selection.
class RoleNode final : public Node {
public:
    RoleNode(View child, std::string role, std::string label, bool selected)
        : child_(std::move(child)), role_(std::move(role)), label_(std::move(label)), selected_(selected) {}
    void resolve(Resolver& r, const Env& env, std::vector<RNodePtr>& out) const override {
        out.push_back(makeRoleRNode(role_, label_, selected_, resolveOne(r, child_, env)));
    }

private:
    View child_;
    std::string role_, label_;
    bool selected_;
};

}  // namespace

RNodePtr makeRoleRNode(std::string role, std::string label, bool selected, RNodePtr child) {
    auto n = std::make_unique<RoleR>(std::move(role), std::move(label), selected);
    n->children.push_back(std::move(child));
    return n;
}

View withRole(View view, std::string role, std::string label, bool selected) {
    return View(std::make_shared<RoleNode>(std::move(view), std::move(role), std::move(label), selected));
}

}  // namespace orvane::ui::detail
