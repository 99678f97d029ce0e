// The runtime: evaluation with the state store, layers (sheets, alerts, menus, overlays),
// layout passes, appear/change actions, input routing and the query tree.

#include "ui/runtime.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "platform/console.h"
#include "ui/node.h"

namespace orvane::ui {

namespace {
// Process-wide overlay host; ~Runtime resets it to null only while it still points at that
// runtime.
OverlayHost* gOverlayHost = nullptr;
}
OverlayHost* currentOverlayHost() { return gOverlayHost; }
void setCurrentOverlayHost(OverlayHost* host) { gOverlayHost = host; }

namespace detail {

// State of one component instance.
struct ComponentRecord final : Record {
    // The stored type lets stateCell detect a key reused with another type and replace the cell
    // instead of returning it.
    struct Cell {
        std::type_index type;
        std::shared_ptr<StateCellBase> cell;
    };
    std::unordered_map<std::string, Cell> cells;
    // Subscriptions kept across evaluations; evaluateComponent erases those whose object is not in
    // observedNow, the objects observed during the latest body call.
    std::vector<std::pair<const platform::ObservableObject*, platform::Subscription>> observed;
    std::vector<const platform::ObservableObject*> observedNow;
    std::string identity;

    // A cell can outlive its record through other owners; clearing its callback stops later writes
    // from marking the runtime dirty.
    ~ComponentRecord() override {
        for (auto& [key, c] : cells) c.cell->changed = nullptr;
    }
};

// The value checkChange saw at a path in the previous evaluation; type stays empty until the first
// check.
struct ChangeRecord final : Record {
    std::optional<std::type_index> type;
    std::shared_ptr<const void> value;
};

// Holds references that are valid only while one component body runs.
class ContextImpl {
public:
    ContextImpl(Resolver& r, ComponentRecord& rec, const Env& env) : r(r), rec(rec), env(env) {}
    Resolver& r;
    ComponentRecord& rec;
    const Env& env;
};

class RuntimeCore;

// The presented sheets, alerts, menus and overlays, bottom to top.
struct Layer {
    enum class Kind { sheet, alert, menu, overlay };
    Kind kind = Kind::sheet;
    std::string key;
    // A not-presented sheet request with a constant false binding, replaced by acceptRequests.
    PresentationRequest req{PresentationRequest::Kind::sheet, {}, Binding<bool>::constant(false), {}, {}, {}, {}, {}, {}};
    RNodePtr content;
    Tween progress;  // 0 hidden ... 1 shown
    bool dismissing = false;
    // Set when this evaluation (or a kept presenter) still asks for the layer; reconcile dismisses
    // sheets and alerts left unset.
    bool requested = false;
    // Frame from the last layout pass; menus use it to tell outside touches and SheetDrag uses it
    // for its thresholds.
    Rect card;
    // The finger's downward offset during a sheet drag; dragReturn animates it back to 0 after a
    // short drag.
    double dragOffset = 0;
    Tween dragReturn;
    std::shared_ptr<DragProvider> drag;
    // menu
    Rect anchor;
    std::vector<View> options;
    std::function<void(int)> select;
    int selected = -1;
    Env env;
    // overlay
    OverlayId overlayId = 0;
    View view;

    // Every kind except a menu hides what lies beneath it from the query tree.
    bool modal() const { return kind != Kind::menu; }
    double shown(double now) const { return progress.value(now); }
};

class SheetDrag final : public DragProvider {
public:
    SheetDrag(RuntimeCore& core, std::string key) : core_(&core), key_(std::move(key)) {}
    // Strong (2) only for a mostly downward drag: delta (3, 12) gives 2, while (12, 3) and (0,
    // -20) give 0.
    int accepts(Point, Point delta) override { return delta.y > 0 && std::abs(delta.y) > std::abs(delta.x) ? 2 : 0; }
    void moved(Point delta, double time) override;
    void ended(Point velocity, double time) override;
    // Called when the layer is removed or the runtime destroyed, so a provider still held by a
    // gesture does nothing.
    void detach() { core_ = nullptr; }

private:
    RuntimeCore* core_;
    std::string key_;
};

// Wraps a sheet's content: its drag, its rounded card and its role in the query tree.
class SheetR final : public RNode {
public:
    SheetR(std::shared_ptr<DragProvider> drag, bool roundedAll) : drag_(std::move(drag)), roundedAll_(roundedAll) {}
    void place(LayoutCtx& ctx, const Rect& f) override {
        frame = f;
        children.front()->measure(ctx, Proposal::of(f.size));
        children.front()->place(ctx, f);
    }
    void paint(PaintCtx& ctx) const override {
        // Sheets sit on the elevated background: white, or the cell grey in the dark.
        const Rgba bg = systemColorValue(ctx.scheme == ColorScheme::dark ? SystemColor::groupedCell : SystemColor::systemBackground, ctx.scheme);
        // On phones the shape extends 12 pt below the frame, so the bottom corners fall outside it
        // and only the top ones appear rounded.
        const ShapePath card = roundedAll_ ? ShapePath::rounded(frame, 12)
                                           : ShapePath::rounded({frame.minX(), frame.minY(), frame.width(), frame.height() + 12}, 12);
        ctx.canvas->drawShadow(card, {0, 0, 0, 0.15}, 10, {0, 0});
        ctx.canvas->fill(card, bg);
        // Clipping to the card keeps content out of the rounded corners.
        ctx.canvas->pushClip(card);
        paintChildren(ctx);
        ctx.canvas->popClip();
        if (!roundedAll_) {  // the grabber of a phone's sheet
            const Rgba grab = systemColorValue(SystemColor::tertiary, ctx.scheme);
            ctx.canvas->fill(ShapePath::rounded({frame.midX() - 18, frame.minY() + 5, 36, 5}, 2.5), grab);
        }
    }
    void hitTest(Point p, HitChain& chain) override { hitWholeFrame(p, chain); }
    std::shared_ptr<DragProvider> dragProvider() const override { return drag_; }
    void accessibility(const AccessCtx& ctx, std::vector<AccessibilityNode>& out) const override {
        AccessibilityNode n;
        n.role = "sheet";
        // The node's frame is the visible part; children are also clipped to the sheet unless
        // hidden nodes are wanted.
        n.frame = frame.intersection(ctx.clip);
        AccessCtx inner = ctx;
        if (!ctx.includeHidden) inner.clip = ctx.clip.intersection(frame);
        children.front()->accessibility(inner, n.children);
        out.push_back(std::move(n));
    }

protected:
    // Fills whatever is proposed, 0 on an unspecified axis.
    Size sizeThatFits(LayoutCtx&, const Proposal& p) override { return {p.width.value_or(0), p.height.value_or(0)}; }

private:
    std::shared_ptr<DragProvider> drag_;
    bool roundedAll_;
};

// One pointer sequence, from down to up or cancel; a dead gesture ignores further moves and never
// taps.
struct Gesture {
    bool active = false;
    bool dragging = false;
    bool dead = false;
    Point start;
    Action tap;
    Rect tapFrame;
    std::vector<std::shared_ptr<DragProvider>> providers;  // outermost first
    std::shared_ptr<DragProvider> target;
    // (time, point) pairs for velocity; pointerMove keeps only the latest 12.
    std::vector<std::pair<double, Point>> samples;
    std::string menuKey;  // pointer went down outside an open menu
};

// Distance a press must move before it becomes a drag; on release the tap frame is also grown by
// it.
constexpr double kTapSlop = 10;
constexpr double kTransition = 0.3;

class RuntimeCore final : public Resolver {
public:
    // link_ is shared with records and closures, which hold it weakly and check core before
    // calling back.
    RuntimeCore(std::function<View()> root, const TextMeasurer& m, const ImageSource& i)
        : rootFn_(std::move(root)), measurer_(m), images_(i), link_(std::make_shared<CoreLink>(CoreLink{this})) {}
    // Nulling core turns every outstanding dismiss, state-change and observer closure into a
    // no-op.
    ~RuntimeCore() override {
        link_->core = nullptr;
        for (auto& l : layers_)
            if (auto d = std::dynamic_pointer_cast<SheetDrag>(l->drag)) d->detach();
    }

    // --- Resolver
    const TextMeasurer& measurer() const override { return measurer_; }
    const ImageSource& images() const override { return images_; }
    std::shared_ptr<Record> findRecord(const std::string& key) override {
        auto it = records_.find(key);
        return it == records_.end() ? nullptr : it->second;
    }
    // Stamped with the current generation so sweep keeps it this update.
    void storeRecord(const std::string& key, std::shared_ptr<Record> record) override {
        record->generation = generation_;
        record->link = link_;
        records_[key] = std::move(record);
    }
    void touch(Record& record) override { record.generation = generation_; }
    // records_ is ordered, so all keys starting with prefix are contiguous from lower_bound;
    // under() narrows them to the prefix itself and keys continuing with '/' or '|', so "/a" keeps
    // "/a/b" and "/a|chg" but not "/ab".
    void keepAlive(const std::string& prefix) override {
        for (auto it = records_.lower_bound(prefix); it != records_.end(); ++it) {
            if (it->first.compare(0, prefix.size(), prefix) != 0) break;
            if (under(it->first, prefix)) it->second->generation = generation_;
        }
    }
    // Same contiguous range as keepAlive, erasing instead of stamping.
    void dropPrefix(const std::string& prefix) override {
        for (auto it = records_.lower_bound(prefix); it != records_.end();) {
            if (it->first.compare(0, prefix.size(), prefix) != 0) break;
            if (under(it->first, prefix))
                it = records_.erase(it);
            else
                ++it;
        }
    }
    // The body's observe calls fill observedNow; afterwards subscriptions to objects it no longer
    // observed are erased.
    View evaluateComponent(std::type_index, const std::function<View(Context&)>& body, const Env& env) override {
        auto rec = record<ComponentRecord>(path);
        rec->identity = path;
        rec->observedNow.clear();
        ContextImpl impl(*this, *rec, env);
        Context ctx(impl);
        ++bodyCalls_;
        View v = body(ctx);
        // Keep subscriptions of objects still observed; drop the others.
        std::erase_if(rec->observed, [&](const auto& entry) {
            return std::find(rec->observedNow.begin(), rec->observedNow.end(), entry.first) == rec->observedNow.end();
        });
        return v;
    }
    // Compares with the value stored at the previous evaluation; on a difference the action is
    // queued and runs in runActions after layout. The first check, or a type change, only stores.
    // E.g. previous 1, now 2: action(2) is queued.
    void checkChange(std::type_index type, const std::shared_ptr<const void>& value, bool (*equal)(const void*, const void*),
                     const std::function<void(const void*)>& action) override {
        auto rec = record<ChangeRecord>(path + "|chg");
        if (rec->type && *rec->type == type && rec->value && !equal(rec->value.get(), value.get()))
            pending_.push_back([action, value] { action(value.get()); });
        rec->type = type;
        rec->value = value;
    }
    // Collected during evaluation and matched with layers in the first layout pass.
    void present(PresentationRequest request) override { requests_.push_back(std::move(request)); }
    // Only the first call in an evaluation counts; evaluate resets the flag and applies the value
    // after the root resolves.
    void setPreferredColorScheme(std::optional<ColorScheme> scheme) override {
        if (preferredSeen_) return;
        preferredSeen_ = true;
        preferredNext_ = scheme;
    }
    void setAccentColor(const Color& color) override {
        if (accentSeen_) return;
        accentSeen_ = true;
        accentNext_ = color;
    }
    void markDirty() override {
        dirty_ = true;
        requestFrame();
    }
    // Coalesced: the host callback runs at most once until update clears the flag.
    void requestFrame() override {
        if (frameRequested_) return;
        frameRequested_ = true;
        if (requestFrameFn_) requestFrameFn_();
    }
    // The key gets "/~menu" appended; the menu fades in over 0.15 s on top of all layers, with
    // navigation and screen cleared from the environment its rows resolve in.
    void openMenu(const std::string& key, Rect anchor, std::vector<View> options, int selected, std::function<void(int)> select,
                  Env env) override {
        auto layer = std::make_unique<Layer>();
        layer->kind = Layer::Kind::menu;
        layer->key = key + "/~menu";
        layer->anchor = anchor;
        layer->options = std::move(options);
        layer->selected = selected;
        layer->select = std::move(select);
        env.navigation = nullptr;
        env.screen = nullptr;
        layer->env = std::move(env);
        layer->progress.begin(0, 1, now_, 0.15);
        layers_.push_back(std::move(layer));
        buildMenu(*layers_.back());
        requestFrame();
    }
    double now() const override { return now_; }
    // Added at most once; update steps it until step returns false.
    void animate(std::shared_ptr<Animator> animator) override {
        if (std::find(animators_.begin(), animators_.end(), animator) == animators_.end()) animators_.push_back(std::move(animator));
        requestFrame();
    }
    std::string_view pressedPath() const override { return pressed_; }
    ColorScheme colorScheme() const override { return effectiveScheme(); }
    EdgeInsets deviceSafeArea() const override { return safeArea_; }
    std::shared_ptr<CoreLink> coreLink() const override { return link_; }

    // --- runtime
    ColorScheme effectiveScheme() const { return preferred_.value_or(systemScheme_); }
    Rgba accentRgba() const { return accent_.resolve(effectiveScheme()); }

    // The new epoch goes into the next layout context.
    void setViewport(Size s, EdgeInsets safe) {
        viewport_ = s;
        safeArea_ = safe;
        ++epoch_;
        markDirty();
    }

    // Order: evaluate if dirty, step animators, lay out (which reconciles layers), remove finished
    // layers, then run actions. The frame flag is cleared first so requests made during the update
    // schedule another frame.
    bool update(double now) {
        frameRequested_ = false;
        // Time never runs backwards, even if a caller passes an older value.
        now_ = std::max(now_, now);
        if (dirty_) evaluate();
        // Momentum and other stepped animations.
        std::erase_if(animators_, [&](const std::shared_ptr<Animator>& a) { return !a->step(now_); });
        layout();
        finishLayers();
        runActions();
        const bool animating = !animators_.empty() || transitionsRunning_ || spinner_;
        if (animating || dirty_) requestFrame();
        return animating;
    }

    // Background, main tree, then layers bottom to top; a node reporting animation sets spinner_,
    // which keeps frames coming.
    void paint(Canvas& canvas) {
        PaintCtx ctx;
        ctx.canvas = &canvas;
        ctx.scheme = effectiveScheme();
        ctx.accent = accentRgba();
        ctx.now = now_;
        ctx.pressedPath = pressed_;
        canvas.fill(ShapePath::rectangle({{0, 0}, viewport_}), systemColorValue(SystemColor::systemBackground, ctx.scheme));
        if (root_) root_->paint(ctx);
        for (const auto& l : layers_) paintLayer(*l, ctx);
        spinner_ = ctx.animating;
        if (spinner_) requestFrame();
    }

    // --- evaluation
    void evaluate() {
        dirty_ = false;
        ++generation_;
        ++evaluations_;
        ++epoch_;
        preferredSeen_ = accentSeen_ = false;
        preferredNext_.reset();
        accentNext_ = Color::blue();
        requests_.clear();
        path.clear();
        Env env;
        root_ = resolveOne(*this, rootFn_(), env);
        evaluatedThisUpdate_ = true;
        const ColorScheme before = effectiveScheme();
        preferred_ = preferredNext_;
        accent_ = accentSeen_ ? accentNext_ : Color::blue();
        // Components read the scheme during this evaluation, so a change needs one more
        // evaluation.
        if (effectiveScheme() != before) {
            // Components that read the scheme see the new one at the next evaluation.
            dirty_ = true;
        }
        // Overlays are re-resolved from their stored views at each evaluation.
        for (auto& l : layers_)
            if (l->kind == Layer::Kind::overlay) resolveOverlay(*l);
    }

    // The path keeps an overlay's records apart from the main tree's.
    void resolveOverlay(Layer& l) {
        path = "/~overlay" + std::to_string(l.overlayId);
        Env env;
        l.content = resolveOne(*this, l.view, env);
        path.clear();
    }

    // Matches the requests of this evaluation with the layers on screen.
    void reconcile() {
        for (auto& l : layers_) l->requested = false;
        acceptRequests();
        if (!evaluatedThisUpdate_) {
            for (auto& l : layers_)
                if ((l->kind == Layer::Kind::sheet || l->kind == Layer::Kind::alert) && !l->dismissing && !l->requested) l->requested = true;
            return;
        }
        for (auto& l : layers_) {
            if (l->kind != Layer::Kind::sheet && l->kind != Layer::Kind::alert) continue;
            if (l->dismissing || l->requested) continue;
            // A presenter that was kept alive without evaluation keeps its presentation.
            if (l->req.isPresented.get() && presenterKept(l->req.path)) {
                l->requested = true;
                continue;
            }
            startDismiss(*l);
        }
    }

    // Any live record at or under the presenter's path means it is still in the tree.
    bool presenterKept(const std::string& presenter) {
        for (auto i = records_.lower_bound(presenter); i != records_.end(); ++i) {
            if (i->first.compare(0, presenter.size(), presenter) != 0) break;
            if (i->second->generation == generation_) return true;
        }
        return false;
    }

    // Sheets and alerts go before the first menu or overlay.
    void insertLayer(std::unique_ptr<Layer> layer) {
        // Below any menus and overlays.
        auto pos = std::find_if(layers_.begin(), layers_.end(), [](const auto& l) {
            return l->kind == Layer::Kind::menu || l->kind == Layer::Kind::overlay;
        });
        layers_.insert(pos, std::move(layer));
    }

    // Runs from the current shown value to 0; a sheet takes 0.3 s and others 0.15 s, times
    // max(0.3, from): a half-shown sheet takes 0.15 s, a nearly hidden one 0.09 s.
    void startDismiss(Layer& l) {
        if (l.dismissing) return;
        l.dismissing = true;
        const double from = l.shown(now_);
        l.progress.begin(from, 0, now_, (l.kind == Layer::Kind::sheet ? 0.3 : 0.15) * std::max(0.3, from));
        requestFrame();
    }

    // Resolves the content of presented sheets and alerts (which may present more).
    void resolveLayers() {
        // Indexed because acceptRequests can insert into layers_ during the loop; a layer inserted
        // after i is resolved later in the same loop.
        for (std::size_t i = 0; i < layers_.size(); ++i) {
            Layer& l = *layers_[i];
            if (l.dismissing || !l.requested) continue;
            if (l.kind == Layer::Kind::sheet)
                resolveSheet(l);
            else if (l.kind == Layer::Kind::alert)
                resolveAlert(l);
            else
                continue;
            if (!requests_.empty()) acceptRequests();
        }
    }

    // Takes the presentation requests made so far: each updates its layer or opens a new one.
    void acceptRequests() {
        std::vector<PresentationRequest> requests = std::move(requests_);
        requests_.clear();
        for (auto& req : requests) {
            const std::string key = req.path + (req.kind == PresentationRequest::Kind::sheet ? "/~sheet" : "/~alert");
            Layer* layer = nullptr;
            for (auto& l : layers_)
                if (l->key == key && !l->dismissing) layer = l.get();
            if (!layer) {
                auto made = std::make_unique<Layer>();
                made->kind = req.kind == PresentationRequest::Kind::sheet ? Layer::Kind::sheet : Layer::Kind::alert;
                made->key = key;
                made->progress.begin(0, 1, now_, made->kind == Layer::Kind::sheet ? 0.35 : 0.2);
                if (made->kind == Layer::Kind::sheet) made->drag = std::make_shared<SheetDrag>(*this, key);
                insertLayer(std::move(made));
                // Looked up again because insertLayer took ownership of the new layer.
                for (auto& l : layers_)
                    if (l->key == key && !l->dismissing) layer = l.get();
            }
            layer->req = std::move(req);
            layer->requested = true;
        }
    }

    // Holds the link weakly, so calling it after the runtime is gone does nothing.
    std::shared_ptr<const std::function<void()>> dismissAction(const std::string& key) {
        std::weak_ptr<CoreLink> weak = link_;
        return std::make_shared<const std::function<void()>>([weak, key] {
            auto link = weak.lock();
            if (!link || !link->core) return;
            static_cast<RuntimeCore*>(link->core)->dismissLayer(key);
        });
    }

    // For sheets and alerts the binding is set to false and the tree marked dirty so the presenter
    // re-evaluates; menus and overlays only fade out.
    void dismissLayer(const std::string& key) {
        for (auto& l : layers_) {
            if (l->key != key || l->dismissing) continue;
            if (l->kind == Layer::Kind::menu || l->kind == Layer::Kind::overlay) {
                startDismiss(*l);
                continue;
            }
            l->req.isPresented.set(false);
            startDismiss(*l);
            markDirty();
        }
    }

    // A layer's request carries only the presenter's environment objects (see PresentNode).
    void resolveSheet(Layer& l) {
        // The content resolves under the layer key with a dismiss that closes this sheet;
        // viewports 700 pt or wider get a card rounded on all corners.
        Env env = l.req.env;
        env.dismiss = dismissAction(l.key);
        path = l.key;
        auto sheet = std::make_unique<SheetR>(l.drag, viewport_.width >= 700);
        sheet->children.push_back(l.req.content ? resolveOne(*this, l.req.content(), env) : makeEmptyRNode());
        l.content = std::move(sheet);
        path.clear();
    }

    void resolveAlert(Layer& l) {
        Env env = l.req.env;
        env.textAlignment = TextAlignment::center;
        path = l.key;
        const auto key = l.key;
        auto binding = l.req.isPresented;
        std::vector<View> buttons;
        std::vector<AlertButton> list = l.req.buttons;
        // An alert with no buttons gets a single OK button with the cancel role.
        if (list.empty()) list.push_back({"OK", AlertButton::Role::cancel, nullptr});
        std::weak_ptr<CoreLink> weak = link_;
        for (const auto& b : list) {
            auto action = b.action;
            const bool bold = b.role == AlertButton::Role::cancel;
            const ShapeStyle color = b.role == AlertButton::Role::destructive ? ShapeStyle(Color::red()) : ShapeStyle(Color::accentColor());
            // Each button dismisses the alert before running its own action; cancel titles are
            // semibold and destructive ones red.
            buttons.push_back(Button(
                [weak, key, action] {
                    if (auto link = weak.lock(); link && link->core) static_cast<RuntimeCore*>(link->core)->dismissLayer(key);
                    if (action) action();
                },
                Text(b.title)
                    .font(bold ? Font::body().weight(FontWeight::semibold) : Font::body())
                    .foregroundStyle(color)
                    .lineLimit(1)
                    .frame(FrameBounds{.maxWidth = infinity, .minHeight = 44})));
        }
        View buttonArea;
        // Exactly two buttons sit side by side with a divider; any other count stacks rows
        // separated by dividers.
        if (buttons.size() == 2) {
            buttonArea = HStack(VerticalAlignment::center, 0, {buttons[0], Divider(), buttons[1]}).fixedSize(false, true);
        } else {
            std::vector<View> rows;
            for (std::size_t i = 0; i < buttons.size(); ++i) {
                if (i) rows.push_back(Divider());
                rows.push_back(buttons[i]);
            }
            buttonArea = VStack(HorizontalAlignment::center, 0, std::move(rows));
        }
        View card = VStack(HorizontalAlignment::center, 0,
                           {VStack(HorizontalAlignment::center, 4,
                                   {Text(l.req.title).font(Font::headline()),
                                    l.req.message.font(Font::footnote())})
                                .padding(EdgeInsets{19, 16, 17, 16})
                                .frame(FrameBounds{.maxWidth = infinity}),
                            Divider(), buttonArea})
                        .frame(270, std::nullopt)
                        .background(Shape::roundedRectangle(14).fill(Material::thick));
        l.content = makeRoleRNode("alert", l.req.title, false, resolveOne(*this, card, env));
        path.clear();
    }

    // One row per option, each dismissing the menu and then calling select with its index; the
    // selected row shows a checkmark in a 20-pt column.
    void buildMenu(Layer& l) {
        std::vector<View> rows;
        std::weak_ptr<CoreLink> weak = link_;
        const std::string key = l.key;
        auto select = l.select;
        for (std::size_t i = 0; i < l.options.size(); ++i) {
            if (i) rows.push_back(Divider());
            const int index = static_cast<int>(i);
            rows.push_back(Button(
                [weak, key, select, index] {
                    if (auto link = weak.lock(); link && link->core) static_cast<RuntimeCore*>(link->core)->dismissLayer(key);
                    if (select) select(index);
                },
                HStack(VerticalAlignment::center, 8,
                       {(index == l.selected ? SystemImage("checkmark").font(Font::body().weight(FontWeight::semibold))
                                             : EmptyView().frame(std::nullopt, std::nullopt))
                            .frame(20, std::nullopt),
                        l.options[i], Spacer()})
                    .foregroundStyle(Color::primary())
                    .padding(Edge::horizontal, 16)
                    .frame(FrameBounds{.maxWidth = infinity, .minHeight = 44})));
        }
        View card = VStack(HorizontalAlignment::leading, 0, std::move(rows))
                        .frame(250, std::nullopt)
                        .background(Shape::roundedRectangle(13).fill(Material::regular))
                        .shadow(Color::black().opacity(0.18), 18, 0, 6);
        path = key;
        l.content = makeRoleRNode("menu", "", false, resolveOne(*this, card, l.env));
        path.clear();
    }

    // --- layout
    LayoutCtx baseCtx(std::vector<RNode*>* placed) {
        LayoutCtx ctx;
        ctx.measurer = &measurer_;
        ctx.images = &images_;
        ctx.resolver = this;
        ctx.epoch = epoch_;
        ctx.now = now_;
        ctx.full = {{0, 0}, viewport_};
        ctx.visible = ctx.full;
        // The viewport minus the safe-area insets, clamped at 0: 390×844 with top 47 and bottom 34
        // gives {0, 47, 390, 763}.
        ctx.safe = {safeArea_.leading, safeArea_.top, std::max(0.0, viewport_.width - safeArea_.horizontal()),
                    std::max(0.0, viewport_.height - safeArea_.vertical())};
        ctx.placed = placed;
        return ctx;
    }

    // Up to four passes; a pass that reports a layout change bumps the epoch and runs again.
    // Layers are reconciled and resolved only in the first pass. Afterwards leftover presentation
    // requests mark the tree dirty, and records of older generations are swept.
    void layout() {
        placed_.clear();
        transitionsRunning_ = false;
        for (int pass = 0; pass < 4; ++pass) {
            placed_.clear();
            LayoutCtx ctx = baseCtx(&placed_);
            if (root_) {
                const Size s = root_->measure(ctx, Proposal::of(ctx.safe.size));
                const Point o = alignedOrigin(ctx.safe.size, s, Alignment::center);
                root_->place(ctx, {{ctx.safe.minX() + o.x, ctx.safe.minY() + o.y}, s});
            }
            if (pass == 0) {
                reconcile();
                resolveLayers();
            }
            for (auto& l : layers_) layoutLayer(*l, ctx);
            if (!ctx.layoutChanged) break;
            ++epoch_;
        }
        evaluatedThisUpdate_ = false;
        if (!requests_.empty()) markDirty();
        sweep();
    }

    void layoutLayer(Layer& l, LayoutCtx& ctx) {
        if (!l.content) return;
        const double p = l.shown(now_);
        if (!l.progress.finished(now_) || !l.dragReturn.finished(now_)) transitionsRunning_ = true;
        const Rect full{{0, 0}, viewport_};
        LayoutCtx c = ctx;
        switch (l.kind) {
            case Layer::Kind::sheet: {
                const bool tablet = viewport_.width >= 700;
                Rect card;
                // E.g. 1024×768 with no insets: w = 540, h = min(620, 728) = 620, centred at (242,
                // 74).
                if (tablet) {
                    const double w = std::min(540.0, viewport_.width - 40);
                    const double h = std::min(620.0, viewport_.height - safeArea_.vertical() - 40);
                    card = {(viewport_.width - w) / 2, (viewport_.height - h) / 2, w, h};
                } else {
                    const double top = safeArea_.top + 10;
                    card = {0, top, viewport_.width, viewport_.height - top};
                }
                // While the return animation runs its value replaces the live drag offset.
                const double drag = l.dragReturn.active && !l.dragReturn.finished(now_) ? l.dragReturn.value(now_) : l.dragOffset;
                // At p = 0 the card sits just below the viewport: 844 tall with top 57 gives
                // hidden 787, so p = 0.5 shifts it down 393.5.
                const double hidden = viewport_.height - card.minY();
                card = card.offsetBy(0, (1 - p) * hidden + drag);
                l.card = card;
                c.full = card;
                c.safe = {card.minX(), card.minY(), card.width(),
                          std::max(0.0, card.height() - (tablet ? 0 : safeArea_.bottom))};
                c.visible = full.intersection(card);
                l.content->measure(c, Proposal::of(card.size));
                l.content->place(c, card);
                break;
            }
            case Layer::Kind::alert: {
                // Proposed 270 wide with open height, then centred in the viewport.
                const Size s = l.content->measure(c, {270.0, std::nullopt});
                l.card = {(viewport_.width - s.width) / 2, (viewport_.height - s.height) / 2, s.width, s.height};
                c.safe = c.full = c.visible = full;
                l.content->place(c, l.card);
                break;
            }
            case Layer::Kind::menu: {
                const Size s = l.content->measure(c, {250.0, std::nullopt});
                // Right edge 8 pt left of the anchor's, kept inside 8-pt margins: viewport 390,
                // anchor maxX 380, width 250 gives x = 122 within [8, 132].
                double x = std::clamp(l.anchor.maxX() - s.width - 8, 8.0, std::max(8.0, viewport_.width - s.width - 8));
                double y = l.anchor.maxY() + 4;
                // Flips above the anchor when it would pass the bottom safe area less 8 pt, but
                // never above the top safe area plus 8 pt.
                if (y + s.height > viewport_.height - safeArea_.bottom - 8) y = std::max(safeArea_.top + 8, l.anchor.minY() - s.height - 4);
                l.card = {x, y, s.width, s.height};
                c.safe = c.full = c.visible = full;
                l.content->place(c, l.card);
                break;
            }
            case Layer::Kind::overlay: {
                c.full = c.visible = full;
                l.card = full;
                // Overlay content is centred in the base context's safe area while the whole
                // viewport counts as its card.
                const Size s = l.content->measure(c, Proposal::of(c.safe.size));
                const Point o = alignedOrigin(c.safe.size, s, Alignment::center);
                l.content->place(c, {{c.safe.minX() + o.x, c.safe.minY() + o.y}, s});
                break;
            }
        }
        if (c.layoutChanged) ctx.layoutChanged = true;
    }

    // A layer is erased only once its dismiss animation has finished; a sheet's onDismiss is
    // queued for runActions.
    void finishLayers() {
        for (auto it = layers_.begin(); it != layers_.end();) {
            Layer& l = **it;
            if (l.dismissing && l.progress.finished(now_)) {
                if (l.kind == Layer::Kind::sheet && l.req.onDismiss) pending_.push_back(l.req.onDismiss);
                if (auto d = std::dynamic_pointer_cast<SheetDrag>(l.drag)) d->detach();
                it = layers_.erase(it);
                continue;
            }
            ++it;
        }
    }

    void sweep() {
        for (auto it = records_.begin(); it != records_.end();) {
            if (it->second->generation != generation_)
                it = records_.erase(it);
            else
                ++it;
        }
    }

    // Nodes are keyed by path, duplicates in placement order getting '+' appended ("/a", "/a+").
    // Appear actions fire for keys absent last update, disappear actions for keys gone now. Queued
    // actions run first, then disappear, then appear.
    void runActions() {
        // Appear and disappear, by identity.
        std::unordered_map<std::string, Action> now;
        std::vector<Action> appear;
        for (RNode* n : placed_) {
            std::string key = n->path;
            while (now.count(key)) key += '+';
            now.emplace(key, n->disappearAction());
            if (!shown_.count(key) && n->appearAction()) appear.push_back(n->appearAction());
        }
        std::vector<Action> disappear;
        for (auto& [key, action] : shown_)
            if (!now.count(key) && action) disappear.push_back(action);
        shown_ = std::move(now);
        // Taken out first, so actions queued while these run wait for the next update.
        std::vector<std::function<void()>> pending = std::move(pending_);
        pending_.clear();
        for (auto& f : pending) f();
        for (auto& a : disappear) (*a)();
        for (auto& a : appear) (*a)();
    }

    // --- painting
    void paintLayer(const Layer& l, PaintCtx& ctx) const {
        if (!l.content) return;
        const double p = l.shown(now_);
        const Rect full{{0, 0}, viewport_};
        switch (l.kind) {
            case Layer::Kind::sheet:
                ctx.canvas->fill(ShapePath::rectangle(full), Rgba{0, 0, 0, 0.3 * p});
                l.content->paint(ctx);
                break;
            case Layer::Kind::alert:
                ctx.canvas->fill(ShapePath::rectangle(full), Rgba{0, 0, 0, 0.2 * p});
                ctx.canvas->pushOpacity(p);
                l.content->paint(ctx);
                ctx.canvas->popOpacity();
                break;
            case Layer::Kind::menu:
            case Layer::Kind::overlay:
                if (p < 1) ctx.canvas->pushOpacity(p);
                l.content->paint(ctx);
                if (p < 1) ctx.canvas->popOpacity();
                break;
        }
    }

    // --- input
    // The topmost layer that takes input, or none for the main tree.
    Layer* inputLayer() const {
        for (auto it = layers_.rbegin(); it != layers_.rend(); ++it)
            if (!(*it)->dismissing && (*it)->content) return it->get();
        return nullptr;
    }

    void pointerDown(Point p, double time) {
        now_ = std::max(now_, time);
        gesture_ = Gesture{};
        gesture_.active = true;
        gesture_.start = p;
        gesture_.samples.push_back({time, p});
        Layer* layer = inputLayer();
        // A press outside an open menu touches nothing underneath; the menu is dismissed on
        // release.
        if (layer && layer->kind == Layer::Kind::menu && !layer->card.contains(p)) {
            gesture_.menuKey = layer->key;
            gesture_.dead = true;
            return;
        }
        HitChain chain;
        if (layer) {
            layer->content->hitTest(p, chain);
        } else if (root_) {
            root_->hitTest(p, chain);
        }
        // The innermost node with a tap action becomes the tap target and shows as pressed.
        for (auto it = chain.nodes.rbegin(); it != chain.nodes.rend(); ++it) {
            if (auto a = (*it)->tapAction()) {
                gesture_.tap = a;
                gesture_.tapFrame = (*it)->frame;
                pressed_ = (*it)->path;
                break;
            }
        }
        for (RNode* n : chain.nodes)
            if (auto d = n->dragProvider()) gesture_.providers.push_back(d);
        requestFrame();
    }

    // Until the pointer is 10 pt from the start nothing happens; then the press and tap are
    // dropped and a drag provider is chosen once, the gesture dying if none takes it.
    void pointerMove(Point p, double time) {
        if (!gesture_.active || gesture_.dead) return;
        now_ = std::max(now_, time);
        gesture_.samples.push_back({time, p});
        if (gesture_.samples.size() > 12) gesture_.samples.erase(gesture_.samples.begin());
        const Point delta = p - gesture_.start;
        if (!gesture_.dragging) {
            if (std::hypot(delta.x, delta.y) < kTapSlop) return;
            gesture_.dragging = true;
            if (!pressed_.empty()) {
                pressed_.clear();
                requestFrame();
            }
            gesture_.tap = nullptr;
            gesture_.target = chooseDrag(delta);
            if (!gesture_.target) {
                gesture_.dead = true;
                return;
            }
        }
        // The delta is cumulative from the start point.
        gesture_.target->moved(delta, time);
        requestFrame();
    }

    // Edge gestures are tried first, outermost first, and win only with a strong accept; then
    // other providers innermost first, where a strong accept wins at once and otherwise the
    // innermost weak one (1) is used.
    std::shared_ptr<DragProvider> chooseDrag(Point delta) {
        for (auto& d : gesture_.providers)
            if (d->edgeGesture() && d->accepts(gesture_.start, delta) == 2) return d;
        std::shared_ptr<DragProvider> weak;
        for (auto it = gesture_.providers.rbegin(); it != gesture_.providers.rend(); ++it) {
            if ((*it)->edgeGesture()) continue;
            const int a = (*it)->accepts(gesture_.start, delta);
            if (a == 2) return *it;
            if (a == 1 && !weak) weak = *it;
        }
        return weak;
    }

    void pointerUp(Point p, double time) {
        if (!gesture_.active) return;
        now_ = std::max(now_, time);
        if (!gesture_.menuKey.empty()) {
            dismissLayer(gesture_.menuKey);
            gesture_ = Gesture{};
            return;
        }
        gesture_.samples.push_back({time, p});
        // The gesture is reset before handlers run, so they can start a new one.
        Gesture g = std::move(gesture_);
        gesture_ = Gesture{};
        const bool hadPressed = !pressed_.empty();
        pressed_.clear();
        if (g.dragging && g.target) {
            g.target->ended(velocity(g.samples), time);
        } else if (!g.dragging && !g.dead && g.tap && g.tapFrame.insetBy(-kTapSlop, -kTapSlop).contains(p)) {
            (*g.tap)();
        }
        if (hadPressed || g.dragging) requestFrame();
    }

    // Points per second from the last sample back to the earliest within 0.1 s, or the previous
    // sample if none: times 0, 0.18, 0.25, 0.3 use 0.25, so dt = 0.05.
    static Point velocity(const std::vector<std::pair<double, Point>>& s) {
        if (s.size() < 2) return {0, 0};
        const auto& last = s.back();
        std::size_t i = s.size() - 1;
        while (i > 0 && last.first - s[i - 1].first <= 0.1) --i;
        if (i == s.size() - 1) i = s.size() - 2;
        const double dt = last.first - s[i].first;
        if (dt <= 1e-4) return {0, 0};
        return {(last.second.x - s[i].second.x) / dt, (last.second.y - s[i].second.y) / dt};
    }

    // A running drag ends with zero velocity; no tap fires.
    void pointerCancel() {
        if (gesture_.dragging && gesture_.target) gesture_.target->ended({0, 0}, now_);
        gesture_ = Gesture{};
        pressed_.clear();
        requestFrame();
    }

    // The innermost provider that consumes the wheel wins; nothing scrolls while a menu is on top.
    void wheel(Point p, double dx, double dy) {
        Layer* layer = inputLayer();
        HitChain chain;
        if (layer) {
            if (layer->kind == Layer::Kind::menu) return;
            layer->content->hitTest(p, chain);
        } else if (root_) {
            root_->hitTest(p, chain);
        }
        for (auto it = chain.nodes.rbegin(); it != chain.nodes.rend(); ++it)
            if (auto d = (*it)->dragProvider(); d && d->wheel(dx, dy)) return;
    }

    // The top layer sees the key first; an unhandled escape dismisses an alert (running its cancel
    // button's action afterwards), a sheet or a menu, never an overlay. The main tree gets keys
    // only when no layer takes input.
    void key(Key k) {
        Layer* layer = inputLayer();
        if (layer) {
            if (layer->content->handleKey(k)) return;
            if (k != Key::escape) return;
            if (layer->kind == Layer::Kind::alert) {
                for (const auto& b : layer->req.buttons)
                    if (b.role == AlertButton::Role::cancel) {
                        auto action = b.action;
                        dismissLayer(layer->key);
                        if (action) action();
                        return;
                    }
                dismissLayer(layer->key);
            } else if (layer->kind != Layer::Kind::overlay) {
                dismissLayer(layer->key);
            }
            return;
        }
        if (root_) root_->handleKey(k);
    }

    // --- overlays
    OverlayId presentOverlay(View view) {
        auto layer = std::make_unique<Layer>();
        layer->kind = Layer::Kind::overlay;
        // Ids start at 1 and only increase, so the key never repeats within one runtime.
        layer->overlayId = nextOverlay_++;
        layer->key = "/~overlay" + std::to_string(layer->overlayId);
        layer->view = std::move(view);
        layer->progress.begin(0, 1, now_, 0.2);
        const OverlayId id = layer->overlayId;
        layers_.push_back(std::move(layer));
        resolveOverlay(*layers_.back());
        markDirty();
        return id;
    }
    void dismissOverlay(OverlayId id) {
        for (auto& l : layers_)
            if (l->kind == Layer::Kind::overlay && l->overlayId == id) startDismiss(*l);
        markDirty();
    }

    // --- queries
    std::vector<const Layer*> queryLayers() const {
        // From the topmost modal layer up (what is under a modal layer cannot be reached).
        std::vector<const Layer*> out;
        for (auto it = layers_.rbegin(); it != layers_.rend(); ++it) {
            if ((*it)->dismissing || !(*it)->content) continue;
            out.insert(out.begin(), it->get());
            if ((*it)->modal()) break;
        }
        return out;
    }
    bool mainTreeReachable() const {
        for (const auto& l : layers_)
            if (!l->dismissing && l->content && l->modal()) return false;
        return true;
    }
    // Overlays are wrapped in an "overlay" node framed by the viewport; other layers add their
    // nodes directly to the window.
    AccessibilityNode tree(bool includeHidden) const {
        AccessibilityNode window;
        window.role = "window";
        window.frame = {{0, 0}, viewport_};
        AccessCtx ctx{window.frame, includeHidden};
        if (root_ && mainTreeReachable()) root_->accessibility(ctx, window.children);
        for (const Layer* l : queryLayers()) {
            if (l->kind == Layer::Kind::overlay) {
                AccessibilityNode n;
                n.role = "overlay";
                n.frame = window.frame;
                l->content->accessibility(ctx, n.children);
                window.children.push_back(std::move(n));
            } else {
                l->content->accessibility(ctx, window.children);
            }
        }
        return window;
    }

    std::function<View()> rootFn_;
    const TextMeasurer& measurer_;
    const ImageSource& images_;
    std::shared_ptr<CoreLink> link_;
    // The size used until setViewport is called.
    Size viewport_{390, 844};
    EdgeInsets safeArea_;
    ColorScheme systemScheme_ = ColorScheme::light;
    std::optional<ColorScheme> preferred_, preferredNext_;
    bool preferredSeen_ = false;
    Color accent_ = Color::blue(), accentNext_ = Color::blue();
    bool accentSeen_ = false;
    std::function<void()> requestFrameFn_;
    bool frameRequested_ = false;
    // Starts dirty so the first update evaluates.
    bool dirty_ = true;
    bool evaluatedThisUpdate_ = false;
    bool transitionsRunning_ = false;
    bool spinner_ = false;
    // generation_ stamps records for the sweep; epoch_ goes into each layout context.
    std::uint64_t generation_ = 0;
    std::uint64_t epoch_ = 1;
    // Ordered, which the prefix scans from lower_bound rely on.
    std::map<std::string, std::shared_ptr<Record>, std::less<>> records_;
    RNodePtr root_;
    std::vector<PresentationRequest> requests_;
    std::vector<std::unique_ptr<Layer>> layers_;
    std::vector<std::function<void()>> pending_;
    std::vector<RNode*> placed_;
    // Paths of the nodes placed last update with their disappear actions.
    std::unordered_map<std::string, Action> shown_;
    std::vector<std::shared_ptr<Animator>> animators_;
    double now_ = 0;
    std::string pressed_;
    Gesture gesture_;
    std::uint64_t evaluations_ = 0;
    std::uint64_t bodyCalls_ = 0;
    OverlayId nextOverlay_ = 1;

    friend class SheetDrag;

private:
    // Callers have already checked that key starts with prefix: "/a" matches "/a" and "/a|chg" but
    // not "/ab".
    static bool under(const std::string& key, const std::string& prefix) {
        if (key.size() == prefix.size()) return true;
        const char c = key[prefix.size()];
        return c == '/' || c == '|';
    }
};

void SheetDrag::moved(Point delta, double) {
    if (!core_) return;
    for (auto& l : core_->layers_)
        if (l->key == key_ && !l->dismissing) {
            // Only downward offsets count; dragging up pins the sheet at 0 and stops any return
            // animation.
            l->dragOffset = std::max(0.0, delta.y);
            l->dragReturn.active = false;
        }
    core_->requestFrame();
}

void SheetDrag::ended(Point velocity, double time) {
    if (!core_) return;
    for (auto& l : core_->layers_) {
        if (l->key != key_ || l->dismissing) continue;
        const double height = std::max(1.0, l->card.height());
        // Dismisses past 30% of the card height or on a downward fling over 900 pt/s; a card 787
        // tall needs 236.1 pt.
        if (l->dragOffset > height * 0.3 || velocity.y > 900) {
            // Slide out from where the finger left it.
            const double hidden = core_->viewport_.height - (l->card.minY() - l->dragOffset);
            const double shownNow = std::clamp(1 - l->dragOffset / std::max(1.0, hidden), 0.0, 1.0);
            l->dragOffset = 0;
            l->progress.begin(shownNow, shownNow, time, 0);
            core_->dismissLayer(key_);
        } else {
            // A short drag springs back to 0 over 0.25 s.
            l->dragReturn.begin(l->dragOffset, 0, time, 0.25);
            l->dragOffset = 0;
        }
    }
    core_->requestFrame();
}

}  // namespace detail

// ----- Context ---------------------------------------------------------------------------------

using namespace detail;

// A cell with the same key and type is reused; otherwise make() builds one that replaces any cell
// of another type, and its changed callback marks the runtime dirty through the weak link.
std::shared_ptr<StateCellBase> Context::stateCell(std::string_view key, const std::type_info& type,
                                                  const std::function<std::shared_ptr<StateCellBase>()>& make) {
    auto& cells = impl_->rec.cells;
    auto it = cells.find(std::string(key));
    if (it != cells.end() && it->second.type == std::type_index(type)) return it->second.cell;
    auto cell = make();
    std::weak_ptr<CoreLink> weak = impl_->rec.link;
    cell->changed = [weak] {
        if (auto link = weak.lock(); link && link->core) link->core->markDirty();
    };
    cells.insert_or_assign(std::string(key), ComponentRecord::Cell{std::type_index(type), cell});
    return cell;
}

std::shared_ptr<void> Context::environmentLookup(const std::type_info& type) const {
    const std::type_index want(type);
    // Returns the first object of exactly that type in the chain, or null.
    for (auto o = impl_->env.objects; o; o = o->next)
        if (o->type == want) return o->object;
    return nullptr;
}

void Context::observe(const platform::ObservableObject& object) {
    auto& rec = impl_->rec;
    rec.observedNow.push_back(&object);
    // One subscription per object per record; repeated observes only add to observedNow.
    for (const auto& [obj, sub] : rec.observed)
        if (obj == &object) return;
    std::weak_ptr<CoreLink> weak = rec.link;
    rec.observed.emplace_back(&object, object.objectWillChange().subscribe([weak] {
        if (auto link = weak.lock(); link && link->core) link->core->markDirty();
    }));
}

std::function<void()> Context::dismiss() const {
    auto d = impl_->env.dismiss;
    // Calling the result when no dismiss is set does nothing.
    return [d] {
        if (d && *d) (*d)();
    };
}

ColorScheme Context::colorScheme() const { return impl_->r.colorScheme(); }
const std::string& Context::identity() const { return impl_->rec.identity; }

// ----- Query -----------------------------------------------------------------------------------

std::optional<Query> Query::parse(std::string_view text) {
    auto trim = [](std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
        return s;
    };
    // `text:"Save"#2` gives kind text, value Save, index 2; unquoted values split at the last '#',
    // so `id:row#3` gives row and 3 while `text:a#b` fails on the non-digit.
    text = trim(text);
    Query q;
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view kind = text.substr(0, colon);
    std::string_view rest = text.substr(colon + 1);
    if (kind == "text")
        q.kind = Kind::text;
    else if (kind == "symbol")
        q.kind = Kind::symbol;
    else if (kind == "image")
        q.kind = Kind::image;
    else if (kind == "id")
        q.kind = Kind::id;
    else
        return std::nullopt;
    if (!rest.empty() && rest.front() == '"') {
        // Quoted value: \" and \\ escapes.
        std::string value;
        std::size_t i = 1;
        bool closed = false;
        for (; i < rest.size(); ++i) {
            const char c = rest[i];
            if (c == '\\' && i + 1 < rest.size()) {
                value += rest[++i];
            } else if (c == '"') {
                closed = true;
                ++i;
                break;
            } else {
                value += c;
            }
        }
        if (!closed) return std::nullopt;
        q.value = std::move(value);
        // After the closing quote only whitespace and an optional #N may follow, so a quoted value
        // can contain '#'.
        rest = trim(rest.substr(i));
    } else {
        const auto hash = rest.rfind('#');
        q.value = std::string(trim(rest.substr(0, hash)));
        rest = hash == std::string_view::npos ? std::string_view{} : rest.substr(hash);
    }
    if (!rest.empty()) {
        // A bare '#' is rejected; indexes above 1000000 are rejected below, as is an empty value.
        if (rest.front() != '#' || rest.size() < 2) return std::nullopt;
        int n = 0;
        for (char c : rest.substr(1)) {
            if (c < '0' || c > '9') return std::nullopt;
            n = n * 10 + (c - '0');
            if (n > 1000000) return std::nullopt;
        }
        q.index = n;
    }
    if (q.value.empty()) return std::nullopt;
    return q;
}

bool Query::matches(const AccessibilityNode& n) const {
    switch (kind) {
        // Text matches only text nodes, tabs or leaves, so a container labelled like its child
        // does not match as well.
        case Kind::text: return n.label == value && (n.role == "text" || n.children.empty() || n.role == "tab");
        case Kind::symbol: return n.symbol == value;
        case Kind::image: return n.image == value;
        case Kind::id: return n.id == value;
    }
    return false;
}

namespace {
// Depth-first, parent before children, which is the order #N counts in.
void collect(const AccessibilityNode& n, const Query& q, std::vector<AccessibilityNode>& out) {
    if (q.matches(n)) out.push_back(n);
    for (const auto& c : n.children) collect(c, q, out);
}
}  // namespace

// ----- Runtime ---------------------------------------------------------------------------------

struct Runtime::Impl {
    Impl(std::function<View()> root, TextMeasurer& m, ImageSource& i) : core(std::move(root), m, i) {}
    RuntimeCore core;
};

Runtime::Runtime(std::function<View()> root, TextMeasurer& measurer, ImageSource& images)
    : impl_(std::make_unique<Impl>(std::move(root), measurer, images)) {}
Runtime::~Runtime() {
    if (currentOverlayHost() == this) setCurrentOverlayHost(nullptr);
}

void Runtime::setViewport(Size points, EdgeInsets safeArea) { impl_->core.setViewport(points, safeArea); }
Size Runtime::viewport() const { return impl_->core.viewport_; }
EdgeInsets Runtime::safeArea() const { return impl_->core.safeArea_; }
void Runtime::setSystemColorScheme(ColorScheme scheme) {
    if (impl_->core.systemScheme_ == scheme) return;
    impl_->core.systemScheme_ = scheme;
    impl_->core.markDirty();
}
ColorScheme Runtime::effectiveColorScheme() const { return impl_->core.effectiveScheme(); }
Rgba Runtime::accentColor() const { return impl_->core.accentRgba(); }
// Clearing the flag lets the new callback run at once when the tree is already dirty.
void Runtime::setRequestFrame(std::function<void()> requestFrame) {
    impl_->core.requestFrameFn_ = std::move(requestFrame);
    impl_->core.frameRequested_ = false;
    if (impl_->core.dirty_) impl_->core.requestFrame();
}
bool Runtime::update(double nowSeconds) { return impl_->core.update(nowSeconds); }
void Runtime::paint(Canvas& canvas) { impl_->core.paint(canvas); }
void Runtime::invalidate() { impl_->core.markDirty(); }
bool Runtime::needsUpdate() const { return impl_->core.dirty_ || impl_->core.frameRequested_; }

void Runtime::pointerDown(Point p, double time) { impl_->core.pointerDown(p, time); }
void Runtime::pointerMove(Point p, double time) { impl_->core.pointerMove(p, time); }
void Runtime::pointerUp(Point p, double time) { impl_->core.pointerUp(p, time); }
void Runtime::pointerCancel() { impl_->core.pointerCancel(); }
void Runtime::wheel(Point p, double dx, double dy) { impl_->core.wheel(p, dx, dy); }
void Runtime::key(Key key) { impl_->core.key(key); }

OverlayId Runtime::presentOverlay(View view) { return impl_->core.presentOverlay(std::move(view)); }
void Runtime::dismissOverlay(OverlayId id) { impl_->core.dismissOverlay(id); }

AccessibilityNode Runtime::accessibilityTree() const { return impl_->core.tree(false); }
std::vector<AccessibilityNode> Runtime::findAll(const Query& query) const {
    std::vector<AccessibilityNode> out;
    collect(impl_->core.tree(false), query, out);
    return out;
}
std::optional<AccessibilityNode> Runtime::find(const Query& query) const {
    auto all = findAll(query);
    // A negative or out-of-range index finds nothing.
    if (query.index < 0 || static_cast<std::size_t>(query.index) >= all.size()) return std::nullopt;
    return all[static_cast<std::size_t>(query.index)];
}
// Down and up at the same point and time, so a tap action under p fires without a frame between.
void Runtime::tapAt(Point p) {
    const double t = impl_->core.now_;
    pointerDown(p, t);
    pointerUp(p, t);
}

// Up to 400 rounds: each updates and searches the tree with hidden nodes included. Once found, the
// input layer or root reveals the frame until nothing changes, then the match must be visible.
// Until found, the scroll views under the screen's middle are paged by 60% of its height, failing
// when none moves.
bool Runtime::scrollToVisible(const Query& query) {
    auto& core = impl_->core;
    for (int attempt = 0; attempt < 400; ++attempt) {
        core.update(core.now_);
        std::vector<AccessibilityNode> hidden;
        collect(core.tree(true), query, hidden);
        if (query.index >= 0 && static_cast<std::size_t>(query.index) < hidden.size()) {
            const Rect target = hidden[static_cast<std::size_t>(query.index)].frame;
            bool changed = false;
            if (Layer* l = core.inputLayer())
                changed = l->content->reveal(target);
            else if (core.root_)
                changed = core.root_->reveal(target);
            if (!changed) {
                core.update(core.now_);
                return find(query).has_value();
            }
            continue;
        }
        // Not built yet: page the scroll views under the middle of the screen forward.
        const Point middle{core.viewport_.width / 2, core.viewport_.height / 2};
        HitChain chain;
        if (Layer* l = core.inputLayer())
            l->content->hitTest(middle, chain);
        else if (core.root_)
            core.root_->hitTest(middle, chain);
        bool moved = false;
        for (auto it = chain.nodes.rbegin(); it != chain.nodes.rend() && !moved; ++it)
            if (auto d = (*it)->dragProvider()) moved = d->wheel(0, core.viewport_.height * 0.6);
        if (!moved) return false;
    }
    return false;
}

std::uint64_t Runtime::evaluationCount() const { return impl_->core.evaluations_; }
std::uint64_t Runtime::bodyCallCount() const { return impl_->core.bodyCalls_; }
// Counts component records only, not change records.
std::size_t Runtime::stateCount() const {
    std::size_t n = 0;
    for (const auto& [key, rec] : impl_->core.records_)
        if (dynamic_cast<const ComponentRecord*>(rec.get())) ++n;
    return n;
}

}  // namespace orvane::ui
