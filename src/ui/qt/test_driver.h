#pragma once
// In-process driver of a Host for tests and automation: finds on-screen views,
// taps, swipes, scrolls, runs the event loop (real or virtual time), takes screenshots.

#include <QImage>
#include <QString>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/dispatch.h"
#include "ui/qt/host.h"

namespace orvane::ui::qt {

enum class SwipeDirection { left, right, up, down };
std::optional<SwipeDirection> parseSwipeDirection(std::string_view text);

// The tree as JSON: role, label, symbol, image, id (when set), frame {x, y, width,
// height} in points, selected (when true), children (when any).
nlohmann::json toJson(const AccessibilityNode& node);

class TestDriver {
public:
    // Real time: pumping runs the Qt event loop for that long.
    explicit TestDriver(Host& host);
    // Virtual time: the host's clock and `queue` move only when pumped; frames run
    // every 16 ms of virtual time. `queue` should be the installed main queue.
    TestDriver(Host& host, platform::ManualMainQueue& queue);

    Host& host() { return host_; }

    // QUERY: text:"…", symbol:NAME, image:NAME or id:NAME, optionally #N.
    std::optional<AccessibilityNode> find(std::string_view query);
    std::vector<AccessibilityNode> findAll(std::string_view query);
    bool exists(std::string_view query) { return find(query).has_value(); }

    // Taps the centre of the visible part of the match. False when nothing matches.
    bool tap(std::string_view query);
    void tapAt(Point p);
    // A quick drag across most of the screen (or from the centre of the match),
    // then the motion settles. False when a query is given and matches nothing.
    bool swipe(SwipeDirection direction, std::optional<std::string_view> query = std::nullopt);
    // Scrolls until the match is fully visible; false when it cannot be found or shown.
    bool scrollTo(std::string_view query);

    // Runs the event loop (and the virtual queue) for `duration`, frames included.
    void pump(std::chrono::milliseconds duration);
    // Pumps until nothing animates, what is on screen stays the same for 200 ms (an
    // endless spinner), or `limit` passes.
    void settle(std::chrono::milliseconds limit = std::chrono::milliseconds(3000));

    QImage screenshot(double scale = 2) { return host_.render(scale); }
    bool screenshot(const QString& path) { return host_.screenshot(path); }
    AccessibilityNode tree();
    std::string treeJson() { return toJson(tree()).dump(); }

    // The last query that failed to parse or match, for messages.
    const std::string& lastError() const { return lastError_; }

private:
    void catchUp();
    std::optional<Query> parse(std::string_view query);

    Host& host_;
    platform::ManualMainQueue* queue_ = nullptr;
    double virtualNow_ = 0;
    std::string lastError_;
};

}  // namespace orvane::ui::qt
