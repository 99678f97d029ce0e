#pragma once
// The platform's own views, drawn by the ui host as overlays above everything: the interstitial
// ad, the store's rating card and the permission prompts. Each implements the presenter interface
// of its platform piece; installPlatformPrompts() hands them to the platform.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ads.h"
#include "platform/notifications.h"
#include "platform/photo_library.h"
#include "platform/store_review.h"
#include "ui/runtime.h"
#include "ui/ui.h"

namespace orvane::app {

// The system prompts (the permission prompts and the rating card) one at a time, as a phone shows
// them: a prompt asked while another is on screen waits, and the waiting ones are shown in the
// order they were asked for as each one on screen closes. Main thread only.
class SystemPrompts : public std::enable_shared_from_this<SystemPrompts> {
public:
    enum class Kind { notificationPermission, photoPermission, rating };
    // Builds a prompt's view; `close` takes it off screen (once) and shows the next one.
    using Make = std::function<ui::View(std::function<void()> close)>;

    // Shows the prompt now, or once the prompts asked before it have closed. When its turn comes
    // with no overlay host to show it on, `unshown` runs instead.
    void ask(Kind kind, Make make, std::function<void()> unshown = nullptr);
    // Whether a prompt of `kind` is on screen or waiting.
    bool holds(Kind kind) const;

private:
    struct Entry {
        Kind kind;
        Make make;
        std::function<void()> unshown;
    };
    void showNext();

    std::deque<Entry> waiting_;
    std::optional<Kind> onScreen_;
};

// A full-screen house ad with a close button; closing it calls the ad's dismissed callback once.
class InterstitialOverlay final : public platform::InterstitialPresenter {
public:
    std::optional<platform::AdError> presentInterstitial(const platform::RootViewController& root,
                                                         const platform::AdCreative& creative,
                                                         std::function<void()> onDismiss) override;
};

// The in-app rating card: five stars, "Not Now" and "Submit". Nothing goes back to the app.
// A request while a card is on screen or waiting shows nothing more.
class RatingCardOverlay final : public platform::ReviewPresenter {
public:
    explicit RatingCardOverlay(std::shared_ptr<SystemPrompts> prompts) : prompts_(std::move(prompts)) {}
    void presentReviewPrompt(const platform::WindowScene& scene) override;

private:
    std::shared_ptr<SystemPrompts> prompts_;
};

// "Allow" / "Don't Allow" for notifications.
class NotificationPermissionPrompt final : public platform::NotificationPermissionPresenter {
public:
    explicit NotificationPermissionPrompt(std::shared_ptr<SystemPrompts> prompts) : prompts_(std::move(prompts)) {}
    void askNotificationPermission(unsigned options, std::function<void(bool allowed)> answer) override;

private:
    std::shared_ptr<SystemPrompts> prompts_;
};

// "Allow" / "Don't Allow" for adding photos.
class PhotoPermissionPrompt final : public platform::PhotoPermissionPresenter {
public:
    explicit PhotoPermissionPrompt(std::shared_ptr<SystemPrompts> prompts) : prompts_(std::move(prompts)) {}
    void askPhotoLibraryPermission(std::function<void(bool allowed)> answer) override;

private:
    std::shared_ptr<SystemPrompts> prompts_;
};

// Installs every presenter above with the platform, the three system prompts sharing one
// SystemPrompts.
void installPlatformPrompts();
// Removes them again.
void uninstallPlatformPrompts();

// The overlay views themselves (for the presenters and for tests).
ui::View interstitialView(const platform::AdCreative& creative, std::function<void()> close);
ui::View permissionPromptView(const std::string& title, const std::string& message,
                              std::function<void(bool allowed)> answer);

struct RatingCard {
    std::function<void()> close;
    ui::View body(ui::Context& ctx) const;
};

}  // namespace orvane::app
