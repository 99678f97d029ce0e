/*
 * Drives a Runtime from the Qt event loop and renders its views into images. Requests for a frame
 * are merged into one queued runFrame. runFrame advances the runtime to the current clock time,
 * runs a 16 ms timer while the runtime reports animation, marks the cached frame stale and emits
 * frameReady. frame() repaints the cached image only when it is stale or its size changed, while
 * render() paints a new image and waits for pending image decodes. The constructor sets up fonts,
 * text measurement, images and the runtime before scheduling the first frame.
 */
#include "ui/qt/host.h"

#include <QGuiApplication>
#include <QMetaObject>
#include <QPalette>

#include <algorithm>
#include <cmath>

#include "ui/qt/fonts.h"

namespace orvane::ui::qt {
namespace {
constexpr int kAnimationIntervalMs = 16;

QColor backgroundOf(ColorScheme scheme) {
    const Rgba c = systemColorValue(SystemColor::systemBackground, scheme);
    // Alpha is forced to 1 so the frame background is opaque.
    return QColor::fromRgbF(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b), 1);
}
}  // namespace

DeviceProfile deviceProfile(DeviceClass device) {
    if (device == DeviceClass::tablet) return {platform::DeviceIdiom::pad, {820, 1180}, {24, 0, 20, 0}};
    return {platform::DeviceIdiom::phone, {390, 844}, {47, 0, 34, 0}};
}

std::optional<DeviceClass> parseDeviceClass(std::string_view text) {
    if (text == "phone") return DeviceClass::phone;
    if (text == "tablet") return DeviceClass::tablet;
    return std::nullopt;
}

ColorScheme desktopColorScheme() {
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    // A window colour darker than mid lightness is taken as a dark desktop.
    return window.lightnessF() < 0.5 ? ColorScheme::dark : ColorScheme::light;
}

Host::Host(std::function<View()> root, Options options)
    : device_(deviceProfile(options.device)), scale_(options.scale > 0 ? options.scale : 1) {
    // The idiom is set before the runtime is built, and fonts are registered before the text
    // measurer can use them.
    platform::setCurrentIdiom(device_.idiom);
    loadFonts();
    resources_.images = options.imageProvider;
    measurer_ = std::make_unique<QtTextMeasurer>(resources_.layouts);
    ImageSource* images = options.imageSource;
    // Without an image source, the host creates and owns a FakeImageSource, so the runtime always
    // gets one.
    if (images == nullptr) {
        noImages_ = std::make_unique<FakeImageSource>();
        images = noImages_.get();
    }
    clockStart_.start();
    runtime_ = std::make_unique<Runtime>(std::move(root), *measurer_, *images);
    runtime_->setViewport(device_.points, device_.safeArea);
    runtime_->setSystemColorScheme(desktopColorScheme());
    runtime_->setRequestFrame([this] { scheduleFrame(); });
    setCurrentOverlayHost(runtime_.get());
    if (options.imageProvider != nullptr) {
        // A finished decode only marks the frame stale and emits frameReady; frame() then
        // repaints, updating the runtime first if it needs it.
        options.imageProvider->setReadyCallback([this] {
            stale_ = true;
            emit frameReady();
        });
    }
    animationTimer_.setTimerType(Qt::PreciseTimer);
    animationTimer_.setInterval(kAnimationIntervalMs);
    connect(&animationTimer_, &QTimer::timeout, this, &Host::runFrame);
    scheduleFrame();
}

Host::~Host() {
    // The ready callback captures this, so it is cleared before the host goes away.
    if (resources_.images != nullptr) resources_.images->setReadyCallback(nullptr);
    // The runtime may call back while it is torn down.
    if (runtime_) runtime_->setRequestFrame(nullptr);
}

double Host::now() const {
    // An injected clock, when set, replaces the elapsed-time clock; both give seconds.
    if (clock_) return clock_();
    return static_cast<double>(clockStart_.nsecsElapsed()) / 1e9;
}

void Host::setClock(std::function<double()> clock) { clock_ = std::move(clock); }

void Host::scheduleFrame() {
    // While a frame is posted, further calls do nothing until runFrame clears the flag.
    if (framePosted_) return;
    framePosted_ = true;
    QMetaObject::invokeMethod(this, [this] { runFrame(); }, Qt::QueuedConnection);
}

void Host::runFrame() {
    // Cleared first, so requests made during the update post another frame.
    framePosted_ = false;
    animating_ = runtime_->update(now());
    stale_ = true;
    if (animating_) {
        // While animating, the timer runs further frames every 16 ms in addition to queued
        // requests.
        if (!animationTimer_.isActive()) animationTimer_.start();
    } else {
        animationTimer_.stop();
    }
    emit frameReady();
}

bool Host::busy() const { return framePosted_ || animating_ || runtime_->needsUpdate(); }

void Host::paintInto(QImage& image) {
    QtCanvas canvas(image, resources_, backgroundOf(runtime_->effectiveColorScheme()));
    runtime_->paint(canvas);
}

const QImage& Host::frame() {
    const QSize pixels(static_cast<int>(std::lround(device_.points.width * scale_)),
                       static_cast<int>(std::lround(device_.points.height * scale_)));
    // The image is reallocated when the viewport or scale changes its pixel size: 390 × 844 points
    // at scale 2 give 780 × 1688 pixels.
    if (frame_.size() != pixels) {
        frame_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        frame_.setDevicePixelRatio(scale_);
        stale_ = true;
    }
    if (stale_) {
        // Brings the runtime up to date first when it asks for it, for example after an
        // image-ready callback that did not run a frame.
        if (runtime_->needsUpdate()) runtime_->update(now());
        paintInto(frame_);
        stale_ = false;
    }
    return frame_;
}

void Host::setScale(double scale) {
    // Non-positive or unchanged scales are ignored; no frame is scheduled, and the next frame()
    // call repaints at the new pixel size.
    if (scale <= 0 || scale == scale_) return;
    scale_ = scale;
    stale_ = true;
}

void Host::setViewportSize(Size points) {
    // Unchanged or empty sizes are ignored.
    if (points == device_.points || points.width <= 0 || points.height <= 0) return;
    device_.points = points;
    runtime_->setViewport(points, device_.safeArea);
    stale_ = true;
    scheduleFrame();
}

QImage Host::render(double scale) {
    runtime_->update(now());
    QImage image(static_cast<int>(std::lround(device_.points.width * scale)),
                 static_cast<int>(std::lround(device_.points.height * scale)), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // The decode count taken before painting shows whether decodes finished during this render.
    const std::size_t decodedBefore = resources_.images != nullptr ? resources_.images->decodeCount() : 0;
    paintInto(image);
    if (resources_.images != nullptr) {
        // Images asked for by this render may still be decoding: let them finish, and draw
        // again only when some did.
        resources_.images->waitIdle();
        if (resources_.images->decodeCount() != decodedBefore) paintInto(image);
    }
    return image;
}

bool Host::screenshot(const QString& path) {
    if (path.isEmpty()) return false;
    QImage image = render(2);
    // Rendered at 2 pixels per point; only the ratio is reset, and the pixel data is unchanged.
    image.setDevicePixelRatio(1);
    return image.save(path, "PNG");
}

void Host::setSystemColorScheme(ColorScheme scheme) {
    runtime_->setSystemColorScheme(scheme);
    stale_ = true;
    scheduleFrame();
}

void Host::enterBackground() {
    // The signal is emitted only on an actual change; repeated calls do nothing.
    if (!foreground_) return;
    foreground_ = false;
    emit enteredBackground();
}

void Host::enterForeground() {
    if (foreground_) return;
    foreground_ = true;
    emit enteredForeground();
    scheduleFrame();
}

}  // namespace orvane::ui::qt
