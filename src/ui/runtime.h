#pragma once
// The engine entry driven by a host (the Qt window, the headless renderer, tests).
//
// The host's loop: input and timers call the methods below; whenever something changed the
// runtime calls the request-frame callback (once until the next update), and the host posts ONE
// frame on the next event-loop turn: `update(now)` then `paint(canvas)`; while update returns
// true (an animation runs) the host keeps posting frames. Everything is main-thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/canvas.h"
#include "ui/geometry.h"
#include "ui/image_source.h"
#include "ui/style.h"
#include "ui/text_measurer.h"
#include "ui/view.h"

namespace orvane::ui {

enum class Key { escape, left, right, up, down, enter, space, tab };

using OverlayId = std::uint64_t;

// Full-screen views above everything (interstitial ad, rating card, permission prompts).
class OverlayHost {
public:
    virtual ~OverlayHost() = default;
    virtual OverlayId presentOverlay(View view) = 0;
    virtual void dismissOverlay(OverlayId id) = 0;
};

// The process's overlay host, installed by the app's runtime; none in tests that say so (a
// caller with no host shows nothing).
OverlayHost* currentOverlayHost();
void setCurrentOverlayHost(OverlayHost* host);

// One on-screen element as drivers see it.
struct AccessibilityNode {
    std::string role;    // text, image, symbol, button, link, tab, tabBar, navigationBar, backButton,
                         // scroll, pager, pageIndicator, list, picker, menuItem, alert, alertButton,
                         // sheet, overlay, progress, screen
    std::string label;   // text shown (texts, buttons with a text label, titles)
    std::string symbol;  // symbol name (symbols, tab items)
    std::string image;   // bundle image name (images)
    std::string id;      // explicit id / ForEach entry id / accessibilityIdentifier
    Rect frame;          // in points, window coordinates, clipped to what is visible
    bool selected = false;  // selected tab, current page, checked menu item
    std::vector<AccessibilityNode> children;
};

// text:"…", symbol:NAME, image:NAME, id:NAME, each optionally followed by #N (the N-th match in
// tree order, from 0).
struct Query {
    enum class Kind { text, symbol, image, id };
    Kind kind = Kind::text;
    std::string value;
    int index = 0;

    static std::optional<Query> parse(std::string_view text);
    bool matches(const AccessibilityNode& node) const;
};

class Runtime final : public OverlayHost {
public:
    Runtime(std::function<View()> root, TextMeasurer& measurer, ImageSource& images);
    ~Runtime() override;
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    // --- host setup
    void setViewport(Size points, EdgeInsets safeArea);
    Size viewport() const;
    EdgeInsets safeArea() const;
    void setSystemColorScheme(ColorScheme scheme);
    // The scheme the root is drawn in: the root's preferredColorScheme, else the system's.
    ColorScheme effectiveColorScheme() const;
    // The accent colour set at the root (blue when none), resolved for the effective scheme.
    Rgba accentColor() const;
    void setRequestFrame(std::function<void()> requestFrame);

    // --- frames
    // Re-evaluates if something changed, advances animations and momentum to `nowSeconds`, lays
    // out, runs onAppear/onChange actions. Returns true while something still animates.
    bool update(double nowSeconds);
    void paint(Canvas& canvas);
    // Marks the whole tree for re-evaluation (e.g. the device class changed).
    void invalidate();
    bool needsUpdate() const;

    // --- input, in points, window coordinates; `time` in seconds on the update() clock
    void pointerDown(Point p, double time);
    void pointerMove(Point p, double time);
    void pointerUp(Point p, double time);
    void pointerCancel();
    void wheel(Point p, double dx, double dy);
    void key(Key key);

    // --- platform overlays (above sheets and alerts)
    OverlayId presentOverlay(View view) override;
    void dismissOverlay(OverlayId id) override;

    // --- queries for drivers (after update)
    AccessibilityNode accessibilityTree() const;
    std::optional<AccessibilityNode> find(const Query& query) const;
    std::vector<AccessibilityNode> findAll(const Query& query) const;
    // A tap (down and up, no movement) at `p`.
    void tapAt(Point p);
    // Scrolls the enclosing scroll views (building lazy entries on the way) until a node
    // matching `query` is fully visible, if possible. Returns whether it is on screen.
    bool scrollToVisible(const Query& query);

    // --- statistics for tests and benchmarks
    std::uint64_t evaluationCount() const;   // root re-evaluations performed
    std::uint64_t bodyCallCount() const;     // component bodies evaluated, all time
    std::size_t stateCount() const;          // components with live state

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace orvane::ui
