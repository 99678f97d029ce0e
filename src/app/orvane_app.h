#pragma once
// The app entry: starts the ad SDK, brings the three app-lifetime services into being, builds the
// window's root and hooks the review policy to the root's appearance and to every return to the
// foreground.

#include <functional>
#include <memory>

#include "services/ad_manager.h"
#include "services/notification_manager.h"
#include "services/review_manager.h"
#include "ui/ui.h"

namespace orvane::app {

class OrvaneApp {
public:
    // How the entry reaches the ad SDK and the services; sharedServices() gives the process's own.
    struct Services {
        std::function<void()> startAdSdk;
        std::function<std::shared_ptr<services::AdManager>()> adManager;
        std::function<std::shared_ptr<services::ReviewManager>()> reviewManager;
        std::function<std::shared_ptr<services::NotificationManager>()> notificationManager;
    };
    static Services sharedServices();

    // Starts the ad SDK, then creates the ad manager, the review manager and the notification
    // manager, in that order.
    explicit OrvaneApp(Services services = sharedServices());

    // The window's root: MainTabView with the ad manager and the review manager as environment
    // objects; each time it comes on screen, handleRootAppear runs.
    ui::View body() const;

    // Arms the delayed review request.
    void handleRootAppear() const;
    // The eligibility check, then the review request when the check raised the flag.
    void handleForegroundEntry() const;

    const std::shared_ptr<services::AdManager>& adManager() const { return adManager_; }
    const std::shared_ptr<services::ReviewManager>& reviewManager() const { return reviewManager_; }
    const std::shared_ptr<services::NotificationManager>& notificationManager() const { return notificationManager_; }

private:
    std::shared_ptr<services::AdManager> adManager_;
    std::shared_ptr<services::ReviewManager> reviewManager_;
    std::shared_ptr<services::NotificationManager> notificationManager_;  // created, never read
};

}  // namespace orvane::app
