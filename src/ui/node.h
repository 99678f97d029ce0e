#pragma once
// Internal: the two node trees of the engine.
//
// `Node` is what a View holds: an immutable description made by the builders. Evaluation turns
// the description into a tree of `RNode`s ("resolved nodes"): components are replaced by their
// bodies, environment modifiers are folded into the nodes below them, and every node knows its
// identity path. Layout, painting, hit-testing and the query tree work on RNodes only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "ui/canvas.h"
#include "ui/context.h"
#include "ui/geometry.h"
#include "ui/image_source.h"
#include "ui/runtime.h"
#include "ui/style.h"
#include "ui/text_measurer.h"
#include "ui/view.h"

namespace orvane::ui::detail {

// A size proposal: per axis unspecified (nullopt: "your ideal size"), a length, or infinity
// ("as much as you like").
struct Proposal {
    std::optional<double> width, height;
    static Proposal unspecified() { return {}; }
    static Proposal of(Size s) { return {s.width, s.height}; }
    std::optional<double> along(Axis a) const { return a == Axis::horizontal ? width : height; }
    std::optional<double> across(Axis a) const { return a == Axis::horizontal ? height : width; }
    static Proposal make(Axis a, std::optional<double> main, std::optional<double> cross) {
        return a == Axis::horizontal ? Proposal{main, cross} : Proposal{cross, main};
    }
    friend bool operator==(const Proposal&, const Proposal&) = default;
};

inline double along(Size s, Axis a) { return a == Axis::horizontal ? s.width : s.height; }
inline double across(Size s, Axis a) { return a == Axis::horizontal ? s.height : s.width; }
inline Size makeSize(Axis a, double main, double cross) {
    return a == Axis::horizontal ? Size{main, cross} : Size{cross, main};
}

struct EnvObject {
    std::type_index type;
    std::shared_ptr<void> object;
    const platform::ObservableObject* observable;
    std::shared_ptr<const EnvObject> next;
};

// The navigation stack enclosing a view, during evaluation.
class NavigationScope {
public:
    virtual ~NavigationScope() = default;
    // The tap action of a link at `linkPath` pushing `destination`. When the screen on top was
    // pushed by this same link, its destination is refreshed.
    virtual std::function<void()> linkAction(const std::string& linkPath, std::function<View()> destination) = 0;
};

// What a screen of a navigation stack asks of its bar.
struct ScreenPrefs {
    std::optional<std::string> title;
    std::optional<TitleDisplayMode> displayMode;
    std::optional<bool> barHidden;
    std::optional<std::vector<ToolbarItem>> toolbar;
};

// The environment handed down during evaluation.
struct Env {
    Font font = Font::body();
    std::optional<FontWeight> weight;
    std::optional<ShapeStyle> foreground;  // none: primary
    TextAlignment textAlignment = TextAlignment::leading;
    std::optional<int> lineLimit;
    std::shared_ptr<const EnvObject> objects;
    std::shared_ptr<const std::function<void()>> dismiss;
    std::shared_ptr<NavigationScope> navigation;  // also used by lazy entries built later
    ScreenPrefs* screen = nullptr;          // valid during evaluation only
    std::optional<Axis> stackAxis;           // for Spacer
    bool inList = false;

    Font effectiveFont() const { return weight ? font.weight(*weight) : font; }
    ShapeStyle foregroundOr(ShapeStyle fallback) const { return foreground ? *foreground : fallback; }
};

class RNode;
using RNodePtr = std::unique_ptr<RNode>;
class Resolver;
using Action = std::shared_ptr<const std::function<void()>>;

// Something that follows a drag (scroll views, pagers, sheets, the back swipe). Lives in a
// record, so it survives re-evaluation during the drag.
class DragProvider {
public:
    virtual ~DragProvider() = default;
    // Whether to take a drag that started at `start` and moved by `delta` (past the tap slop):
    // 0 no, 1 only when no enclosing provider takes it, 2 yes.
    virtual int accepts(Point start, Point delta) = 0;
    // Edge gestures are asked before everything else.
    virtual bool edgeGesture() const { return false; }
    virtual void moved(Point delta, double time) = 0;
    virtual void ended(Point velocity, double time) = 0;
    // A wheel turn in points of content offset (positive: towards the end). Returns whether used.
    virtual bool wheel(double, double) { return false; }
};

// Advanced once per frame while it returns true.
class Animator {
public:
    virtual ~Animator() = default;
    virtual bool step(double now) = 0;
};

class Node {
public:
    virtual ~Node() = default;
    // Appends the resolved nodes of this description (none, one, or several for a Group).
    virtual void resolve(Resolver& r, const Env& env, std::vector<RNodePtr>& out) const = 0;
};

// Resolves a View into exactly one node (several become a vertical stack, none an empty node).
RNodePtr resolveOne(Resolver& r, const View& view, const Env& env);
void resolveInto(Resolver& r, const View& view, const Env& env, std::vector<RNodePtr>& out);
RNodePtr makeEmptyRNode();
// Resolves `view` outside evaluation (lazy entries, pages) under `base` + "/" + `segment`.
RNodePtr resolveDeferred(Resolver& r, const std::string& base, const std::string& segment, const View& view, const Env& env);
RNodePtr makeVStackRNode(std::vector<RNodePtr> children, HorizontalAlignment a, double spacing);

// ---------------------------------------------------------------------------------------------
// Layout


struct LayoutCtx {
    const TextMeasurer* measurer = nullptr;
    const ImageSource* images = nullptr;
    Resolver* resolver = nullptr;   // to build lazy entries
    std::uint64_t epoch = 0;        // measurement caches are valid within one epoch
    Rect visible;                   // what the window shows of the current subtree (absolute)
    Rect safe;                      // the current safe area (absolute)
    Rect full;                      // how far ignoresSafeArea may extend (absolute)
    double now = 0;
    bool layoutChanged = false;     // set by lazy containers whose size estimate changed
    std::vector<class RNode*>* placed = nullptr;  // nodes with appear actions placed this pass
};

struct PaintCtx {
    Canvas* canvas = nullptr;
    ColorScheme scheme = ColorScheme::light;
    Rgba accent;
    double now = 0;
    std::string_view pressedPath;  // the control held down
    bool animating = false;        // set by painted nodes that animate (spinners)

    Rgba color(const Color& c) const { return c.resolve(scheme, &accent); }
    Paint paint(const ShapeStyle& style, const Rect& frame) const;
};

// One entry of the chain of nodes under a pointer, outermost first.
struct HitChain {
    std::vector<RNode*> nodes;
};

struct AccessCtx {
    Rect clip;            // visible region
    bool includeHidden;   // also nodes outside the clip (for scrolling to them)
};

class RNode {
public:
    virtual ~RNode() = default;

    // Size for a proposal (cached per layout epoch).
    Size measure(LayoutCtx& ctx, const Proposal& p);
    // The proposal this node answered `size` to in this epoch (the latest such), else `size`
    // itself. Placing children with it repeats the measurement that produced the size, so the
    // children's cached answers are reused.
    Proposal placementProposal(const LayoutCtx& ctx, Size size) const;
    // Places the node (and its subtree) in `frame`, absolute coordinates.
    virtual void place(LayoutCtx& ctx, const Rect& frame);
    virtual void paint(PaintCtx& ctx) const;
    // Appends the nodes under `p` (this first, then the hit children).
    virtual void hitTest(Point p, HitChain& chain);
    virtual void accessibility(const AccessCtx& ctx, std::vector<AccessibilityNode>& out) const;

    virtual bool isSpacer() const { return false; }
    virtual bool isEmpty() const { return false; }  // takes no place in stacks
    virtual double layoutPriority() const { return 0; }
    // Appear bookkeeping: nodes with appear/disappear actions report themselves when placed.
    virtual Action appearAction() const { return nullptr; }
    virtual Action disappearAction() const { return nullptr; }
    // Input: the action of a tap, the drags this node can take, keys, scrolling into view.
    virtual Action tapAction() const { return nullptr; }
    virtual std::shared_ptr<DragProvider> dragProvider() const { return nullptr; }
    // Offered innermost first; returns whether the key was used.
    virtual bool handleKey(Key key);
    // Scrolls so that `target` (absolute, as laid out now) becomes visible; returns whether any
    // offset changed.
    virtual bool reveal(const Rect& target);

    Rect frame;
    std::string path;  // identity (set for nodes that need it)
    std::vector<RNodePtr> children;

protected:
    virtual Size sizeThatFits(LayoutCtx& ctx, const Proposal& p) = 0;
    void paintChildren(PaintCtx& ctx) const;
    // Hit in the whole frame (controls, scroll views), then the children.
    void hitWholeFrame(Point p, HitChain& chain);
    // The same over `shown` (entries that do not overlap, such as lazy entries or pages).
    void hitWholeFrame(Point p, HitChain& chain, const std::vector<RNode*>& shown);

private:
    struct CacheEntry {
        Proposal p;
        Size s;
    };
    std::array<CacheEntry, 8> cache_{};
    std::uint64_t cacheEpoch_ = ~std::uint64_t{0};
    unsigned cacheCount_ = 0;
    unsigned cacheNext_ = 0;
};

// Clamp helpers
inline double clampTo(double v, std::optional<double> lo, std::optional<double> hi) {
    if (hi && v > *hi) v = *hi;
    if (lo && v < *lo) v = *lo;
    return v;
}

// Extends `frame` over the unsafe margins on `edges` where it touches the safe area's boundary.
Rect extendIntoUnsafe(const LayoutCtx& ctx, const Rect& frame, Edge edges);

// ---------------------------------------------------------------------------------------------
// Evaluation services (implemented by the runtime)

class ContextImpl;

struct PresentationRequest {
    enum class Kind { sheet, alert };
    Kind kind;
    std::string path;  // the presenting modifier's identity
    Binding<bool> isPresented = Binding<bool>::constant(false);
    std::function<View()> content;                  // sheet
    std::function<void()> onDismiss;                // sheet
    std::string title;                              // alert
    std::vector<AlertButton> buttons;               // alert
    View message;                                   // alert
    Env env;
};

// Lets records and actions reach the runtime while it exists.
struct CoreLink {
    Resolver* core = nullptr;
};

struct Record {
    virtual ~Record() = default;
    std::uint64_t generation = 0;
    std::shared_ptr<CoreLink> link;  // set by the runtime when stored
};

class Resolver {
public:
    virtual ~Resolver() = default;

    // The identity path being resolved; segments are appended with PathScope.
    std::string path;
    struct PathScope {
        PathScope(Resolver& r, std::string_view segment) : r_(r), size_(r.path.size()) {
            r.path += '/';
            r.path += segment;
        }
        ~PathScope() { r_.path.resize(size_); }
        PathScope(const PathScope&) = delete;
        PathScope& operator=(const PathScope&) = delete;

    private:
        Resolver& r_;
        std::size_t size_;
    };

    virtual const TextMeasurer& measurer() const = 0;
    virtual const ImageSource& images() const = 0;

    // A record of type T under `key` (made on first use), marked alive for this evaluation.
    template <class T>
    std::shared_ptr<T> record(const std::string& key) {
        auto existing = findRecord(key);
        if (auto typed = std::dynamic_pointer_cast<T>(existing)) {
            touch(*typed);
            return typed;
        }
        auto made = std::make_shared<T>();
        storeRecord(key, made);
        return made;
    }
    virtual std::shared_ptr<Record> findRecord(const std::string& key) = 0;
    virtual void storeRecord(const std::string& key, std::shared_ptr<Record> record) = 0;
    virtual void touch(Record& record) = 0;
    // Keeps every record under `prefix` alive without evaluating it.
    virtual void keepAlive(const std::string& prefix) = 0;
    // Drops every record under `prefix` now.
    virtual void dropPrefix(const std::string& prefix) = 0;

    virtual View evaluateComponent(std::type_index type, const std::function<View(Context&)>& body,
                                   const Env& env) = 0;
    virtual void checkChange(std::type_index type, const std::shared_ptr<const void>& value,
                             bool (*equal)(const void*, const void*),
                             const std::function<void(const void*)>& action) = 0;
    virtual void present(PresentationRequest request) = 0;
    virtual void setPreferredColorScheme(std::optional<ColorScheme> scheme) = 0;
    virtual void setAccentColor(const Color& color) = 0;
    virtual void markDirty() = 0;
    virtual void requestFrame() = 0;
    virtual void openMenu(const std::string& path, Rect anchor, std::vector<View> options, int selected,
                          std::function<void(int)> select, Env env) = 0;
    virtual double now() const = 0;
    virtual void animate(std::shared_ptr<Animator> animator) = 0;
    virtual std::string_view pressedPath() const = 0;
    virtual ColorScheme colorScheme() const = 0;
    virtual EdgeInsets deviceSafeArea() const = 0;
    virtual std::shared_ptr<CoreLink> coreLink() const = 0;
};

// Names a group in the query tree around the nodes of `view` (e.g. "tab", "navigationBar").
View withRole(View view, std::string role, std::string label = {}, bool selected = false);
// The role node itself, around one resolved node.
RNodePtr makeRoleRNode(std::string role, std::string label, bool selected, RNodePtr child);

// A small ease-out animation of one value.
struct Tween {
    double from = 0, to = 0, start = 0, duration = 0.3;
    bool active = false;
    void begin(double f, double t, double time, double d = 0.3) {
        from = f;
        to = t;
        start = time;
        duration = d;
        active = true;
    }
    double value(double time) const;
    bool finished(double time) const { return !active || time >= start + duration; }
};

// Identity segment for a component type.
std::string typeSegment(std::type_index type);

// Builds the Paint of a style inside `frame`.
Paint toPaint(const ShapeStyle& style, const Rect& frame, ColorScheme scheme, const Rgba& accent);

// Concatenated label texts of a subtree (for buttons in the query tree).
std::string collectLabel(const std::vector<AccessibilityNode>& nodes);

}  // namespace orvane::ui::detail
