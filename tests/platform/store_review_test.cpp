/*
 * Tests that LocalStoreReview hands each review request's scene to whichever ReviewPresenter
 * setReviewPresenter installed, and drops requests while none is installed; the recording
 * presenter shows that only the middle of three requests arrived.
 */
#include "platform/store_review.h"

#include <gtest/gtest.h>

namespace orvane::platform {
namespace {

class CardPresenter final : public ReviewPresenter {
public:
    void presentReviewPrompt(const WindowScene& scene) override { scenes.push_back(scene); }
    std::vector<WindowScene> scenes;
};

TEST(LocalStoreReview, ForwardsToTheInstalledPresenterAndIsQuietWithoutOne) {
    LocalStoreReview review;
    const WindowScene scene{2, RootViewController{5}};
    review.requestReview(scene);  // nothing installed: nothing happens

    auto presenter = std::make_shared<CardPresenter>();
    setReviewPresenter(presenter);
    review.requestReview(scene);
    setReviewPresenter(nullptr);
    review.requestReview(scene);
    EXPECT_EQ(presenter->scenes, std::vector<WindowScene>{scene});
}

}  // namespace
}  // namespace orvane::platform
