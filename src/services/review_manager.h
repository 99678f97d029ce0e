#pragma once
// Review-prompt policy: counts app opens, raises `shouldShowReview`, asks the store for a
// rating prompt once and remembers that it did.

#include <memory>
#include <string>
#include <string_view>

#include "platform/calendar.h"
#include "platform/clock.h"
#include "platform/dispatch.h"
#include "platform/observable.h"
#include "platform/preferences.h"
#include "platform/store_review.h"
#include "platform/window_scene.h"

namespace orvane::services {

class ReviewManager final : public platform::ObservableObject,
                            public std::enable_shared_from_this<ReviewManager> {
public:
    struct Environment {
        platform::PreferenceStore& preferences;
        platform::StoreReview& storeReview;
        platform::WindowSceneProvider& windowScenes;
        const platform::Clock& clock;
        const platform::Calendar& calendar;
        platform::MainQueue& mainQueue;
    };

    static constexpr std::chrono::milliseconds kScheduledRequestDelay{8000};
    static constexpr std::int64_t kMinimumDaysBetweenRequests = 90;
    static constexpr std::int64_t kOpensBeforePrompt = 3;

    // The process-wide instance, created on first use with the registry's pieces.
    static ReviewManager& shared();
    // A new instance as the app creates it: built, then one eligibility check.
    static std::shared_ptr<ReviewManager> create(Environment environment);

    const std::string hasReviewedKey = "hasReviewedApp";
    const std::string lastReviewRequestDateKey = "lastReviewRequestDate";
    const std::string appOpenCountKey = "appOpenCount";

    platform::Published<bool> shouldShowReview;

    void requestReview();
    void checkReviewEligibility();
    void markAsReviewed();
    // Requests the review 8 s from now on the main queue unless one is recorded by then.
    void scheduleReviewRequest();

private:
    struct Token {
        explicit Token() = default;
    };

public:
    // Use create().
    ReviewManager(Token, Environment environment);

private:
    void recordRequest();

    Environment env_;
};

}  // namespace orvane::services
