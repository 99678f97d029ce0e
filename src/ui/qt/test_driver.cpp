/*
 * Drives a Host for UI tests: querying the accessibility tree, tapping, swiping, scrolling and
 * waiting for motion to stop. Constructed with a ManualMainQueue, it puts the host on a virtual
 * clock. pump then advances that clock and the queue in frame-sized steps. Without a queue, pump
 * runs the real event loop for the time asked. Actions call catchUp before and after, so queries
 * and input see the runtime's latest state. Failures leave a message in lastError_ and answer
 * false, nullopt or empty.
 */
#include "ui/qt/test_driver.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace orvane::ui::qt {
namespace {
using std::chrono::milliseconds;

// The largest virtual time step pump takes; a frame may run after each one.
constexpr milliseconds kFrame{16};
// A swipe is eight moves 12 ms apart, about 96 ms from press to release.
constexpr int kSwipeSteps = 8;
constexpr milliseconds kSwipeStepTime{12};

Rect visibleFrame(const AccessibilityNode& node, Size viewport) {
    // Only the on-screen part of a node counts, so taps land inside the viewport.
    return node.frame.intersection(Rect(0, 0, viewport.width, viewport.height));
}

}  // namespace

std::optional<SwipeDirection> parseSwipeDirection(std::string_view text) {
    if (text == "left") return SwipeDirection::left;
    if (text == "right") return SwipeDirection::right;
    if (text == "up") return SwipeDirection::up;
    if (text == "down") return SwipeDirection::down;
    return std::nullopt;
}

nlohmann::json toJson(const AccessibilityNode& node) {
    nlohmann::json j;
    j["role"] = node.role;
    if (!node.label.empty()) j["label"] = node.label;
    if (!node.symbol.empty()) j["symbol"] = node.symbol;
    if (!node.image.empty()) j["image"] = node.image;
    if (!node.id.empty()) j["id"] = node.id;
    // Frames are rounded to two decimals, e.g. 10.456 becomes 10.46. Empty strings, false
    // selection and empty children are left out of the JSON.
    auto round2 = [](double v) { return std::round(v * 100) / 100; };
    j["frame"] = {{"x", round2(node.frame.x())},
                  {"y", round2(node.frame.y())},
                  {"width", round2(node.frame.width())},
                  {"height", round2(node.frame.height())}};
    if (node.selected) j["selected"] = true;
    if (!node.children.empty()) {
        auto& children = j["children"] = nlohmann::json::array();
        for (const auto& child : node.children) children.push_back(toJson(child));
    }
    return j;
}

TestDriver::TestDriver(Host& host) : host_(host) {}

TestDriver::TestDriver(Host& host, platform::ManualMainQueue& queue) : host_(host), queue_(&queue) {
    // The virtual clock starts at the host's current time, so time seen by the runtime does not
    // jump backwards.
    virtualNow_ = host_.now();
    host_.setClock([this] { return virtualNow_; });
}

// Order matters: Qt events first, then tasks they queued, then a frame only if the runtime has
// pending changes.
void TestDriver::catchUp() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    if (queue_ != nullptr) queue_->runPending();
    if (host_.runtime().needsUpdate()) host_.runFrame();
}

std::optional<Query> TestDriver::parse(std::string_view query) {
    auto parsed = Query::parse(query);
    if (!parsed) lastError_ = "bad query: " + std::string(query);
    return parsed;
}

std::optional<AccessibilityNode> TestDriver::find(std::string_view query) {
    const auto parsed = parse(query);
    if (!parsed) return std::nullopt;
    catchUp();
    auto node = host_.runtime().find(*parsed);
    if (!node) lastError_ = "no match for " + std::string(query);
    return node;
}

std::vector<AccessibilityNode> TestDriver::findAll(std::string_view query) {
    const auto parsed = parse(query);
    if (!parsed) return {};
    catchUp();
    return host_.runtime().findAll(*parsed);
}

bool TestDriver::tap(std::string_view query) {
    const auto node = find(query);
    if (!node) return false;
    const Rect visible = visibleFrame(*node, host_.runtime().viewport());
    // The node exists but lies wholly outside the viewport.
    if (visible.isEmpty()) {
        lastError_ = "not on screen: " + std::string(query);
        return false;
    }
    tapAt(visible.center());
    return true;
}

void TestDriver::tapAt(Point p) {
    catchUp();
    host_.runtime().tapAt(p);
    catchUp();
}

bool TestDriver::swipe(SwipeDirection direction, std::optional<std::string_view> query) {
    const Size viewport = host_.runtime().viewport();
    Point centre{viewport.width / 2, viewport.height / 2};
    if (query) {
        const auto node = find(*query);
        if (!node) return false;
        const Rect visible = visibleFrame(*node, viewport);
        if (visible.isEmpty()) {
            lastError_ = "not on screen: " + std::string(*query);
            return false;
        }
        centre = visible.center();
    }
    catchUp();
    const bool horizontal = direction == SwipeDirection::left || direction == SwipeDirection::right;
    // Worked case: in a 390×844 viewport a left swipe from the centre covers 234 points. sign is
    // -1, so it starts at clamp(195+117)=312 and ends at clamp(312−234)=78, both at y=422.
    const double distance = horizontal ? viewport.width * 0.6 : viewport.height * 0.4;
    const double sign = (direction == SwipeDirection::left || direction == SwipeDirection::up) ? -1 : 1;
    // Start half the distance behind the centre, kept inside the screen.
    auto clampX = [&](double x) { return std::clamp(x, 1.0, viewport.width - 1); };
    auto clampY = [&](double y) { return std::clamp(y, 1.0, viewport.height - 1); };
    const Point start = horizontal ? Point{clampX(centre.x - sign * distance / 2), centre.y}
                                   : Point{centre.x, clampY(centre.y - sign * distance / 2)};
    const Point end = horizontal ? Point{clampX(start.x + sign * distance), start.y}
                                 : Point{start.x, clampY(start.y + sign * distance)};
    Runtime& runtime = host_.runtime();
    runtime.pointerDown(start, host_.now());
    // Each step first lets 12 ms pass, then moves to fraction i/8 of the way, so the last move
    // lands on `end`.
    for (int i = 1; i <= kSwipeSteps; ++i) {
        pump(kSwipeStepTime);
        const double t = static_cast<double>(i) / kSwipeSteps;
        runtime.pointerMove({start.x + (end.x - start.x) * t, start.y + (end.y - start.y) * t}, host_.now());
    }
    runtime.pointerUp(end, host_.now());
    // The release can start a fling or transition; settle waits for it before the swipe reports
    // success.
    settle();
    return true;
}

bool TestDriver::scrollTo(std::string_view query) {
    const auto parsed = parse(query);
    if (!parsed) return false;
    catchUp();
    const bool shown = host_.runtime().scrollToVisible(*parsed);
    catchUp();
    if (!shown) lastError_ = "cannot show " + std::string(query);
    return shown;
}

void TestDriver::pump(milliseconds duration) {
    if (queue_ != nullptr) {
        milliseconds left = duration;
        // do-while runs at least one step even for zero duration. For example, 40 ms becomes steps
        // of 16, 16 and 8.
        do {
            const milliseconds step = std::min(left, kFrame);
            virtualNow_ += static_cast<double>(step.count()) / 1000.0;
            queue_->advance(step);
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            // A frame runs only while the runtime is animating or has changes waiting.
            if (host_.busy()) host_.runFrame();
            left -= step;
        } while (left.count() > 0);
        return;
    }
    // Real-time mode: a nested event loop runs until the single-shot timer quits it.
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(duration.count()), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
    catchUp();
}

void TestDriver::settle(milliseconds limit) {
    // Done when nothing animates, or when what is on screen has stopped changing: a
    // spinner animates for ever without moving anything.
    constexpr milliseconds kStableFor{200};
    // Each round pumps 48 ms. The first round never counts as stable, since `last` starts empty.
    // After that, five equal trees in a row (48…240 ms) pass 200 ms and stop the wait. `limit`
    // caps the total.
    milliseconds spent{0}, stable{0};
    catchUp();
    std::string last;
    while (host_.busy() && spent < limit) {
        pump(kFrame * 3);
        spent += kFrame * 3;
        std::string now = treeJson();
        stable = now == last ? stable + kFrame * 3 : milliseconds{0};
        if (stable >= kStableFor) break;
        last = std::move(now);
    }
    catchUp();
}

AccessibilityNode TestDriver::tree() {
    // catchUp first so the tree reflects every change made so far.
    catchUp();
    return host_.runtime().accessibilityTree();
}

}  // namespace orvane::ui::qt
