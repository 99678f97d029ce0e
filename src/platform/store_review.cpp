/*
 * Holds the process-wide review presenter in a SharedSlot; each LocalStoreReview request fetches
 * it anew and forwards the scene, doing nothing while none is installed.
 */
#include "platform/store_review.h"

#include "platform/shared_slot.h"

namespace orvane::platform {

namespace {
SharedSlot<ReviewPresenter> gPresenter;
}  // namespace

void setReviewPresenter(std::shared_ptr<ReviewPresenter> presenter) { gPresenter.set(std::move(presenter)); }

std::shared_ptr<ReviewPresenter> reviewPresenter() { return gPresenter.get(); }

void LocalStoreReview::requestReview(const WindowScene& scene) {
    if (auto presenter = reviewPresenter()) presenter->presentReviewPrompt(scene);
}

}  // namespace orvane::platform
