#pragma once
// The host of a ui::Runtime on the Qt event loop, with or without a window: device
// class and viewport, frame scheduling (one frame per event-loop turn while
// something changed, an animation timer while something moves), the colour scheme,
// the foreground/background hooks, and headless rendering.

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/device.h"
#include "ui/qt/canvas.h"
#include "ui/qt/image_provider.h"
#include "ui/qt/text_measurer.h"
#include "ui/runtime.h"

namespace orvane::ui::qt {

enum class DeviceClass { phone, tablet };

struct DeviceProfile {
    platform::DeviceIdiom idiom;
    Size points;
    EdgeInsets safeArea;
};

DeviceProfile deviceProfile(DeviceClass device);
// "phone" or "tablet".
std::optional<DeviceClass> parseDeviceClass(std::string_view text);

// The desktop's colour scheme, read from the application palette.
ColorScheme desktopColorScheme();

class Host final : public QObject {
    Q_OBJECT
public:
    struct Options {
        DeviceClass device = DeviceClass::phone;
        // Natural sizes and pixels of bundle images; none: every image is missing.
        ImageSource* imageSource = nullptr;
        ImageProvider* imageProvider = nullptr;
        // Scale of the frame buffer the window shows (the screen's device pixel ratio).
        double scale = 1;
    };

    // Sets the device class (platform::setCurrentIdiom) and builds the runtime for `root`.
    Host(std::function<View()> root, Options options);
    ~Host() override;

    Runtime& runtime() { return *runtime_; }
    const DeviceProfile& device() const { return device_; }

    // Seconds on the runtime's clock: real time since the host started, unless a
    // clock is set (tests with virtual time).
    double now() const;
    void setClock(std::function<double()> clock);

    // --- frames
    // Runs a frame now if one is due: update, and paint when a frame buffer is shown.
    void runFrame();
    // Whether the runtime is animating or has changes waiting for a frame.
    bool busy() const;
    // The frame at the buffer scale, painted if stale. Null before the first frame.
    const QImage& frame();
    void setScale(double scale);
    void setViewportSize(Size points);
    // Updates and paints a new image of the whole viewport at `scale`, with every image
    // it shows decoded.
    QImage render(double scale);
    // A PNG of the viewport at 2×. Answers whether it was written.
    bool screenshot(const QString& path);

    // --- colour scheme
    void setSystemColorScheme(ColorScheme scheme);

    // --- lifecycle: background when hidden or minimised, foreground when back.
    void enterBackground();
    void enterForeground();
    bool inForeground() const { return foreground_; }

signals:
    // A new frame is ready to be shown.
    void frameReady();
    // The app came back after being in the background (not at start).
    void enteredForeground();
    void enteredBackground();

private:
    void scheduleFrame();
    void paintInto(QImage& image);

    DeviceProfile device_;
    std::unique_ptr<FakeImageSource> noImages_;
    CanvasResources resources_;
    std::unique_ptr<QtTextMeasurer> measurer_;
    std::unique_ptr<Runtime> runtime_;
    QElapsedTimer clockStart_;
    std::function<double()> clock_;
    QTimer animationTimer_;
    bool framePosted_ = false;
    bool animating_ = false;
    bool stale_ = true;
    double scale_ = 1;
    QImage frame_;
    bool foreground_ = true;
};

}  // namespace orvane::ui::qt
