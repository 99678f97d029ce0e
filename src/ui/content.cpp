// Leaf views: text, images, symbols, shapes and fills, dividers and the spinner.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "ui/node.h"

namespace orvane::ui {
namespace detail {
namespace {

// With includeHidden every node counts as visible and keeps its full frame; otherwise only nodes
// meeting ctx.clip are reported, with the frame cut to the clip.
bool visibleIn(const AccessCtx& ctx, const Rect& frame) { return ctx.includeHidden || frame.intersects(ctx.clip); }
Rect shownFrame(const AccessCtx& ctx, const Rect& frame) {
    return ctx.includeHidden ? frame : frame.intersection(ctx.clip);
}

// Font, foreground style (primary when none is set), alignment and line limit are taken from the
// environment at construction, so environment changes need a new resolve.
class TextR final : public RNode {
public:
    TextR(std::string text, const Env& env)
        : text_(std::move(text)),
          font_(env.effectiveFont()),
          style_(env.foregroundOr(Color::primary())),
          alignment_(env.textAlignment),
          lineLimit_(env.lineLimit) {}

    void paint(PaintCtx& ctx) const override {
        if (text_.empty()) return;
        // lines_ comes from the last place call, so paint relies on place having run; empty text
        // draws nothing and is left out of accessibility.
        ctx.canvas->drawText({text_, font_, ctx.paint(style_, frame), frame, alignment_, lines_});
    }
    void hitTest(Point p, HitChain& chain) override {
        if (frame.contains(p)) chain.nodes.push_back(this);
    }
    void accessibility(const AccessCtx& ctx, std::vector<AccessibilityNode>& out) const override {
        if (!visibleIn(ctx, frame) || text_.empty()) return;
        AccessibilityNode n;
        n.role = "text";
        n.label = text_;
        n.frame = shownFrame(ctx, frame);
        out.push_back(std::move(n));
    }

    void place(LayoutCtx& ctx, const Rect& f) override {
        frame = f;
        // The placed height caps the lines drawn, e.g. height 41 with a line height of 20.4 gives
        // floor(41.01 / 20.4) = 2 lines.
        lines_ = limitFor(ctx, f.height());
    }

protected:
    double idealWidth(LayoutCtx& ctx) {
        // Measured once per layout epoch at unlimited width; idealEpoch_ starts at the largest
        // uint64 so the first call measures unless an epoch has that value.
        if (idealEpoch_ != ctx.epoch) {
            ideal_ = ctx.measurer->measure(text_, font_, infinity, lineLimit_).width;
            idealEpoch_ = ctx.epoch;
        }
        return ideal_;
    }
    // Returns the smaller of lineLimit_ and the whole lines that fit the height, never below 1
    // even when the height is under one line; the 0.01 keeps a height of exactly two lines from
    // flooring to 1, and an absent or infinite height keeps lineLimit_.
    std::optional<int> limitFor(LayoutCtx& ctx, std::optional<double> height) const {
        std::optional<int> limit = lineLimit_;
        if (height && std::isfinite(*height)) {
            const double lh = ctx.measurer->lineHeight(font_);
            const int fit = std::max(1, static_cast<int>(std::floor((*height + 0.01) / lh)));
            if (!limit || fit < *limit) limit = fit;
        }
        return limit;
    }
    Size sizeThatFits(LayoutCtx& ctx, const Proposal& p) override {
        double width = p.width ? *p.width : infinity;
        // Offered at least its one-line width (up to rounding): no wrapping.
        if (std::isfinite(width) && width >= idealWidth(ctx) - 0.01) width = infinity;
        Size s = ctx.measurer->measure(text_, font_, width, limitFor(ctx, p.height));
        // A measured width above a finite offer is cut down to the offer, and a negative offer
        // reports 0.
        if (p.width && std::isfinite(*p.width) && s.width > *p.width) s.width = std::max(0.0, *p.width);
        return s;
    }

private:
    std::string text_;
    Font font_;
    ShapeStyle style_;
    TextAlignment alignment_;
    std::optional<int> lineLimit_;
    std::optional<int> lines_;
    double ideal_ = 0;
    std::uint64_t idealEpoch_ = ~std::uint64_t{0};
};

class ImageR final : public RNode {
public:
    ImageR(std::string name, std::optional<Size> natural, bool resizable)
        : name_(std::move(name)), natural_(natural), resizable_(resizable) {}
    void paint(PaintCtx& ctx) const override {
        // Draws only when the catalogue reported a natural size and the frame has area, and always
        // in fill mode, so the frame is covered and cut; accessibility still reports the image.
        if (natural_ && !frame.isEmpty()) ctx.canvas->drawImage(name_, frame, ContentMode::fill);
    }
    void hitTest(Point p, HitChain& chain) override {
        if (frame.contains(p)) chain.nodes.push_back(this);
    }
    void accessibility(const AccessCtx& ctx, std::vector<AccessibilityNode>& out) const override {
        if (!visibleIn(ctx, frame)) return;
        AccessibilityNode n;
        n.role = "image";
        n.image = name_;
        n.frame = shownFrame(ctx, frame);
        out.push_back(std::move(n));
    }

protected:
    Size sizeThatFits(LayoutCtx&, const Proposal& p) override {
        // An unknown image sizes 0x0; a fixed image ignores the proposal, while a resizable one
        // takes each proposed axis and falls back per axis, e.g. a proposal of width 300 only on a
        // 100x50 image gives 300x50.
        const Size natural = natural_.value_or(Size{0, 0});
        if (!resizable_) return natural;
        return {p.width.value_or(natural.width), p.height.value_or(natural.height)};
    }

private:
    std::string name_;
    std::optional<Size> natural_;
    bool resizable_;
};

class SymbolR final : public RNode {
public:
    // The symbol's size comes from measureSymbol for the captured font and ignores the proposal;
    // the font size is passed to the canvas as the glyph point size.
    SymbolR(std::string name, const Env& env) : name_(std::move(name)), font_(env.effectiveFont()), style_(env.foregroundOr(Color::primary())) {}
    void paint(PaintCtx& ctx) const override {
        ctx.canvas->drawSymbol(name_, frame, font_.size(), ctx.paint(style_, frame));
    }
    void hitTest(Point p, HitChain& chain) override {
        if (frame.contains(p)) chain.nodes.push_back(this);
    }
    void accessibility(const AccessCtx& ctx, std::vector<AccessibilityNode>& out) const override {
        if (!visibleIn(ctx, frame)) return;
        AccessibilityNode n;
        n.role = "symbol";
        n.symbol = name_;
        n.frame = shownFrame(ctx, frame);
        out.push_back(std::move(n));
    }

protected:
    Size sizeThatFits(LayoutCtx& ctx, const Proposal&) override { return ctx.measurer->measureSymbol(name_, font_); }

private:
    std::string name_;
    Font font_;
    ShapeStyle style_;
};

class ShapeR final : public RNode {
public:
    ShapeR(Shape shape, ShapeStyle style, std::optional<double> strokeWidth)
        : shape_(shape), style_(std::move(style)), stroke_(strokeWidth) {}
    void paint(PaintCtx& ctx) const override {
        // An empty frame draws nothing; a stroke width selects stroke over fill, and a capsule is
        // a rounded rectangle with radius half the shorter side, e.g. 100x40 gives radius 20.
        if (frame.isEmpty()) return;
        ShapePath path;
        switch (shape_.kind()) {
            case Shape::Kind::rectangle: path = ShapePath::rectangle(frame); break;
            case Shape::Kind::roundedRectangle: path = ShapePath::rounded(frame, shape_.cornerRadius()); break;
            case Shape::Kind::circle: path = ShapePath::circle(frame); break;
            case Shape::Kind::capsule: path = ShapePath::rounded(frame, std::min(frame.width(), frame.height()) / 2); break;
        }
        if (stroke_)
            ctx.canvas->stroke(path, ctx.paint(style_, frame), *stroke_);
        else
            ctx.canvas->fill(path, ctx.paint(style_, frame));
    }
    void hitTest(Point p, HitChain& chain) override {
        if (frame.contains(p)) chain.nodes.push_back(this);
    }

protected:
    // Shapes take whatever is proposed, with 10 points on any axis left open.
    Size sizeThatFits(LayoutCtx&, const Proposal& p) override { return {p.width.value_or(10), p.height.value_or(10)}; }

private:
    Shape shape_;
    ShapeStyle style_;
    std::optional<double> stroke_;
};

class DividerR final : public RNode {
public:
    // The axis is the enclosing stack's; without one it behaves as in a vertical stack.
    explicit DividerR(std::optional<Axis> stackAxis) : axis_(stackAxis.value_or(Axis::vertical)) {}
    void paint(PaintCtx& ctx) const override {
        ctx.canvas->fill(ShapePath::rectangle(frame), ctx.color(Color::system(SystemColor::separator)));
    }

protected:
    Size sizeThatFits(LayoutCtx&, const Proposal& p) override {
        // In a vertical stack the divider takes the proposed width (10 if none) and is 0.5 tall;
        // in a horizontal stack it is 0.5 wide and takes the proposed height.
        constexpr double hairline = 0.5;
        if (axis_ == Axis::vertical) return {p.width.value_or(10), hairline};
        return {hairline, p.height.value_or(10)};
    }

private:
    Axis axis_;
};

class SpinnerR final : public RNode {
public:
    explicit SpinnerR(ShapeStyle style) : style_(std::move(style)) {}
    void paint(PaintCtx& ctx) const override {
        // Every paint of a spinner marks the pass as animating.
        ctx.animating = true;
        // Eight spokes; the brightest one turns once a second.
        const Point c = frame.center();
        const double r = std::min(frame.width(), frame.height()) / 2;
        // step = floor(now * 8) mod 8 and spoke i sits at i * 45 degrees clockwise from the top;
        // age counts steps behind the bright spoke and costs 0.1 alpha each, e.g. now = 1.3 gives
        // step 2, so the right-hand spoke is full and spoke 3 (age 7) keeps 0.3 of the alpha.
        const int step = static_cast<int>(std::floor(ctx.now * 8)) % 8;
        // Only a plain colour style tints the spokes; any other style falls back to gray.
        const Rgba base = ctx.color(std::get_if<Color>(&style_) ? std::get<Color>(style_) : Color::gray());
        for (int i = 0; i < 8; ++i) {
            const double angle = i * std::numbers::pi / 4 - std::numbers::pi / 2;
            const double len = r * 0.45, w = r * 0.2;
            const Point mid{c.x + std::cos(angle) * r * 0.72, c.y + std::sin(angle) * r * 0.72};
            const int age = (step - i + 8) % 8;
            Rgba color = base;
            color.a *= 1.0 - age * 0.1;
            // |sin| > 0.7 also holds for the diagonals (about 0.707), so top, bottom and diagonal
            // spokes are drawn tall; spokes are centred at 0.72 r, 0.45 r long, 0.2 r wide, with
            // fully rounded ends.
            const bool vertical = std::abs(std::sin(angle)) > 0.7;
            const Rect spoke = vertical ? Rect{mid.x - w / 2, mid.y - len / 2, w, len} : Rect{mid.x - len / 2, mid.y - w / 2, len, w};
            ctx.canvas->fill(ShapePath::rounded(spoke, w / 2), color);
        }
    }
    void accessibility(const AccessCtx& ctx, std::vector<AccessibilityNode>& out) const override {
        if (!visibleIn(ctx, frame)) return;
        AccessibilityNode n;
        n.role = "progress";
        n.frame = shownFrame(ctx, frame);
        out.push_back(std::move(n));
    }

protected:
    // Always 20x20, whatever is proposed.
    Size sizeThatFits(LayoutCtx&, const Proposal&) override { return {20, 20}; }

private:
    ShapeStyle style_;
};

class TextNode final : public Node {
public:
    explicit TextNode(std::string text) : text_(std::move(text)) {}
    void resolve(Resolver&, const Env& env, std::vector<RNodePtr>& out) const override {
        // Each resolve makes a fresh TextR, snapshotting the environment then in effect.
        out.push_back(std::make_unique<TextR>(text_, env));
    }

private:
    std::string text_;
};

}  // namespace

class ImageNode final : public Node {
public:
    ImageNode(std::string name, bool resizable) : name_(std::move(name)), resizable_(resizable) {}
    void resolve(Resolver& r, const Env&, std::vector<RNodePtr>& out) const override {
        // The natural size is asked of the resolver's image catalogue at resolve time; an absent
        // size yields an image that draws nothing and sizes 0x0 unless resizable.
        out.push_back(std::make_unique<ImageR>(name_, r.images().naturalSize(name_), resizable_));
    }
    const std::string& name() const { return name_; }

private:
    std::string name_;
    bool resizable_;
};

namespace {

class SymbolNode final : public Node {
public:
    explicit SymbolNode(std::string name) : name_(std::move(name)) {}
    void resolve(Resolver&, const Env& env, std::vector<RNodePtr>& out) const override {
        out.push_back(std::make_unique<SymbolR>(name_, env));
    }

private:
    std::string name_;
};

class ShapeNode final : public Node {
public:
    ShapeNode(Shape shape, std::optional<ShapeStyle> style, std::optional<double> stroke)
        : shape_(shape), style_(std::move(style)), stroke_(stroke) {}
    void resolve(Resolver&, const Env& env, std::vector<RNodePtr>& out) const override {
        // An explicit style wins; otherwise the environment's foreground, or primary when none is
        // set.
        out.push_back(std::make_unique<ShapeR>(shape_, style_ ? *style_ : env.foregroundOr(Color::primary()), stroke_));
    }

private:
    Shape shape_;
    std::optional<ShapeStyle> style_;
    std::optional<double> stroke_;
};

class DividerNode final : public Node {
public:
    void resolve(Resolver&, const Env& env, std::vector<RNodePtr>& out) const override {
        // A divider runs across its stack: in a VStack it is a horizontal line.
        out.push_back(std::make_unique<DividerR>(env.stackAxis == Axis::horizontal ? Axis::horizontal : Axis::vertical));
    }
};

class SpinnerNode final : public Node {
public:
    void resolve(Resolver&, const Env& env, std::vector<RNodePtr>& out) const override {
        out.push_back(std::make_unique<SpinnerR>(env.foregroundOr(Color::gray())));
    }
};

}  // namespace
}  // namespace detail

using namespace detail;

// Both wrap the string in the same TextNode; nothing here looks the key up.
View Text(std::string key) { return View(std::make_shared<TextNode>(std::move(key))); }
View TextVerbatim(std::string text) { return View(std::make_shared<TextNode>(std::move(text))); }
View Image(std::string name) { return View(std::make_shared<ImageNode>(std::move(name), false)); }
View SystemImage(std::string name) { return View(std::make_shared<SymbolNode>(std::move(name))); }
// A filled rectangle with an explicit style; LinearGradient is this fill with a gradient style.
View Fill(ShapeStyle style) { return View(std::make_shared<ShapeNode>(Shape::rectangle(), std::move(style), std::nullopt)); }
View LinearGradient(std::vector<Color> colors, UnitPoint start, UnitPoint end) {
    return Fill(LinearGradientStyle{std::move(colors), start, end});
}
View Rectangle() { return View(std::make_shared<ShapeNode>(Shape::rectangle(), std::nullopt, std::nullopt)); }
View RoundedRectangle(double r) { return View(std::make_shared<ShapeNode>(Shape::roundedRectangle(r), std::nullopt, std::nullopt)); }
View Circle() { return View(std::make_shared<ShapeNode>(Shape::circle(), std::nullopt, std::nullopt)); }
View Capsule() { return View(std::make_shared<ShapeNode>(Shape::capsule(), std::nullopt, std::nullopt)); }
View Divider() { return View(std::make_shared<DividerNode>()); }
View ProgressView() { return View(std::make_shared<SpinnerNode>()); }

View Shape::fill(ShapeStyle style) const { return View(std::make_shared<ShapeNode>(*this, std::move(style), std::nullopt)); }
// Same shape with an explicit style, stroked at lineWidth instead of filled.
View Shape::stroke(ShapeStyle style, double lineWidth) const {
    return View(std::make_shared<ShapeNode>(*this, std::move(style), lineWidth));
}

View View::resizable() const {
    // Only image views change, into a new resizable node; the original view is untouched and any
    // other view is returned as is.
    if (auto image = std::dynamic_pointer_cast<const ImageNode>(node())) return View(std::make_shared<ImageNode>(image->name(), true));
    return *this;
}

}  // namespace orvane::ui
