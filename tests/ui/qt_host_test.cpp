/*
 * Tests the Qt host that runs a view tree headless or in a window. It covers viewport size and
 * idiom per device class, light and dark pixels, one frame for many changes in a turn, and
 * foreground and background reports. It also covers how the window turns mouse and wheel input
 * into runtime input, and how the test driver finds, taps, scrolls and swipes. Most tests build a
 * Host from the Sample view. The fixture installs its own manual queue as the platform main queue
 * before each test and removes it after, so driver settling and delayed work run on a queue the
 * test owns.
 */
#include "ui/qt/host.h"

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QWheelEvent>

#include <string>

#include "qt_test_app.h"
#include "ui/qt/host_window.h"
#include "ui/qt/test_driver.h"
#include "ui/ui.h"

namespace orvane::ui::qt {
namespace {
using namespace std::chrono_literals;

// Two coloured squares on the system background, a counter button, and a long lazy list.
struct Sample {
    // The count lives in context state, starting at 0; the button's closure captures the state
    // handle, so a tap re-evaluates the body with "Count 1". The view ignores the safe area and
    // adds 47 points of top padding, which puts the squares at y 47 to 147.
    View body(Context& ctx) const {
        auto count = ctx.state<int>("count", 0);
        return VStack(HorizontalAlignment::leading, 0,
                      {HStack(VerticalAlignment::top, 0,
                              {Rectangle().foregroundStyle(Color::red()).frame(100, 100),
                               Rectangle().foregroundStyle(Color::blue()).frame(100, 100), Spacer()}),
                       TextVerbatim("Count " + std::to_string(count.get())),
                       Button([count] { count.set(count.get() + 1); }, TextVerbatim("Increment")),
                       ScrollView(Axis::vertical, true,
                                  LazyVStack(HorizontalAlignment::leading, 0,
                                             ForEach(
                                                 100, [](std::size_t i) { return std::to_string(i); },
                                                 [](std::size_t i) {
                                                     // Each row spans the full width and is at least 44
                                                     // points tall, so 100 rows need at least 4400
                                                     // points, far more than the 844-point phone screen.
                                                     // Lazy rows far below are therefore not built until
                                                     // scrolled to.
                                                     return TextVerbatim("Row " + std::to_string(i))
                                                         .frame(FrameBounds{.maxWidth = infinity, .minHeight = 44,
                                                                            .alignment = Alignment::leading});
                                                 })))})
            .padding(Edge::top, 47)
            .ignoresSafeArea();
    }
};

// The root-view factory that each Host below is built from.
View sample() { return component<Sample>(); }

// Looks up the scheme-dependent value of the system colour and drops alpha, so it can be compared
// with an opaque rendered pixel.
QColor colourOf(SystemColor c, ColorScheme scheme) {
    const Rgba v = systemColorValue(c, scheme);
    return QColor::fromRgbF(static_cast<float>(v.r), static_cast<float>(v.g), static_cast<float>(v.b));
}

::testing::AssertionResult sameColour(const QColor& a, const QColor& b) {
    // Allows a difference of up to 2 per 0–255 channel, absorbing rounding between the float
    // colour value and 8-bit pixels.
    if (std::abs(a.red() - b.red()) <= 2 && std::abs(a.green() - b.green()) <= 2 && std::abs(a.blue() - b.blue()) <= 2)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a.name().toStdString() << " vs " << b.name().toStdString();
}

// The number of the topmost "Row N" on screen, or -1.
int topRow(const AccessibilityNode& node) {
    // Visits the whole tree depth first and keeps the "Row N" label with the smallest y, skipping
    // zero-height nodes; substr(4) drops "Row ". For example, rows at y -10 and 34 give the one at
    // -10, since a row partly above the top still counts as topmost.
    int best = -1;
    double bestY = infinity;
    // The lambda takes itself as a parameter because a lambda cannot name itself to recurse.
    auto visit = [&](auto& self, const AccessibilityNode& n) -> void {
        if (n.label.rfind("Row ", 0) == 0 && n.frame.height() > 0 && n.frame.y() < bestY) {
            bestY = n.frame.y();
            best = std::stoi(n.label.substr(4));
        }
        for (const auto& c : n.children) self(self, c);
    };
    visit(visit, node);
    return best;
}

class HostTest : public ::testing::Test {
protected:
    // A Qt GUI application must exist before any Host or window is made. The queue is uninstalled
    // in TearDown so no later code reaches this fixture's destroyed queue.
    void SetUp() override {
        testing::ensureGuiApp();
        platform::setMainQueue(&queue);
    }
    void TearDown() override { platform::setMainQueue(nullptr); }

    // Counts the emissions of a signal of `host`.
    template <class Signal>
    static std::shared_ptr<int> counter(Host& host, Signal signal) {
        auto count = std::make_shared<int>(0);
        // The host is the connection's context object, so the slot is dropped with the host. The
        // shared count outlives the host, so it can still be read afterwards.
        QObject::connect(&host, signal, &host, [count] { ++*count; });
        return count;
    }

    platform::ManualMainQueue queue;
};

TEST_F(HostTest, DeviceClassesSizeTheViewportAndSetTheIdiom) {
    // The shots are at scale 2: 780x1688 pixels is a 390x844-point viewport, and 1640x2360 is
    // 820x1180 points.
    struct Case {
        DeviceClass device;
        platform::DeviceIdiom idiom;
        QSize shot;
        EdgeInsets safe;
    } cases[] = {{DeviceClass::phone, platform::DeviceIdiom::phone, {780, 1688}, {47, 0, 34, 0}},
                 {DeviceClass::tablet, platform::DeviceIdiom::pad, {1640, 2360}, {24, 0, 20, 0}}};
    for (const auto& c : cases) {
        Host host(sample, {.device = c.device});
        EXPECT_EQ(platform::currentIdiom(), c.idiom);
        EXPECT_EQ(host.runtime().safeArea(), c.safe);
        EXPECT_EQ(host.render(2).size(), c.shot);
    }
    EXPECT_EQ(parseDeviceClass("tablet"), DeviceClass::tablet);
    EXPECT_EQ(parseDeviceClass("phone"), DeviceClass::phone);
    // A name outside the known device classes yields an empty optional rather than a default.
    EXPECT_FALSE(parseDeviceClass("watch").has_value());
}

TEST_F(HostTest, RendersHeadlessInLightAndDark) {
    for (const ColorScheme scheme : {ColorScheme::light, ColorScheme::dark}) {
        SCOPED_TRACE(scheme == ColorScheme::light ? "light" : "dark");
        // A fresh host per scheme, so neither render depends on the other's state.
        Host host(sample, {});
        host.setSystemColorScheme(scheme);
        const QImage shot = host.render(2);
        ASSERT_EQ(shot.size(), QSize(780, 1688));
        // Points (50, 97) and (150, 97): the centres of the two squares below the 47-point inset.
        EXPECT_TRUE(sameColour(shot.pixelColor(100, 194), colourOf(SystemColor::red, scheme)));
        EXPECT_TRUE(sameColour(shot.pixelColor(300, 194), colourOf(SystemColor::blue, scheme)));
        // Pixel (700, 194) is point (350, 97), right of the blue square, where the Spacer leaves
        // the system background showing.
        EXPECT_TRUE(sameColour(shot.pixelColor(700, 194), colourOf(SystemColor::systemBackground, scheme)));
    }
}

TEST_F(HostTest, ChangesInOneTurnMakeOneFrame) {
    Host host(sample, {});
    TestDriver driver(host, queue);
    // Settling first keeps start-up frames and evaluations out of the counts taken next.
    driver.settle();
    const auto frames = counter(host, &Host::frameReady);
    const auto evaluations = host.runtime().evaluationCount();
    for (int i = 0; i < 5; ++i) host.runtime().invalidate();
    // The second turn gives any extra frame a chance to be emitted, so the count of 1 shows that
    // the five invalidations were merged rather than merely delayed.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(*frames, 1);
    EXPECT_EQ(host.runtime().evaluationCount(), evaluations + 1);
}

TEST_F(HostTest, BackgroundAndForegroundAreReportedOncePerChange) {
    Host host(sample, {});
    const auto foreground = counter(host, &Host::enteredForeground);
    const auto background = counter(host, &Host::enteredBackground);
    // Each hook emits only when the state actually changes, so repeated calls are ignored.
    host.enterForeground();  // already in the foreground at start
    EXPECT_EQ(*foreground, 0);
    host.enterBackground();
    host.enterBackground();
    host.enterForeground();
    host.enterForeground();
    EXPECT_EQ(*background, 1);
    EXPECT_EQ(*foreground, 1);

    // The window's hide / show and minimise / restore call the same hooks (once per change,
    // however many state changes the platform reports); closing the window is not backgrounding.
    {
        HostWindow window(host);
        EXPECT_EQ(window.title(), "Orvane");
        // The window opens at the phone's 390x844-point viewport size.
        EXPECT_EQ(window.size(), QSize(390, 844));
        window.show();
        QCoreApplication::processEvents();
        window.hide();
        QCoreApplication::processEvents();
        EXPECT_EQ(*background, 2);
        window.show();
        QCoreApplication::processEvents();
        EXPECT_EQ(*foreground, 2);
        window.showMinimized();
        QCoreApplication::processEvents();
        EXPECT_EQ(*background, 3);
        window.showNormal();
        QCoreApplication::processEvents();
        EXPECT_EQ(*foreground, 3);
    }
    // Destroying the window leaves the background count at 3.
    EXPECT_EQ(*background, 3);
}

TEST_F(HostTest, WindowTurnsMouseAndKeysIntoRuntimeInput) {
    Host host(sample, {});
    HostWindow window(host);
    window.show();
    TestDriver driver(host, queue);
    const auto button = driver.find("text:\"Increment\"");
    ASSERT_TRUE(button.has_value());
    // Accessibility frames are in points, and the window is 390x844 points, so a frame's centre is
    // also the window position to click.
    const QPointF at(button->frame.midX(), button->frame.midY());
    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &press);
    QCoreApplication::sendEvent(&window, &release);
    driver.settle();
    EXPECT_TRUE(driver.exists("text:\"Count 1\""));

    const double before = driver.find("text:\"Row 5\"")->frame.y();
    const QPointF inList(100, 600);
    // An angle delta of -120 is one notch downward; the check below expects it to move the list
    // content up by 40 points.
    QWheelEvent wheel(inList, inList, QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&window, &wheel);
    driver.settle();
    EXPECT_NEAR(driver.find("text:\"Row 5\"")->frame.y(), before - 40, 0.01) << "wheel down scrolls the list";
}

TEST_F(HostTest, DriverFindsTapsScrollsAndSwipes) {
    Host host(sample, {});
    TestDriver driver(host, queue);
    driver.settle();
    EXPECT_TRUE(driver.exists("text:\"Count 0\""));
    EXPECT_FALSE(driver.tap("text:\"Nope\""));
    // The error names the unmatched query; "nonsense" fails too because it is not a query the
    // driver can match.
    EXPECT_EQ(driver.lastError(), "no match for text:\"Nope\"");
    EXPECT_FALSE(driver.tap("nonsense"));
    EXPECT_TRUE(driver.tap("text:\"Increment\""));
    driver.settle();
    EXPECT_TRUE(driver.exists("text:\"Count 1\""));

    EXPECT_FALSE(driver.exists("text:\"Row 80\"")) << "lazy rows far below are not built";
    // scrollTo scrolls until the lazy row is built and lies within the 0 to 844 point screen,
    // which the two checks below confirm.
    EXPECT_TRUE(driver.scrollTo("text:\"Row 80\""));
    const auto row = driver.find("text:\"Row 80\"");
    ASSERT_TRUE(row.has_value());
    EXPECT_GE(row->frame.y(), 0);
    EXPECT_LE(row->frame.maxY(), 844);

    // Swipes move the content with the finger, with momentum.
    const int shown = topRow(driver.tree());
    // A downward swipe drags the content down, bringing earlier rows to the top, so the top row
    // number falls.
    EXPECT_TRUE(driver.swipe(SwipeDirection::down));
    const int afterDown = topRow(driver.tree());
    EXPECT_LT(afterDown, shown);
    // This swipe starts on a row two below the current top and must end with later rows on top; a
    // start query with no match makes the swipe fail.
    EXPECT_TRUE(driver.swipe(SwipeDirection::up, "text:\"Row " + std::to_string(afterDown + 2) + "\""));
    EXPECT_GT(topRow(driver.tree()), afterDown);
    EXPECT_FALSE(driver.swipe(SwipeDirection::up, "text:\"Nope\""));

    const auto json = toJson(driver.tree());
    // The root frame is the 390-point-wide phone viewport.
    EXPECT_EQ(json["frame"]["width"], 390);
    EXPECT_NE(driver.treeJson().find("\"label\":\"Count 1\""), std::string::npos);
}

TEST_F(HostTest, SettlingDoesNotWaitForAnEndlessSpinner) {
    Host host([] { return VStack({ProgressView(), TextVerbatim("Loading")}); }, {});
    TestDriver driver(host, queue);
    // The first settle lets the spinner view be built before it is painted.
    driver.settle();
    driver.screenshot(1);  // painted once, the spinner turns
    const auto start = queue.now();
    // The host stays busy for as long as the spinner turns. Settling must stop well short of its
    // 5-second budget in queue time rather than wait for busy to clear.
    driver.settle(std::chrono::milliseconds(5000));
    EXPECT_TRUE(host.busy()) << "the spinner still turns";
    EXPECT_LT(queue.now() - start, std::chrono::milliseconds(1000));
}

}  // namespace
}  // namespace orvane::ui::qt
