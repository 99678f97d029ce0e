#include "ui/qt/host_window.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QTouchEvent>
#include <QWheelEvent>

#include <optional>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define ORVANE_HAVE_XCB 1
#endif

namespace orvane::ui::qt {

// Watches the display's events for the destruction of the window's native window. Qt keeps
// running a window whose native window another X client destroyed (a close by window id, a
// window manager's frame destroyed with the window inside): the app would go on with nothing
// on screen.
class HostWindow::NativeWatch final : public QAbstractNativeEventFilter {
public:
    explicit NativeWatch(HostWindow& window) : window_(window) {}

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
#ifdef ORVANE_HAVE_XCB
        if (eventType != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        // The high bit marks events sent by another client: only the server reports a destruction.
        if (event->response_type != XCB_DESTROY_NOTIFY) return false;
        const auto* destroyed = reinterpret_cast<const xcb_destroy_notify_event_t*>(event);
        if (window_.handle() != nullptr && destroyed->window == window_.winId()) window_.nativeWindowDestroyed();
#else
        (void)eventType;
        (void)message;
#endif
        return false;
    }

private:
    HostWindow& window_;
};

namespace {

// Points scrolled per wheel notch.
constexpr double kWheelNotchPoints = 40;

Point pointOf(const QPointF& p) { return {p.x(), p.y()}; }

std::optional<Key> keyOf(int qtKey) {
    switch (qtKey) {
        case Qt::Key_Escape: return Key::escape;
        case Qt::Key_Left: return Key::left;
        case Qt::Key_Right: return Key::right;
        case Qt::Key_Up: return Key::up;
        case Qt::Key_Down: return Key::down;
        case Qt::Key_Return:
        case Qt::Key_Enter: return Key::enter;
        case Qt::Key_Space: return Key::space;
        case Qt::Key_Tab: return Key::tab;
        default: return std::nullopt;
    }
}

}  // namespace

HostWindow::HostWindow(Host& host, QWindow* parent) : QRasterWindow(parent), host_(host) {
    setTitle(QStringLiteral("Orvane"));
    const Size size = host_.device().points;
    resize(static_cast<int>(size.width), static_cast<int>(size.height));
    setMinimumSize(QSize(320, 480));
    connect(&host_, &Host::frameReady, this, [this] { update(); });
    connect(this, &QWindow::windowStateChanged, this, &HostWindow::lifecycleChanged);
    connect(this, &QWindow::visibleChanged, this, &HostWindow::lifecycleChanged);
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        nativeWatch_ = std::make_unique<NativeWatch>(*this);
        QCoreApplication::instance()->installNativeEventFilter(nativeWatch_.get());
    }
}

HostWindow::~HostWindow() {
    // The filter removes itself from the application when destroyed; nothing reaches it after.
    nativeWatch_.reset();
    // QWindow's destructor hides the window: that is closing, not going to the background,
    // and this part of the object is gone by then.
    disconnect(this, nullptr, this, nullptr);
    disconnect(&host_, nullptr, this, nullptr);
}

void HostWindow::paintEvent(QPaintEvent*) {
    host_.setScale(devicePixelRatio());
    const QImage& frame = host_.frame();
    QPainter painter(this);
    painter.drawImage(QPointF(0, 0), frame);
}

void HostWindow::resizeEvent(QResizeEvent* event) {
    QRasterWindow::resizeEvent(event);
    host_.setViewportSize({static_cast<double>(width()), static_cast<double>(height())});
}

void HostWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    pressed_ = true;
    host_.runtime().pointerDown(pointOf(event->position()), host_.now());
}

void HostWindow::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) return;
    host_.runtime().pointerMove(pointOf(event->position()), host_.now());
}

void HostWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    host_.runtime().pointerUp(pointOf(event->position()), host_.now());
}

void HostWindow::touchEvent(QTouchEvent* event) {
    // One finger drives the pointer; further fingers are ignored.
    if (event->points().isEmpty()) return;
    const Point p = pointOf(event->points().front().position());
    switch (event->type()) {
        case QEvent::TouchBegin:
            pressed_ = true;
            host_.runtime().pointerDown(p, host_.now());
            break;
        case QEvent::TouchUpdate:
            if (pressed_) host_.runtime().pointerMove(p, host_.now());
            break;
        case QEvent::TouchEnd:
            if (pressed_) host_.runtime().pointerUp(p, host_.now());
            pressed_ = false;
            break;
        case QEvent::TouchCancel:
            pressed_ = false;
            host_.runtime().pointerCancel();
            break;
        default:
            break;
    }
    event->accept();
}

void HostWindow::wheelEvent(QWheelEvent* event) {
    double dx = 0, dy = 0;
    if (!event->pixelDelta().isNull()) {
        dx = -event->pixelDelta().x();
        dy = -event->pixelDelta().y();
    } else {
        dx = -event->angleDelta().x() / 120.0 * kWheelNotchPoints;
        dy = -event->angleDelta().y() / 120.0 * kWheelNotchPoints;
    }
    // A vertical-only wheel with Shift held scrolls sideways.
    if ((event->modifiers() & Qt::ShiftModifier) && dx == 0) std::swap(dx, dy);
    host_.runtime().wheel(pointOf(event->position()), dx, dy);
    event->accept();
}

void HostWindow::keyPressEvent(QKeyEvent* event) {
    if (const auto key = keyOf(event->key())) {
        host_.runtime().key(*key);
        event->accept();
        return;
    }
    QRasterWindow::keyPressEvent(event);
}

bool HostWindow::event(QEvent* event) {
    if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::PaletteChange) {
        host_.setSystemColorScheme(desktopColorScheme());
    }
    return QRasterWindow::event(event);
}

void HostWindow::nativeWindowDestroyed() {
    // Seen from inside the display's event processing: close on the next turn of the loop.
    if (nativeCloseQueued_) return;
    nativeCloseQueued_ = true;
    QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

void HostWindow::lifecycleChanged() {
    // Platforms report a minimise as a burst of state changes: act on the settled state,
    // once, on the next turn of the event loop.
    if (lifecycleCheckPosted_) return;
    lifecycleCheckPosted_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            lifecycleCheckPosted_ = false;
            if (!isVisible() || (windowStates() & Qt::WindowMinimized)) {
                host_.enterBackground();
            } else {
                host_.enterForeground();
            }
        },
        Qt::QueuedConnection);
}

}  // namespace orvane::ui::qt
