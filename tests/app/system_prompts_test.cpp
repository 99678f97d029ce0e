// The platform's system prompts (notification and photo permission, rating card) on the real
// host: one on screen at a time, the others waiting in the order they were asked for, each
// answer reaching its own prompt. The notification centre, the photo library and the store
// review are the real local pieces, on files in a temporary folder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "../support/temp_dir.h"
#include "../support/tiny_jpeg.h"
#include "app/orvane_app.h"
#include "app/platform_prompts.h"
#include "app_harness.h"
#include "components/save_to_photo_library.h"
#include "platform/calendar.h"
#include "platform/image_bundle.h"
#include "platform/notifications.h"
#include "platform/permission_answers.h"
#include "platform/photo_library.h"
#include "platform/store_review.h"

namespace orvane::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using namespace std::chrono_literals;

// Unsets an environment variable for the life of the object.
class UnsetEnv {
public:
    explicit UnsetEnv(const char* name) : name_(name) {
        if (const char* value = std::getenv(name)) saved_ = value;
        ::unsetenv(name);
    }
    ~UnsetEnv() {
        if (saved_) ::setenv(name_, saved_->c_str(), 1);
    }

private:
    const char* name_;
    std::optional<std::string> saved_;
};

class SystemPromptsTest : public AppHarness {
protected:
    SystemPromptsTest() : bundle(bundleDir.path()), photos(dataDir.path(), picturesDir.path()) {
        std::ofstream(bundleDir.path() / "Wallpaper7.jpg", std::ios::binary) << tinyJpeg();
        platform::setMainBundle(&bundle);
        platform::setSharedPhotoLibrary(&photos);
        app::installPlatformPrompts();
    }
    ~SystemPromptsTest() override {
        app::uninstallPlatformPrompts();
        photos.drain();
        notifications.drain();
        platform::setSharedPhotoLibrary(nullptr);
        platform::setMainBundle(nullptr);
    }

    // The app with the real local notification centre and store review.
    app::OrvaneApp makeApp() {
        return app::OrvaneApp(app::OrvaneApp::Services{
            [this] { adSdk.start(); }, [this] { return adManager; },
            [this] {
                return services::ReviewManager::create(
                    services::ReviewManager::Environment{preferences, storeReview, scenes, clock, calendar, queue});
            },
            [this] {
                return services::NotificationManager::create(
                    services::NotificationManager::Environment{notifications, clock, calendar, random});
            }});
    }

    // The prompts the user can see, top first: "notifications", "photos", "rating" (the tree
    // holds only what can be reached, so a prompt under another does not show).
    std::vector<std::string> promptsOnScreen() {
        std::vector<std::string> found;
        std::function<void(const ui::AccessibilityNode&)> walk = [&](const ui::AccessibilityNode& node) {
            if (node.label == "\u201COrvane\u201D Would Like to Send You Notifications") found.push_back("notifications");
            if (node.label == "\u201COrvane\u201D Would Like to Add to Your Photos") found.push_back("photos");
            if (node.id == "reviewPrompt") found.push_back("rating");
            for (const auto& child : node.children) walk(child);
        };
        walk(driver->tree());
        return found;
    }

    // Lets the platform's threads deliver the answers, then the main queue.
    void deliver() {
        notifications.drain();
        photos.drain();
        settle();
    }

    UnsetEnv notificationSetting{"ORVANE_NOTIFICATIONS"};
    UnsetEnv photoSetting{"ORVANE_PHOTOS"};
    TempDir dataDir, picturesDir, bundleDir;
    platform::ImageBundle bundle;
    platform::LocalNotificationCenter notifications{dataDir.path()};
    platform::LocalPhotoLibrary photos;
    platform::LocalStoreReview storeReview;
    platform::LocalCalendar calendar;
};

TEST_F(SystemPromptsTest, TheRatingCardFromThe8SecondTimerWaitsForTheNotificationPrompt) {
    auto app = makeApp();
    show([&app] { return app.body(); });
    ASSERT_THAT(promptsOnScreen(), ElementsAre("notifications"));

    // The user takes longer than 8 s: the review is requested and its card waits.
    pump(8500ms);
    EXPECT_TRUE(preferences.boolForKey("hasReviewedApp"));
    EXPECT_THAT(promptsOnScreen(), ElementsAre("notifications"));

    // "Allow" answers the notification prompt (not the card's Submit), then the card comes.
    ASSERT_TRUE(tap("text:\"Allow\""));
    deliver();
    EXPECT_EQ(platform::rememberedAnswer(dataDir.path(), "notifications"), true);
    EXPECT_FALSE(notifications.pendingNotificationRequests().empty()) << "allowed: the reminders are scheduled";
    EXPECT_THAT(promptsOnScreen(), ElementsAre("rating"));

    ASSERT_TRUE(tap("text:\"Not Now\""));
    EXPECT_THAT(promptsOnScreen(), IsEmpty());
    pump(10s);
    EXPECT_THAT(promptsOnScreen(), IsEmpty()) << "nothing was left behind the card";
}

TEST_F(SystemPromptsTest, ASaveAskedWhileTheNotificationPromptIsUpCompletesOnceBothAreAnswered) {
    auto app = makeApp();
    show([&app] { return app.body(); });
    ASSERT_THAT(promptsOnScreen(), ElementsAre("notifications"));

    // What the Download button does, while the notification prompt waits for its answer.
    int saved = 0;
    components::saveToPhotoLibrary("Wallpaper7", [&saved] { ++saved; });
    settle();
    EXPECT_THAT(promptsOnScreen(), ElementsAre("notifications"));
    pump(8500ms);  // the rating card is asked for too, after the photo prompt
    const platform::WindowScene scene{1, platform::RootViewController{1}};
    storeReview.requestReview(scene);  // a second request while the card waits shows nothing more
    EXPECT_THAT(promptsOnScreen(), ElementsAre("notifications"));

    ASSERT_TRUE(tap("text:\"Don't Allow\""));
    deliver();
    EXPECT_EQ(platform::rememberedAnswer(dataDir.path(), "notifications"), false);
    EXPECT_THAT(promptsOnScreen(), ElementsAre("photos"));
    EXPECT_EQ(saved, 0);

    ASSERT_TRUE(tap("text:\"Allow\""));
    deliver();
    EXPECT_EQ(platform::rememberedAnswer(dataDir.path(), "photoLibraryAddOnly"), true);
    EXPECT_EQ(saved, 1) << "the save waiting for the photo prompt completes";
    EXPECT_TRUE(std::filesystem::exists(picturesDir.path() / "Wallpaper7.jpg"));
    EXPECT_THAT(promptsOnScreen(), ElementsAre("rating"));

    ASSERT_TRUE(tap("text:\"Not Now\""));
    EXPECT_THAT(promptsOnScreen(), IsEmpty()) << "one card for the two requests";
}

}  // namespace
}  // namespace orvane::testing
