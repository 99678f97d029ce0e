// The real app's system prompts on a first launch: the notification permission prompt and the
// rating card come one after the other, never one over the other.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "app_process.h"

namespace orvane::testing {
namespace {

const std::string kNotificationTitle = "\u201COrvane\u201D Would Like to Send You Notifications";

// The system prompts in the tree, by what they ask.
std::vector<std::string> promptsInTree(AppProcess& app) {
    std::vector<std::string> prompts;
    for (const auto& node : app.nodes()) {
        if (node.value("label", "") == kNotificationTitle) prompts.push_back("notifications");
        if (node.value("id", "") == "reviewPrompt") prompts.push_back("rating");
    }
    return prompts;
}

TEST(PromptQueue, OnAFirstLaunchTheRatingCardWaitsUntilTheNotificationPromptIsAnswered) {
    AppHome home;
    // No preset answer: the app asks.
    AppProcess app(home, AppProcess::Options{.environment = {{"ORVANE_NOTIFICATIONS", ""}}});
    app.wait(300);
    ASSERT_THAT(promptsInTree(app), ::testing::ElementsAre("notifications"));

    // The user takes longer than 8 s: the review is requested (and recorded) while the prompt is up.
    app.wait(8500);
    EXPECT_EQ(home.preferences().value("hasReviewedApp", false), true);
    EXPECT_THAT(promptsInTree(app), ::testing::ElementsAre("notifications"));
    EXPECT_EQ(app.findAll("id:permissionPrompt").size(), 1u);

    // "Allow" answers the prompt on screen; the card comes next.
    ASSERT_TRUE(app.tap("text:\"Allow\""));
    app.wait(300);
    EXPECT_THAT(promptsInTree(app), ::testing::ElementsAre("rating"));
    std::ifstream permissions(home.dataDir() / "orvane" / "permissions.json");
    const auto answers = nlohmann::json::parse(permissions, nullptr, false);
    EXPECT_EQ(answers.value("notifications", ""), "allowed") << answers.dump();

    ASSERT_TRUE(app.tap("text:\"Not Now\""));
    app.wait(300);
    EXPECT_TRUE(promptsInTree(app).empty());
    EXPECT_FALSE(app.exists("id:permissionPrompt"));
    EXPECT_EQ(app.quit(), 0);
}

}  // namespace
}  // namespace orvane::testing
