// The real app's automation channel: standard output carries one answer per command and nothing
// else, and a line too long is answered once and dropped whole.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "app_process.h"

namespace orvane::testing {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

// Polls the app's standard error until it holds `text`.
bool standardErrorShows(AppProcess& app, const std::string& text) {
    for (int i = 0; i < 200; ++i) {
        if (app.standardError().find(text) != std::string::npos) return true;
        app.wait(50);
    }
    return false;
}

TEST(AutomationChannel, ConsoleLinesGoToStandardErrorAndEveryOutputLineIsTheAnswerToItsCommand) {
    AppHome home;
    home.recordReview();  // no rating card over the tabs the steps tap, however long they take
    // The data folder is a file: no notification can be saved. No ad loads.
    std::ofstream(home.dataDir()) << "not a folder";
    AppProcess app(home, AppProcess::Options{.environment = {{"ORVANE_ADS", "fail,latency=0"},
                                                             {"ORVANE_NOTIFICATIONS", "allow"}}});

    struct Step {
        std::string command;
        std::function<bool(const json&)> expected;
    };
    const auto plainOk = [](const json& a) { return a == json{{"ok", true}}; };
    const auto hasTree = [](const json& a) { return a.value("ok", false) && a.contains("tree"); };
    const auto unknown = [](const json& a) { return a == json{{"ok", false}, {"error", "unknown command: frobnicate"}}; };
    std::vector<Step> steps = {
        {"tap text:\"Categories\"", plainOk},
        {"scroll-to text:\"Colorful\"", plainOk},
        {"tap text:\"Colorful\"", plainOk},  // a list with native ad slots, whose loads fail
        {"wait 300", plainOk},
        {"tap text:\"Home\"", plainOk},
    };
    for (int round = 0; round < 3; ++round) {
        steps.insert(steps.end(), {{"tree", hasTree},
                                   {"wait 200", plainOk},
                                   {"frobnicate", unknown},
                                   {"swipe up", plainOk},
                                   {"background", plainOk},
                                   {"foreground", plainOk},
                                   {"wait 300", plainOk}});
    }
    for (const auto& step : steps) {
        const json answer = app.send(step.command);
        EXPECT_TRUE(step.expected(answer)) << step.command << " answered " << answer.dump().substr(0, 300);
    }
    EXPECT_TRUE(standardErrorShows(app, "Failed to load interstitial ad: ")) << app.standardError();
    EXPECT_TRUE(standardErrorShows(app, "Error scheduling notification: ")) << app.standardError();

    EXPECT_EQ(app.send("quit"), json({{"ok", true}}));
    EXPECT_EQ(app.remainingOutput(), "") << "nothing after the last answer";
}

TEST(AutomationChannel, ALineTooLongAnswersOnceAndIsDroppedUpToItsLineFeed) {
    AppHome home;
    AppProcess app(home);
    // Its tail would be "quit" if the line were cut at the limit.
    json answer = app.send(std::string(69632, 'y') + "quit");
    EXPECT_EQ(answer, json({{"ok", false}, {"error", "line too long"}}));
    answer = app.send("tree");
    EXPECT_TRUE(answer.value("ok", false) && answer.contains("tree")) << answer.dump().substr(0, 300);

    answer = app.send(std::string(1 << 20, 'x'));
    EXPECT_EQ(answer, json({{"ok", false}, {"error", "line too long"}}));
    EXPECT_EQ(app.send("wait 0"), json({{"ok", true}})) << "one answer for the whole line";
    EXPECT_EQ(app.send("frobnicate"), json({{"ok", false}, {"error", "unknown command: frobnicate"}}));
    EXPECT_TRUE(app.running());
    EXPECT_EQ(app.quit(), 0);
}

}  // namespace
}  // namespace orvane::testing
