#include "platform/store_review.h"

namespace orvane::platform {

namespace {
std::mutex gMutex;
std::shared_ptr<ReviewPresenter> gPresenter;
}  // namespace

void setReviewPresenter(std::shared_ptr<ReviewPresenter> presenter) {
    std::lock_guard lock(gMutex);
    gPresenter = std::move(presenter);
}

std::shared_ptr<ReviewPresenter> reviewPresenter() {
    std::lock_guard lock(gMutex);
    return gPresenter;
}

void LocalStoreReview::requestReview(const WindowScene& scene) {
    if (auto presenter = reviewPresenter()) presenter->presentReviewPrompt(scene);
}

}  // namespace orvane::platform
