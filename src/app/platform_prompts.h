#pragma once
// The platform's own views, drawn by the ui host as overlays above everything: the interstitial
// ad, the store's rating card and the permission prompts. Each implements the presenter interface
// of its platform piece; install() hands them to the platform.

#include <functional>
#include <memory>
#include <string>

#include "platform/ads.h"
#include "platform/notifications.h"
#include "platform/photo_library.h"
#include "platform/store_review.h"
#include "ui/runtime.h"
#include "ui/ui.h"

namespace orvane::app {

// A full-screen house ad with a close button; closing it calls the ad's dismissed callback once.
class InterstitialOverlay final : public platform::InterstitialPresenter {
public:
    std::optional<platform::AdError> presentInterstitial(const platform::RootViewController& root,
                                                         const platform::AdCreative& creative,
                                                         std::function<void()> onDismiss) override;
};

// The in-app rating card: five stars, "Not Now" and "Submit". Nothing goes back to the app.
class RatingCardOverlay final : public platform::ReviewPresenter {
public:
    void presentReviewPrompt(const platform::WindowScene& scene) override;
};

// "Allow" / "Don't Allow" for notifications.
class NotificationPermissionPrompt final : public platform::NotificationPermissionPresenter {
public:
    void askNotificationPermission(unsigned options, std::function<void(bool allowed)> answer) override;
};

// "Allow" / "Don't Allow" for adding photos.
class PhotoPermissionPrompt final : public platform::PhotoPermissionPresenter {
public:
    void askPhotoLibraryPermission(std::function<void(bool allowed)> answer) override;
};

// Installs every presenter above with the platform.
void installPlatformPrompts();

// The overlay views themselves (for the presenters and for tests).
ui::View interstitialView(const platform::AdCreative& creative, std::function<void()> close);
ui::View permissionPromptView(const std::string& title, const std::string& message,
                              std::function<void(bool allowed)> answer);

struct RatingCard {
    std::function<void()> close;
    ui::View body(ui::Context& ctx) const;
};

}  // namespace orvane::app
