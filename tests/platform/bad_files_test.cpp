// The platform's own files when what is there is not what it wrote: a folder, a FIFO, a file
// it may not read, nesting far deeper than it writes. Every store reads them as unreadable
// (moved aside where it can, one log line), never blocks, never throws, never overflows.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/file_writes.h"
#include "platform/notifications.h"
#include "platform/permission_answers.h"
#include "platform/preferences_file.h"
#include "platform/stored_json.h"
#include "support/file_text.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace orvane::platform {
namespace {

namespace fs = std::filesystem;
using testing::readText;
using testing::writeText;
using ::testing::HasSubstr;
using ::testing::SizeIs;

std::vector<fs::path> asideCopies(const fs::path& file) {
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(file.parent_path())) {
        if (entry.path().filename().string().starts_with(file.filename().string() + ".corrupt-")) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// `{"key": [[[ ... ]]]}` nested `depth` deep in all (the object included).
std::string nestedUnder(const std::string& key, int depth, const std::string& others = "") {
    return "{" + others + "\"" + key + "\": " + std::string(static_cast<std::size_t>(depth - 1), '[') +
           std::string(static_cast<std::size_t>(depth - 1), ']') + "}";
}

enum class Obstacle { folder, fifo, noPermission };

struct ObstacleCase {
    const char* name;
    Obstacle kind;
};

const ObstacleCase kObstacles[] = {
    {"a folder", Obstacle::folder},
    {"a FIFO", Obstacle::fifo},
    {"a file it may not read", Obstacle::noPermission},
};

// Puts the obstacle at `path`; false when it cannot stand in this run (root reads any file).
bool place(Obstacle kind, const fs::path& path) {
    fs::create_directories(path.parent_path());
    switch (kind) {
        case Obstacle::folder:
            fs::create_directories(path / "inside");
            writeText(path / "inside" / "keep.txt", "kept");
            return true;
        case Obstacle::fifo: return ::mkfifo(path.c_str(), 0600) == 0;
        case Obstacle::noPermission:
            if (::geteuid() == 0) return false;
            writeText(path, "{}");
            fs::permissions(path, fs::perms::none);
            return true;
    }
    return false;
}

// Runs `action`, failing (instead of hanging) when it blocks on the FIFO at `path`: after a
// generous wait the FIFO gets a writer, which lets a blocked reader go.
void runWithoutBlocking(const fs::path& path, const std::function<void()>& action) {
    auto done = std::async(std::launch::async, action);
    if (done.wait_for(std::chrono::seconds(30)) == std::future_status::ready) {
        done.get();
        return;
    }
    ADD_FAILURE() << "blocked reading " << path;
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    done.get();
}

// The obstacle moved aside as it was (a folder keeps what it held).
void expectMovedAside(Obstacle kind, const fs::path& file) {
    const auto copies = asideCopies(file);
    ASSERT_THAT(copies, SizeIs(1));
    if (kind == Obstacle::folder) {
        EXPECT_EQ(readText(copies[0] / "inside" / "keep.txt"), "kept");
    }
    if (kind == Obstacle::fifo) {
        EXPECT_TRUE(fs::is_fifo(copies[0]));
    }
}

class BadFiles : public ::testing::Test {
protected:
    fs::path folder() const { return temp_.path() / "orvane"; }
    testing::TempDir temp_;
    testing::ScopedEnv noSetting_{"ORVANE_NOTIFICATIONS", nullptr};
};

TEST_F(BadFiles, TheSharedReaderRefusesWhatIsNotARegularFileWithoutBlockingOrThrowing) {
    for (const auto& c : kObstacles) {
        SCOPED_TRACE(c.name);
        const fs::path path = folder() / (std::string("obstacle-") + std::to_string(static_cast<int>(c.kind)));
        if (!place(c.kind, path)) continue;
        runWithoutBlocking(path, [&] {
            std::string bytes = "stale";
            FileError error;
            EXPECT_EQ(readRegularFile(path, bytes, &error), ReadStatus::unreadable);
            EXPECT_TRUE(bytes.empty());
            EXPECT_FALSE(error.description.empty());
            FileError whole;
            EXPECT_NO_THROW(EXPECT_FALSE(readWholeFile(path, &whole).has_value()));
            EXPECT_THAT(whole.description, HasSubstr(path.string()));
        });
    }
    std::string bytes;
    EXPECT_EQ(readRegularFile(folder() / "absent", bytes), ReadStatus::missing);
    EXPECT_EQ(readRegularFile(folder() / "absent" / "below", bytes), ReadStatus::missing);
    writeText(folder() / "plain", std::string(100000, 'x'));
    EXPECT_EQ(readRegularFile(folder() / "plain", bytes), ReadStatus::ok);
    EXPECT_EQ(bytes.size(), 100000u);
    EXPECT_EQ(readWholeFile(folder() / "plain").value_or(std::vector<char>{}).size(), 100000u);
}

TEST_F(BadFiles, EachStoreMovesAnUnreadableFileAsideAndCarriesOn) {
    for (const auto& c : kObstacles) {
        SCOPED_TRACE(c.name);
        fs::remove_all(folder());
        // Preferences: empty, one line, the obstacle kept aside, the next change saved.
        const fs::path prefs = folder() / "preferences.json";
        if (!place(c.kind, prefs)) continue;
        std::vector<std::string> logs;
        runWithoutBlocking(prefs, [&] {
            JsonFilePreferences store(prefs, [&](std::string_view line) { logs.emplace_back(line); });
            EXPECT_FALSE(store.objectForKey("appTheme").has_value());
            store.setObject("appTheme", PrefValue("Dark"));
        });
        ASSERT_THAT(logs, SizeIs(1));
        EXPECT_THAT(logs[0], HasSubstr("moved it to"));
        expectMovedAside(c.kind, prefs);
        EXPECT_EQ(JsonFilePreferences(prefs).stringForKey("appTheme"), "Dark");

        // Pending notifications: the same rule.
        const fs::path pending = folder() / "notifications.json";
        place(c.kind, pending);
        runWithoutBlocking(pending, [&] {
            LocalNotificationCenter center(folder());
            EXPECT_TRUE(center.pendingNotificationRequests().empty());
            NotificationRequest request;
            request.identifier = "daily_wallpaper_0";
            std::promise<std::optional<NotificationError>> added;
            center.add(request, [&](std::optional<NotificationError> error) { added.set_value(error); });
            EXPECT_FALSE(added.get_future().get().has_value());
        });
        expectMovedAside(c.kind, pending);
        EXPECT_EQ(LocalNotificationCenter(folder()).pendingNotificationRequests().size(), 1u);

        // Permission answers: reading answers nothing; the next answer moves it aside.
        const fs::path answers = folder() / "permissions.json";
        place(c.kind, answers);
        runWithoutBlocking(answers, [&] {
            EXPECT_NO_THROW(EXPECT_FALSE(rememberedAnswer(folder(), "notifications").has_value()));
            EXPECT_EQ(rememberAnswer(folder(), "notifications", true), std::nullopt);
        });
        expectMovedAside(c.kind, answers);
        EXPECT_EQ(rememberedAnswer(folder(), "notifications"), std::optional<bool>(true));
    }
}

TEST_F(BadFiles, FilesNestedFarDeeperThanTheAppWritesAreUnreadable) {
    // 40,000 levels (80 KB) of preferences, 100,000 of the others: beyond the stack of a
    // parser, a copy or a writer that recurses.
    const fs::path prefs = folder() / "preferences.json";
    const std::string deepPrefs = nestedUnder("favorites", 40000, "\"appTheme\": \"Dark\", ");
    writeText(prefs, deepPrefs);
    std::vector<std::string> logs;
    {
        JsonFilePreferences store(prefs, [&](std::string_view line) { logs.emplace_back(line); });
        EXPECT_FALSE(store.objectForKey("appTheme").has_value());
        ASSERT_THAT(logs, SizeIs(1));
        EXPECT_THAT(logs[0], HasSubstr("nested deeper than"));
        EXPECT_THAT(logs[0], HasSubstr("moved it to"));
        store.setBool("hasReviewedApp", true);
    }
    ASSERT_THAT(asideCopies(prefs), SizeIs(1));
    EXPECT_EQ(readText(asideCopies(prefs)[0]), deepPrefs);
    EXPECT_TRUE(JsonFilePreferences(prefs).boolForKey("hasReviewedApp"));

    const fs::path answers = folder() / "permissions.json";
    writeText(answers, nestedUnder("other", 100000, "\"notifications\": \"allowed\", "));
    EXPECT_EQ(rememberedAnswer(folder(), "notifications"), std::nullopt);
    EXPECT_EQ(rememberAnswer(folder(), "photoLibraryAddOnly", false), std::nullopt);
    EXPECT_THAT(asideCopies(answers), SizeIs(1));
    EXPECT_EQ(rememberedAnswer(folder(), "photoLibraryAddOnly"), std::optional<bool>(false));

    const fs::path pending = folder() / "notifications.json";
    writeText(pending, "{\"version\": 1, \"pending\": [" + std::string(100000, '[') + std::string(100000, ']') + "]}");
    EXPECT_TRUE(LocalNotificationCenter(folder()).pendingNotificationRequests().empty());
    EXPECT_THAT(asideCopies(pending), SizeIs(1));
}

TEST_F(BadFiles, TheDepthLimitCountsBracketsOutsideTextsOnly) {
    struct Case {
        std::string what;
        std::string text;
        bool readable;
    };
    const Case cases[] = {
        {"at the limit", nestedUnder("deep", kMaxStoredJsonDepth), true},
        {"one past the limit", nestedUnder("deep", kMaxStoredJsonDepth + 1), false},
        {"brackets in a text", "{\"t\": \"" + std::string(10000, '[') + "\\\"[{\"}", true},
        {"brackets in a key", "{\"" + std::string(10000, '{') + "\": 1}", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path prefs = folder() / "preferences.json";
        fs::remove_all(folder());
        writeText(prefs, c.text);
        std::vector<std::string> logs;
        JsonFilePreferences store(prefs, [&](std::string_view line) { logs.emplace_back(line); });
        EXPECT_EQ(asideCopies(prefs).empty(), c.readable);
        EXPECT_EQ(logs.empty(), c.readable) << (logs.empty() ? "" : logs[0]);
        EXPECT_EQ(parseStoredJson(c.text).is_discarded(), !c.readable);
    }
}

TEST_F(BadFiles, WrittenSizeGrowsLinearlyWithNesting) {
    // The deepest value the preferences file may hold, and a foreign key of the permissions
    // file nested as deep: each is written in about the size of its compact form.
    PrefValue deepest = PrefValue::Array{};
    for (int level = 1; level < kMaxStoredJsonDepth - 1; ++level) deepest = PrefValue::Array{deepest};
    const fs::path prefs = folder() / "preferences.json";
    std::vector<std::string> logs;
    JsonFilePreferences store(prefs, [&](std::string_view line) { logs.emplace_back(line); });
    store.setObject("deep", deepest);
    const auto compactSize = static_cast<std::uintmax_t>(2 * (kMaxStoredJsonDepth - 1));
    EXPECT_LE(fs::file_size(prefs), compactSize + 20);
    ASSERT_TRUE(logs.empty());
    EXPECT_TRUE(JsonFilePreferences(prefs).objectForKey("deep") == deepest);

    // One level more would make the file unreadable: the store refuses it and keeps the rest.
    store.setObject("deeper", PrefValue::Array{deepest});
    ASSERT_THAT(logs, SizeIs(1));
    EXPECT_THAT(logs[0], HasSubstr("not stored"));
    EXPECT_FALSE(store.objectForKey("deeper").has_value());
    EXPECT_TRUE(JsonFilePreferences(prefs).objectForKey("deep") == deepest);

    const std::string other = nestedUnder("other", kMaxStoredJsonDepth);
    writeText(folder() / "permissions.json", other);
    ASSERT_EQ(rememberAnswer(folder(), "notifications", true), std::nullopt);
    EXPECT_LE(fs::file_size(folder() / "permissions.json"), other.size() + 60);
    const auto stored = nlohmann::json::parse(readText(folder() / "permissions.json"));
    EXPECT_EQ(stored["other"], nlohmann::json::parse(other)["other"]);
    EXPECT_EQ(stored["notifications"], "allowed");
}

}  // namespace
}  // namespace orvane::platform
