/*
 * Connects the app root to its services. The constructor calls the Services factories once and
 * starts the ad SDK before fetching the managers. body() gives the ad and review managers to
 * MainTabView as environment objects. On appear, the root schedules a review request; on each
 * foreground entry, eligibility is checked again.
 */
#include "app/orvane_app.h"

#include "app/main_tab_view.h"
#include "platform/services_registry.h"

namespace orvane::app {

namespace {

// A handle to a process-lifetime object that does not own it.
template <class T>
std::shared_ptr<T> unowned(T& object) {
    // An aliasing shared_ptr with an empty owner: it points at the object but never deletes it.
    return std::shared_ptr<T>(std::shared_ptr<void>(), &object);
}

}  // namespace

OrvaneApp::Services OrvaneApp::sharedServices() {
    return Services{
        [] { platform::adSdk().start(); },
        [] { return unowned(services::AdManager::shared()); },
        [] { return services::ReviewManager::shared().shared_from_this(); },
        [] { return services::NotificationManager::shared().shared_from_this(); },
    };
}

OrvaneApp::OrvaneApp(Services services) {
    services.startAdSdk();
    adManager_ = services.adManager();
    reviewManager_ = services.reviewManager();
    notificationManager_ = services.notificationManager();
}

ui::View OrvaneApp::body() const {
    return ui::component<MainTabView>()
        .environmentObject(adManager_)
        .environmentObject(reviewManager_)
        .onAppear([app = *this] { app.handleRootAppear(); });
}

void OrvaneApp::handleRootAppear() const { reviewManager_->scheduleReviewRequest(); }

void OrvaneApp::handleForegroundEntry() const {
    reviewManager_->checkReviewEligibility();
    if (reviewManager_->shouldShowReview.get()) reviewManager_->requestReview();
}

}  // namespace orvane::app
