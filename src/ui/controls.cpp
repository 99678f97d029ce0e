// Controls: buttons, navigation links, tap actions, the menu picker, the inset grouped list and
// the sheet and alert modifiers.

#include <algorithm>
#include <cctype>

#include "ui/node.h"

namespace orvane::ui {
namespace detail {
namespace {

// A tappable wrapper around its label. Dims while held (rows of a list highlight instead).
// `frameBox`, when given, receives the placed frame (a picker opens its menu there).
class ButtonR final : public RNode {
public:
    // `frameBox` is shared with the action that opens a picker's menu, so that action can read the
    // frame this button was last placed at.
    ButtonR(Action action, std::string role, bool dims, std::shared_ptr<Rect> frameBox = nullptr)
        : action_(std::move(action)), role_(std::move(role)), dims_(dims), frameBox_(std::move(frameBox)) {}
    // Returns the action it was given; it is null for a navigation link resolved with no
    // navigation in the environment, and then the button takes no tap.
    Action tapAction() const override { return action_; }
    void place(LayoutCtx& ctx, const Rect& f) override {
        frame = f;
        // Rewritten on every placement so that the menu opens at the button's most recent frame.
        if (frameBox_) *frameBox_ = f;
        // The label takes the button's exact frame; resolve always pushes one child, since
        // resolveOne returns an empty node when the label resolves to nothing.
        children.front()->place(ctx, f);
    }
    // The whole frame takes the tap (also where the label is transparent).
    void hitTest(Point p, HitChain& chain) override { hitWholeFrame(p, chain); }
    void paint(PaintCtx& ctx) const override {
        // Dims only when the pressed path equals this button's path exactly, so a press on a
        // control nested inside the label does not dim the outer button, and a button with an
        // empty path never dims.
        const bool held = dims_ && !path.empty() && ctx.pressedPath == path;
        // Every pushOpacity is matched by the popOpacity below, under the same condition.
        if (held) ctx.canvas->pushOpacity(0.3);
        paintChildren(ctx);
        if (held) ctx.canvas->popOpacity();
    }
    void accessibility(const AccessCtx& ctx, std::vector<AccessibilityNode>& out) const override {
        // Clipped-out buttons contribute nothing unless hidden nodes are requested.
        if (!ctx.includeHidden && !frame.intersects(ctx.clip)) return;
        AccessibilityNode n;
        n.role = role_;
        // The reported frame is only the visible part unless hidden nodes are requested.
        n.frame = ctx.includeHidden ? frame : frame.intersection(ctx.clip);
        children.front()->accessibility(ctx, n.children);
        // The button's label text is collected from the accessibility nodes its label subtree
        // produced just above.
        n.label = collectLabel(n.children);
        out.push_back(std::move(n));
    }
    // Forwards the label's priority so that a button shares a stack's length as its label would.
    double layoutPriority() const override { return children.front()->layoutPriority(); }

protected:
    // The button measures exactly as its label.
    Size sizeThatFits(LayoutCtx& ctx, const Proposal& p) override { return children.front()->measure(ctx, p); }

private:
    Action action_;
    std::string role_;
    bool dims_;
    std::shared_ptr<Rect> frameBox_;
};

// Tints only when no foreground is set yet, so an ancestor's foregroundStyle wins over the accent
// colour; clearing the stack axis lets a Spacer in the label fill both axes instead of following
// the enclosing stack.
Env labelEnv(const Env& env, bool tint) {
    Env e = env;
    if (tint && !e.foreground) e.foreground = Color::accentColor();
    e.stackAxis.reset();
    return e;
}

class ButtonNode final : public Node {
public:
    // The action is held behind a shared pointer to a const function so every resolved ButtonR
    // shares one callable.
    ButtonNode(std::function<void()> action, View label, bool tint, std::string role)
        : action_(std::make_shared<const std::function<void()>>(std::move(action))), label_(std::move(label)), tint_(tint), role_(std::move(role)) {}
    void resolve(Resolver& r, const Env& env, std::vector<RNodePtr>& out) const override {
        // Adds a "btn" segment to r.path while in scope; that path is what the pressed path is
        // compared against when painting.
        Resolver::PathScope scope(r, "btn");
        // Inside a list the row highlights instead (ListRowR), so dimming is turned off there.
        auto node = std::make_unique<ButtonR>(action_, role_, !env.inList);
        node->path = r.path;
        node->children.push_back(resolveOne(r, label_, labelEnv(env, tint_)));
        out.push_back(std::move(node));
    }

private:
    Action action_;
    View label_;
    bool tint_;
    std::string role_;
};

class LinkNode final : public Node {
public:
    LinkNode(std::function<View()> destination, View label) : destination_(std::move(destination)), label_(std::move(label)) {}
    void resolve(Resolver& r, const Env& env, std::vector<RNodePtr>& out) const override {
        Resolver::PathScope scope(r, "link");
        Action action;
        // Without a navigation in the environment the action stays null: the link is drawn,
        // tinted, but takes no tap.
        if (env.navigation) action = std::make_shared<const std::function<void()>>(env.navigation->linkAction(r.path, destination_));
        auto node = std::make_unique<ButtonR>(action, "link", !env.inList);
        node->path = r.path;
        // Link labels always get the accent tint unless a foreground is already set.
        node->children.push_back(resolveOne(r, label_, labelEnv(env, true)));
        out.push_back(std::move(node));
    }

private:
    std::function<View()> destination_;
    View label_;
};

// ----- picker ---------------------------------------------------------------------------------

class PickerNode final : public Node {
public:
    PickerNode(std::string label, std::vector<View> options, std::function<int()> selected, std::function<void(int)> select)
        : label_(std::move(label)), options_(std::move(options)), selected_(std::move(selected)), select_(std::move(select)) {}
    void resolve(Resolver& r, const Env& env, std::vector<RNodePtr>& out) const override {
        Resolver::PathScope scope(r, "picker");
        // With no `selected_` function the index is -1 and no option is shown.
        const int current = selected_ ? selected_() : -1;
        // Any index outside the options, such as -1 or 5 with three options, shows an empty value.
        View value = current >= 0 && static_cast<std::size_t>(current) < options_.size() ? options_[static_cast<std::size_t>(current)]
                                                                                         : EmptyView();
        View row = HStack(VerticalAlignment::center, std::nullopt,
                          {Text(label_), Spacer(),
                           HStack(VerticalAlignment::center, 5,
                                  {value, SystemImage("chevron.up.chevron.down").font(Font::footnote().weight(FontWeight::medium))})
                               .foregroundStyle(Color::secondary())});
        Env e = env;
        e.stackAxis.reset();
        // Written by the ButtonR at each placement and read by the action at tap time.
        auto frame = std::make_shared<Rect>();
        // Held weakly so the action does not keep the runtime link alive; once the link or its
        // core is gone a tap does nothing.
        std::weak_ptr<CoreLink> weak = r.coreLink();
        // The menu's options start from the picker's environment but lose the foreground tint,
        // list styling, navigation and screen, so menu items neither highlight as list rows, push
        // screens nor set the screen's title or toolbar.
        Env menuEnv = env;
        menuEnv.foreground.reset();
        menuEnv.inList = false;
        menuEnv.navigation = nullptr;
        menuEnv.screen = nullptr;
        // Copied because r.path changes once this scope ends and the action runs later.
        const std::string key = r.path;
        auto options = options_;
        auto select = select_;
        // `current` is the selection read at resolve time; the action captures copies of
        // everything it needs so it works after this node is gone.
        auto action = std::make_shared<const std::function<void()>>([weak, key, frame, options, current, select, menuEnv] {
            auto link = weak.lock();
            if (!link || !link->core) return;
            link->core->openMenu(key, *frame, options, current, select, menuEnv);
        });
        // Passing `frame` connects this button's placement to the menu position.
        auto node = std::make_unique<ButtonR>(action, "picker", !env.inList, frame);
        node->path = r.path;
        node->children.push_back(resolveOne(r, row, e));
        out.push_back(std::move(node));
    }

private:
    std::string label_;
    std::vector<View> options_;
    std::function<int()> selected_;
    std::function<void(int)> select_;
};

// ----- list -----------------------------------------------------------------------------------

// One row of an inset grouped list: the whole row takes the tap of the control inside it and
// highlights while held.
class ListRowR final : public RNode {
public:
    // The row's content takes the whole row frame.
    void place(LayoutCtx& ctx, const Rect& f) override {
        frame = f;
        children.front()->place(ctx, f);
    }
    // Returns the first action found depth-first (the node itself, then each child in order), so a
    // tap anywhere in the row runs the control inside it.
    Action tapAction() const override { return findAction(*children.front()); }
    void paint(PaintCtx& ctx) const override {
        // Highlights when the pressed path begins with this row's path, i.e. a press on the row or
        // anything inside it, and only when the row holds an action; rows of plain text never
        // highlight.
        if (!ctx.pressedPath.empty() && ctx.pressedPath.substr(0, path.size()) == path && findAction(*children.front()))
            ctx.canvas->fill(ShapePath::rectangle(frame), systemColorValue(SystemColor::fill, ctx.scheme));
        paintChildren(ctx);
    }
    void hitTest(Point p, HitChain& chain) override { hitWholeFrame(p, chain); }

protected:
    Size sizeThatFits(LayoutCtx& ctx, const Proposal& p) override { return children.front()->measure(ctx, p); }

private:
    // Returns null when no node in the subtree has an action.
    static Action findAction(const RNode& n) {
        if (auto a = n.tapAction()) return a;
        for (const auto& c : n.children)
            if (auto a = findAction(*c)) return a;
        return nullptr;
    }
};

class ListRowNode final : public Node {
public:
    explicit ListRowNode(View content) : content_(std::move(content)) {}
    // No path segment is added, so the row's path is the path current at its resolution.
    void resolve(Resolver& r, const Env& env, std::vector<RNodePtr>& out) const override {
        auto node = std::make_unique<ListRowR>();
        node->path = r.path;
        Env e = env;
        // Marks the subtree as in a list, which turns off button dimming inside it.
        e.inList = true;
        e.stackAxis.reset();
        node->children.push_back(resolveOne(r, content_, e));
        out.push_back(std::move(node));
    }

private:
    View content_;
};

std::string upper(std::string s) {
    // Byte by byte; the cast to unsigned char keeps std::toupper defined for bytes above 127.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

class ListNode final : public Node {
public:
    explicit ListNode(std::vector<ListSection> sections) : sections_(std::move(sections)) {}
    // Builds the whole list as a View tree and resolves it in one pass.
    void resolve(Resolver& r, const Env& env, std::vector<RNodePtr>& out) const override {
        Resolver::PathScope scope(r, "list");
        std::vector<View> blocks;
        for (std::size_t s = 0; s < sections_.size(); ++s) {
            const auto& section = sections_[s];
            std::vector<View> parts;
            // A header is shown upper-cased in footnote type, secondary colour, inset 16 on the
            // sides and 7 above the card.
            if (section.header)
                parts.push_back(Text(upper(*section.header))
                                    .font(Font::footnote())
                                    .foregroundStyle(Color::secondary())
                                    .padding(EdgeInsets{0, 16, 7, 16}));
            std::vector<View> rows;
            for (std::size_t i = 0; i < section.rows.size(); ++i) {
                // Dividers go only between rows: three rows get two dividers, each inset 16 on the
                // leading side.
                if (i) rows.push_back(Divider().padding(Edge::leading, 16));
                // Each row is padded 6 by 16, stretched to full width, aligned leading and at
                // least 44 tall.
                rows.push_back(View(std::make_shared<ListRowNode>(
                    section.rows[i]
                        .padding(EdgeInsets{6, 16, 6, 16})
                        .frame(FrameBounds{.maxWidth = infinity, .minHeight = 44, .alignment = Alignment::leading}))));
            }
            // A section's rows stack with no spacing on a rounded (radius 10) card, clipped to the
            // same shape.
            parts.push_back(VStack(HorizontalAlignment::leading, 0, std::move(rows))
                                .background(Shape::roundedRectangle(10).fill(Color::system(SystemColor::groupedCell)))
                                .clipShape(Shape::roundedRectangle(10)));
            blocks.push_back(VStack(HorizontalAlignment::leading, 0, std::move(parts)));
        }
        // Sections sit 35 apart inside 20/20/30/20 padding, stretched to full width.
        View content = VStack(HorizontalAlignment::leading, 35, std::move(blocks))
                           .padding(EdgeInsets{20, 20, 30, 20})
                           .frame(FrameBounds{.maxWidth = infinity});
        // The content scrolls vertically and is wrapped in a node with role "list".
        out.push_back(makeRoleRNode("list", "", false, resolveOne(r, ScrollView(Axis::vertical, true, content), env)));
    }

private:
    std::vector<ListSection> sections_;
};

// ----- presentations --------------------------------------------------------------------------

class PresentNode final : public Node {
public:
    PresentNode(View child, PresentationRequest request) : child_(std::move(child)), request_(std::move(request)) {}
    void resolve(Resolver& r, const Env& env, std::vector<RNodePtr>& out) const override {
        // Checked at each resolution, so the request is sent again on every evaluation while the
        // binding reads true and stops once it reads false.
        if (request_.isPresented.get()) {
            PresentationRequest req = request_;
            // Sheet and alert content get distinct paths under the presenter, so each keeps its
            // own state.
            req.path = r.path + (req.kind == PresentationRequest::Kind::sheet ? "/~ps" : "/~pa");
            // Presented content starts from a fresh environment: only the environment objects
            // pass on. Fonts, foreground (a link label's tint), alignment, line limits and list
            // styling stay with the presenter; colour scheme and accent are the window's.
            req.env = Env{};
            req.env.objects = env.objects;
            r.present(std::move(req));
        }
        // The presenter's own content is resolved in its own environment either way.
        resolveInto(r, child_, env, out);
    }

private:
    View child_;
    PresentationRequest request_;
};

}  // namespace

View makePicker(std::string label, std::vector<View> options, std::function<int()> selectedIndex, std::function<void(int)> select) {
    return View(std::make_shared<PickerNode>(std::move(label), std::move(options), std::move(selectedIndex), std::move(select)));
}

}  // namespace detail

using namespace detail;

// A Button tints its label and has the role "button".
View Button(std::function<void()> action, View label) {
    return View(std::make_shared<ButtonNode>(std::move(action), std::move(label), true, "button"));
}
// The title is shown through Text.
View Button(std::string titleKey, std::function<void()> action) { return Button(std::move(action), Text(std::move(titleKey))); }
View NavigationLink(std::function<View()> destination, View label) {
    return View(std::make_shared<LinkNode>(std::move(destination), std::move(label)));
}
View List(std::vector<ListSection> sections) { return View(std::make_shared<ListNode>(std::move(sections))); }

// Unlike Button, the view is not tinted; it still dims while held outside lists.
View View::onTapGesture(std::function<void()> action) const {
    return View(std::make_shared<ButtonNode>(std::move(action), *this, false, "button"));
}

View View::alert(std::string title, Binding<bool> isPresented, std::vector<AlertButton> actions, View message) const {
    // Positional fields: kind, path (set at resolve), binding, sheet content, onDismiss, title,
    // actions, message and environment.
    PresentationRequest req{PresentationRequest::Kind::alert, {}, std::move(isPresented), {}, {}, std::move(title), std::move(actions),
                            std::move(message), {}};
    return View(std::make_shared<PresentNode>(*this, std::move(req)));
}

View View::sheet(Binding<bool> isPresented, std::function<View()> content, std::function<void()> onDismiss) const {
    // A sheet fills only the content and onDismiss fields.
    PresentationRequest req{PresentationRequest::Kind::sheet, {}, std::move(isPresented), std::move(content), std::move(onDismiss), {}, {}, {}, {}};
    return View(std::make_shared<PresentNode>(*this, std::move(req)));
}

}  // namespace orvane::ui
