/*
 * Decides when to ask the store for a rating prompt, keeping its state in the preference store: a
 * reviewed flag, the date of the last request and an app-open count. create runs one
 * checkReviewEligibility, which bumps the count and raises shouldShowReview once enough opens have
 * passed. requestReview only asks when the flag is clear, shouldShowReview is raised and a window
 * scene exists. After asking, recordRequest sets the flag and date, so every later check lowers
 * shouldShowReview again.
 */
#include "services/review_manager.h"

#include <limits>

#include "platform/services_registry.h"

namespace orvane::services {

// The shared_ptr is itself heap-held so the instance is owned by a shared_ptr, which
// scheduleReviewRequest needs for shared_from_this.
ReviewManager& ReviewManager::shared() {
    // Kept for the whole process.
    static std::shared_ptr<ReviewManager>* const instance =
        new std::shared_ptr<ReviewManager>(create(Environment{
            platform::standardPreferences(), platform::storeReview(), platform::windowSceneProvider(),
            platform::currentClock(), platform::currentCalendar(), platform::mainQueue()}));
    return **instance;
}

std::shared_ptr<ReviewManager> ReviewManager::create(Environment environment) {
    auto manager = std::make_shared<ReviewManager>(Token{}, environment);
    manager->checkReviewEligibility();
    return manager;
}

ReviewManager::ReviewManager(Token, Environment environment) : shouldShowReview(*this, false), env_(environment) {}

void ReviewManager::requestReview() {
    if (env_.preferences.boolForKey(hasReviewedKey)) return;
    if (!shouldShowReview.get()) return;
    auto scene = env_.windowScenes.firstWindowScene();
    if (!scene) return;
    env_.storeReview.requestReview(*scene);
    recordRequest();
}

void ReviewManager::checkReviewEligibility() {
    if (env_.preferences.boolForKey(hasReviewedKey)) {
        shouldShowReview = false;
        return;
    }
    // A non-date stored value is ignored; with a date, an unknown day count or fewer than 90 days
    // returns early without counting this open, e.g. a request 30 days ago leaves the count
    // unchanged.
    if (auto stored = env_.preferences.objectForKey(lastReviewRequestDateKey); stored && stored->isDate()) {
        auto days = env_.calendar.daysBetween(stored->asDate(), env_.clock.now());
        if (!days || *days < kMinimumDaysBetweenRequests) {
            shouldShowReview = false;
            return;
        }
    }
    const std::int64_t opens = env_.preferences.integerForKey(appOpenCountKey);
    // A count at the top of the range stays there rather than overflow.
    env_.preferences.setInteger(appOpenCountKey, opens == std::numeric_limits<std::int64_t>::max() ? opens : opens + 1);
    // The count is read before the increment, so checks with stored 0, 1, 2 stay silent and the
    // fourth check (stored 3) raises the prompt.
    if (opens < kOpensBeforePrompt) return;
    shouldShowReview = true;
}

void ReviewManager::markAsReviewed() { recordRequest(); }

void ReviewManager::recordRequest() {
    env_.preferences.setBool(hasReviewedKey, true);
    env_.preferences.setObject(lastReviewRequestDateKey, platform::PrefValue(env_.clock.now()));
    shouldShowReview = false;
}

void ReviewManager::scheduleReviewRequest() {
    auto self = shared_from_this();
    // The captured shared_ptr keeps the manager alive until the block runs; the flag is re-read
    // because a review may be recorded during the delay, and shouldShowReview is forced true so
    // requestReview's guard passes whatever the open count.
    env_.mainQueue.asyncAfter(kScheduledRequestDelay, [self] {
        if (self->env_.preferences.boolForKey(self->hasReviewedKey)) return;
        self->shouldShowReview = true;
        self->requestReview();
    });
}

}  // namespace orvane::services
