/*
 * Wraps a Runtime so tests can step time by hand, look views up by query string and feed pointer
 * gestures. Counter adds a stateful component, and small helpers read labels and compare rects.
 * Every frame and gesture moves the shared `now` clock forward, so a test's calls must come in
 * time order. The constructor already runs one frame before any query.
 */
#pragma once
// Test fixture: a Runtime on the fake measurer and image source, driven frame by frame.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "ui/canvas.h"
#include "ui/runtime.h"
#include "ui/text_measurer.h"
#include "ui/ui.h"

namespace orvane::ui::testing {

class Harness {
public:
    // `measurer` and `images` are declared before `runtime`, so member order builds them before
    // they are passed in. The first frame runs at now = 1/60.
    explicit Harness(std::function<View()> root, Size viewport = {390, 844}, EdgeInsets safe = {})
        : runtime(std::move(root), measurer, images) {
        runtime.setRequestFrame([this] { ++frameRequests; });
        runtime.setViewport(viewport, safe);
        frame();
    }

    // One frame: update at the next time step.
    bool frame(double dt = 1.0 / 60) {
        now += dt;
        return runtime.update(now);
    }
    // Frames until nothing animates (at most `seconds`).
    void settle(double seconds = 3) {
        // Runs at most `seconds` × 60 frames and stops early once a frame reports no more work and
        // nothing is pending. The trailing frame applies any last change.
        for (double t = 0; t < seconds; t += 1.0 / 60)
            if (!frame() && !runtime.needsUpdate()) break;
        frame();
    }

    // A query that fails to parse gives nullopt, so has() is false, and frameOf() fails the test
    // and returns an empty Rect.
    std::optional<AccessibilityNode> find(const std::string& query) {
        auto q = Query::parse(query);
        if (!q) return std::nullopt;
        return runtime.find(*q);
    }
    Rect frameOf(const std::string& query) {
        auto n = find(query);
        EXPECT_TRUE(n.has_value()) << "no view for " << query;
        return n ? n->frame : Rect{};
    }
    bool has(const std::string& query) { return find(query).has_value(); }

    void tap(const std::string& query) {
        auto n = find(query);
        // ASSERT_TRUE returns from this void function on failure, so nothing is tapped.
        ASSERT_TRUE(n.has_value()) << "no view for " << query;
        runtime.tapAt(n->frame.center());
    }
    // Moves in `steps` equal parts of (to − from), each `seconds/steps` later, with an update
    // after each move. The release gets no update, so callers follow with frame() or settle().
    void drag(Point from, Point to, double seconds = 0.2, int steps = 12) {
        runtime.pointerDown(from, now);
        for (int i = 1; i <= steps; ++i) {
            now += seconds / steps;
            const double f = static_cast<double>(i) / steps;
            runtime.pointerMove({from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f}, now);
            runtime.update(now);
        }
        runtime.pointerUp(to, now);
    }

    RecordingCanvas paint() {
        RecordingCanvas canvas;
        runtime.paint(canvas);
        return canvas;
    }

    FakeTextMeasurer measurer;
    FakeImageSource images;
    Runtime runtime;
    int frameRequests = 0;
    double now = 0;
};

// Shows its own count with a button to raise it; `name` names the text's id.
struct Counter {
    std::string name;
    // The state "n" starts at 0 and each tap of "+name" raises it, so after one tap the text reads
    // "name=1".
    View body(Context& ctx) const {
        auto n = ctx.state<int>("n", 0);
        return HStack({TextVerbatim(name + "=" + std::to_string(n.get())).accessibilityIdentifier(name),
                       Button([n] { n.set(n.get() + 1); }, TextVerbatim("+" + name))});
    }
};

// The label of the view with id `id`, or "<none>".
inline std::string label(Harness& h, const std::string& id) {
    auto n = h.find("id:" + id);
    return n ? n->label : "<none>";
}

inline void expectRect(const Rect& actual, const Rect& expected, const std::string& what = "") {
    // Each edge and size may differ by at most 0.01.
    EXPECT_NEAR(actual.x(), expected.x(), 0.01) << what;
    EXPECT_NEAR(actual.y(), expected.y(), 0.01) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 0.01) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 0.01) << what;
}

}  // namespace orvane::ui::testing
