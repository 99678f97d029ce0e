/*
 * Tests LocalNotificationCenter, which keeps pending requests in notifications.json inside a
 * folder it creates, and which answers notification permission. An add runs asynchronously and
 * calls its completion on another thread. A request whose identifier is already pending replaces
 * it and moves to the end. An unreadable file is renamed aside with a .corrupt- suffix and the
 * queue starts empty. Permission comes from ORVANE_NOTIFICATIONS when set; otherwise a presenter
 * is asked once through the main queue, and its answer is stored in permissions.json beside keys
 * that other parts keep there.
 */
#include "platform/notifications.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <future>
#include <nlohmann/json.hpp>

#include "platform/dispatch.h"
#include "support/file_text.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace orvane::platform {
namespace {

namespace fs = std::filesystem;
using testing::readText;
using testing::writeText;

// Only body and minute vary, so a replacement at minute 44 differs from the original at 23 in both
// body and trigger.
NotificationRequest request(std::string identifier, std::string body = "Hello", int minute = 23) {
    NotificationRequest r;
    r.identifier = std::move(identifier);
    r.title = "Orvane";
    r.body = std::move(body);
    r.trigger = {2024, 4, 1, 16, minute, false};
    return r;
}

// Lists entries whose name starts with the given name plus .corrupt-, the form an unreadable file
// is moved aside under; the rest of the name is not checked.
std::vector<fs::path> corruptCopies(const fs::path& dir, const std::string& name) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().filename().string().starts_with(name + ".corrupt-")) found.push_back(entry.path());
    }
    return found;
}

// Adds and waits for the completion; returns its error and the thread it ran on.
std::pair<std::optional<NotificationError>, std::thread::id> addAndWait(NotificationCenter& center,
                                                                        NotificationRequest r) {
    // The promise is captured by reference, so the completion must run before this function
    // returns; get() blocks until it does.
    std::promise<std::pair<std::optional<NotificationError>, std::thread::id>> done;
    center.add(std::move(r), [&](std::optional<NotificationError> error) {
        done.set_value({std::move(error), std::this_thread::get_id()});
    });
    return done.get_future().get();
}

// Options default to 7, the value the prompt test expects the presenter to receive unchanged.
std::pair<bool, std::thread::id> authorize(NotificationCenter& center, unsigned options = 7) {
    std::promise<std::pair<bool, std::thread::id>> done;
    center.requestAuthorization(options, [&](bool granted, std::optional<NotificationError>) {
        done.set_value({granted, std::this_thread::get_id()});
    });
    return done.get_future().get();
}

class LocalNotificationCenterTest : public ::testing::Test {
protected:
    fs::path dir() const { return temp_.path() / "orvane"; }
    testing::TempDir temp_;
    // Unsets ORVANE_NOTIFICATIONS for every test, so a value in the environment cannot answer
    // permission in advance.
    testing::ScopedEnv noSetting_{"ORVANE_NOTIFICATIONS", nullptr};
};

TEST_F(LocalNotificationCenterTest, PendingRequestsPersistAtomicallyAndPrivately) {
    {
        // The block destroys the centre before the files are inspected and the folder is reopened.
        LocalNotificationCenter center(dir());
        EXPECT_TRUE(center.pendingNotificationRequests().empty());
        // The emoji body checks that non-ASCII text survives saving and reloading.
        auto [error, thread] = addAndWait(center, request("daily_wallpaper_0", "🏙️ Urban wallpapers collection updated!"));
        EXPECT_FALSE(error);
        EXPECT_NE(thread, std::this_thread::get_id());
        addAndWait(center, request("daily_wallpaper_1"));
        addAndWait(center, request("daily_wallpaper_0", "replaced", 44));  // same identifier replaces
    }
    struct stat info {};
    ASSERT_EQ(::stat((dir() / "notifications.json").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(dir().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Only the final file may remain; no temporary copy from the write is left behind.
    for (const auto& entry : fs::directory_iterator(dir())) {
        EXPECT_EQ(entry.path().filename(), "notifications.json") << "left behind: " << entry.path();
    }

    LocalNotificationCenter reopened(dir());
    auto pending = reopened.pendingNotificationRequests();
    // Two requests remain: the third add replaced daily_wallpaper_0, which now comes after
    // daily_wallpaper_1.
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0], request("daily_wallpaper_1"));
    EXPECT_EQ(pending[1], request("daily_wallpaper_0", "replaced", 44));

    reopened.removeAllPendingNotificationRequests();
    EXPECT_TRUE(reopened.pendingNotificationRequests().empty());
    // Removal is saved too, so a fresh centre on the same folder also finds nothing.
    EXPECT_TRUE(LocalNotificationCenter(dir()).pendingNotificationRequests().empty());
}

TEST_F(LocalNotificationCenterTest, AnUnreadableFileIsMovedAsideAndTheQueueStartsEmpty) {
    // One request as written, with one of its fields replaced.
    auto withField = [](const std::string& field, const std::string& value) {
        auto item = nlohmann::json::parse(
            R"({"identifier":"x","title":"","body":"","defaultSound":true,"badge":1,)"
            R"("trigger":{"year":1,"month":1,"day":1,"hour":1,"minute":1,"repeats":false}})");
        // Top-level request fields are replaced in place; any other name is looked up in trigger.
        // For example, withField("minute", "-3000000000") puts a value below the int range into
        // trigger.minute.
        auto& target = item.contains(field) ? item[field] : item["trigger"][field];
        target = nlohmann::json::parse(value);
        return R"({"version":1,"pending":[)" + item.dump() + "]}";
    };
    const std::string bad[] = {
        "{\"version\":1,\"pending\":[",                                             // truncated
        "[1,2,3]",                                                                  // not an object
        "{\"version\":1,\"pending\":[{\"identifier\":\"x\"}]}",                     // fields missing
        "{\"version\":1,\"pending\":{\"a\":1}}",                                    // not a list
        "{\"version\":1,\"pending\":[5]}",                                          // not a request
        "{\"version\":1,\"pending\":[null]}",
        "",                                                                         // empty
        withField("identifier", "5"),
        withField("badge", "1.5"),
        withField("badge", "18446744073709551615"),                                 // beyond 64 bits
        withField("year", "1099511627776"),                                         // beyond an int
        withField("minute", "-3000000000"),
        withField("repeats", "0"),
        withField("trigger", "[]"),
        "{\"version\":1,\"pending\":[{\"identifier\":\"x\",\"title\":" + std::string(100000, '[') +  // too deep
            std::string(100000, ']') + "}]}",
    };
    for (const std::string& text : bad) {
        // Each text gets its own folder, so exactly one corrupt copy is expected per case.
        testing::TempDir temp;
        const fs::path folder = temp.path() / "orvane";
        writeText(folder / "notifications.json", text);
        LocalNotificationCenter center(folder);
        EXPECT_TRUE(center.pendingNotificationRequests().empty()) << text.substr(0, 200);
        auto copies = corruptCopies(folder, "notifications.json");
        ASSERT_EQ(copies.size(), 1u) << text.substr(0, 200);
        // The copy must hold the bad bytes unchanged, so nothing of the file is lost.
        EXPECT_EQ(readText(copies[0]), text);
        // An add succeeds afterwards, so the unreadable file no longer blocks writing.
        EXPECT_FALSE(addAndWait(center, request("daily_wallpaper_0")).first) << text.substr(0, 200);
    }
}

TEST_F(LocalNotificationCenterTest, AFailedWriteIsReportedAndChangesNothing) {
    // A plain file where the folder should be: nothing can be written under it.
    writeText(temp_.path() / "blocker", "x");
    // The folder path runs through a regular file, so the folder can never be created.
    LocalNotificationCenter center(temp_.path() / "blocker" / "orvane");
    auto [error, thread] = addAndWait(center, request("daily_wallpaper_0"));
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->localizedDescription.empty());
    // The failed add also leaves the in-memory queue empty, not only the disk.
    EXPECT_TRUE(center.pendingNotificationRequests().empty());
}

TEST_F(LocalNotificationCenterTest, TheSettingAnswersWithoutBeingRemembered) {
    LocalNotificationCenter center(dir());
    {
        testing::ScopedEnv allow("ORVANE_NOTIFICATIONS", "allow");
        auto [granted, thread] = authorize(center);
        EXPECT_TRUE(granted);
        // Even an answer taken from the setting arrives on another thread.
        EXPECT_NE(thread, std::this_thread::get_id());
    }
    {
        testing::ScopedEnv deny("ORVANE_NOTIFICATIONS", "deny");
        EXPECT_FALSE(authorize(center).first);
    }
    // No setting, no presenter: refused, and nothing remembered.
    EXPECT_FALSE(authorize(center).first);
    // Neither the setting's answers nor the refusal without a presenter is written to
    // permissions.json.
    EXPECT_FALSE(fs::exists(dir() / "permissions.json"));
}

// Records each options value and keeps each answer callback, for the test to call later.
class ScriptedPrompt final : public NotificationPermissionPresenter {
public:
    void askNotificationPermission(unsigned options, std::function<void(bool)> answer) override {
        asked.push_back(options);
        answers.push_back(std::move(answer));
    }
    std::vector<unsigned> asked;
    std::vector<std::function<void(bool)>> answers;
};

TEST_F(LocalNotificationCenterTest, ThePromptIsAskedOnceOnTheMainQueueAndItsAnswerRemembered) {
    // Another part of the platform keeps its own answer in the same file.
    writeText(dir() / "permissions.json", R"({"photoLibraryAddOnly": "authorized"})");
    ManualMainQueue queue;
    // ManualMainQueue runs posted work only when runPending is called, so the test can see that
    // the presenter is not called directly.
    setMainQueue(&queue);
    auto prompt = std::make_shared<ScriptedPrompt>();
    setNotificationPermissionPresenter(prompt);

    LocalNotificationCenter center(dir());
    std::promise<bool> first;
    std::promise<bool> second;
    center.requestAuthorization(7, [&](bool granted, std::optional<NotificationError>) { first.set_value(granted); });
    center.requestAuthorization(7, [&](bool granted, std::optional<NotificationError>) { second.set_value(granted); });
    EXPECT_TRUE(prompt->asked.empty());
    queue.runPending();
    // Two requests, one prompt: the second waits on the first instead of asking again.
    ASSERT_EQ(prompt->asked, std::vector<unsigned>{7});
    // The callback is called twice; only the first answer counts, and it completes both requests.
    prompt->answers[0](true);
    prompt->answers[0](false);  // a second answer is ignored
    EXPECT_TRUE(first.get_future().get());
    EXPECT_TRUE(second.get_future().get());

    auto stored = nlohmann::json::parse(readText(dir() / "permissions.json"));
    EXPECT_EQ(stored["notifications"], "allowed");
    EXPECT_EQ(stored["photoLibraryAddOnly"], "authorized");

    // Remembered: a new centre (a relaunch) answers without asking.
    LocalNotificationCenter relaunched(dir());
    // A new centre on the same folder answers from the stored value; asked stays 1 even after the
    // queue runs.
    EXPECT_TRUE(authorize(relaunched).first);
    queue.runPending();
    EXPECT_EQ(prompt->asked.size(), 1u);

    // Presenter and main queue are process-wide, so they are reset for later tests.
    setNotificationPermissionPresenter(nullptr);
    setMainQueue(nullptr);
}

TEST_F(LocalNotificationCenterTest, ARefusalAtThePromptIsRememberedToo) {
    ManualMainQueue queue;
    setMainQueue(&queue);
    auto prompt = std::make_shared<ScriptedPrompt>();
    setNotificationPermissionPresenter(prompt);
    {
        LocalNotificationCenter center(dir());
        std::promise<bool> answer;
        center.requestAuthorization(7, [&](bool granted, std::optional<NotificationError>) { answer.set_value(granted); });
        queue.runPending();
        ASSERT_EQ(prompt->answers.size(), 1u);
        // A refusal is stored like a permission, so the relaunch below is refused without a
        // prompt.
        prompt->answers[0](false);
        EXPECT_FALSE(answer.get_future().get());
    }
    LocalNotificationCenter relaunched(dir());
    EXPECT_FALSE(authorize(relaunched).first);
    queue.runPending();
    EXPECT_EQ(prompt->asked.size(), 1u);
    setNotificationPermissionPresenter(nullptr);
    setMainQueue(nullptr);
}

}  // namespace
}  // namespace orvane::platform
