#pragma once
// The store's in-app review prompt.

#include <memory>
#include <mutex>
#include <vector>

#include "platform/window_scene.h"

namespace orvane::platform {

class StoreReview {
public:
    virtual ~StoreReview() = default;
    // Asks for the rating prompt in `scene`. The platform decides whether it is shown;
    // nothing comes back.
    virtual void requestReview(const WindowScene& scene) = 0;
};

// Draws the rating card over the app (the ui host), after any system prompt already on screen
// or waiting; it may decide to show nothing (a card already there). Called on the main thread.
class ReviewPresenter {
public:
    virtual ~ReviewPresenter() = default;
    virtual void presentReviewPrompt(const WindowScene& scene) = 0;
};

// The process-wide presenter used by LocalStoreReview (none until the ui host installs one).
void setReviewPresenter(std::shared_ptr<ReviewPresenter> presenter);
std::shared_ptr<ReviewPresenter> reviewPresenter();

// Forwards each request to the installed presenter; without one, nothing is shown.
class LocalStoreReview final : public StoreReview {
public:
    void requestReview(const WindowScene& scene) override;
};

// Test double: records the scenes of every request. Thread-safe.
class RecordingStoreReview final : public StoreReview {
public:
    void requestReview(const WindowScene& scene) override {
        std::lock_guard lock(mutex_);
        requests_.push_back(scene);
    }
    std::vector<WindowScene> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<WindowScene> requests_;
};

}  // namespace orvane::platform
