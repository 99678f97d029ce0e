#pragma once
// The app's first window scene: present once the window with its root view is shown.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace orvane::platform {

// Opaque handle of a window's root view controller. Presenters of ads and review prompts
// receive it to know which window to draw over; the ui host gives it meaning.
struct RootViewController {
    std::uint64_t id = 0;
    friend bool operator==(const RootViewController&, const RootViewController&) = default;
};

// A connected window scene whose first window has a root view controller.
struct WindowScene {
    std::uint64_t id = 0;
    RootViewController rootViewController;
    friend bool operator==(const WindowScene&, const WindowScene&) = default;
};

class WindowSceneProvider {
public:
    virtual ~WindowSceneProvider() = default;
    // The first window scene with a window and a root view controller, or none.
    virtual std::optional<WindowScene> firstWindowScene() const = 0;
};

// A provider whose answer is set from outside: the process-wide one is set by the ui host
// when its window is shown (and cleared when it goes away); tests make their own.
// Thread-safe.
class SettableWindowSceneProvider final : public WindowSceneProvider {
public:
    explicit SettableWindowSceneProvider(std::optional<WindowScene> scene = std::nullopt) : scene_(scene) {}
    std::optional<WindowScene> firstWindowScene() const override {
        std::lock_guard lock(mutex_);
        return scene_;
    }
    void setFirstWindowScene(std::optional<WindowScene> scene) {
        std::lock_guard lock(mutex_);
        scene_ = scene;
    }

private:
    mutable std::mutex mutex_;
    std::optional<WindowScene> scene_;
};

// The process's own window scene, none until the ui host sets it.
SettableWindowSceneProvider& appWindowScene();

}  // namespace orvane::platform
