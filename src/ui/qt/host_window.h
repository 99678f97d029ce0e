#pragma once
// The app's one window: shows the host's frames and turns mouse, touch, wheel and
// key input into runtime events; follows the desktop's colour scheme; reports
// minimise / hide and restore as background and foreground; closes when the display
// destroys its native window from outside.

#include <QRasterWindow>

#include <memory>

#include "ui/qt/host.h"

namespace orvane::ui::qt {

class HostWindow final : public QRasterWindow {
    Q_OBJECT
public:
    // Sized for the host's device class, titled "Orvane".
    explicit HostWindow(Host& host, QWindow* parent = nullptr);
    ~HostWindow() override;

    Host& host() { return host_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void touchEvent(QTouchEvent* event) override;
    bool event(QEvent* event) override;

private:
    class NativeWatch;

    void lifecycleChanged();
    // The native window is gone (destroyed by another client or with a window manager that
    // held it): close as the window manager's close button would, so the app ends normally.
    void nativeWindowDestroyed();

    Host& host_;
    bool pressed_ = false;
    bool lifecycleCheckPosted_ = false;
    bool nativeCloseQueued_ = false;
    std::unique_ptr<NativeWatch> nativeWatch_;
};

}  // namespace orvane::ui::qt
