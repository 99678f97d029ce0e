/*
 * Tests for JsonFilePreferences, which keeps preferences in a JSON file, and for the default file
 * path. Each test gets a fresh temporary root from the fixture and opens stores through open(),
 * which collects every log line in logs_. Opening a second store on the same file stands in for a
 * restart. corruptCopies and folderNames then inspect the folder on disk. The tests cover
 * round-trips, permissions, handling of unreadable files and values of unknown form, layout,
 * failed writes, skipped writes, concurrent writers and the choice of path from the environment.
 */
#include "platform/preferences_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "support/file_text.h"

namespace orvane::platform {
namespace {

namespace fs = std::filesystem;
using testing::readText;
using testing::writeText;
using ::testing::HasSubstr;
using ::testing::SizeIs;

// Keeps only the permission bits, so a regular file whose st_mode is 0100600 gives 0600. It uses
// EXPECT rather than ASSERT because gtest's ASSERT needs a function that returns void.
unsigned modeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 0777;
}

class PreferencesFile : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the trailing XXXXXX in the buffer in place. Only root_ exists
        // afterwards, so tests can check that both config and orvane get created with mode 0700.
        std::string pattern = (fs::temp_directory_path() / "orvane-prefs-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        folder_ = root_ / "config" / "orvane";
        file_ = folder_ / "preferences.json";
    }
    // Also removes corrupt copies and leftovers, because they all sit under root_.
    void TearDown() override { fs::remove_all(root_); }

    // Each call reads the file anew. All stores from one test share logs_, so log counts add up
    // across opens.
    JsonFilePreferences open() {
        return JsonFilePreferences(file_, [this](std::string_view line) { logs_.emplace_back(line); });
    }

    // Sorted by name so that the indexes stay stable between calls; the order is by name, not by
    // time of creation.
    std::vector<fs::path> corruptCopies() const {
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            if (entry.path().filename().string().starts_with("preferences.json.corrupt-")) found.push_back(entry.path());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    std::vector<std::string> folderNames() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path root_, folder_, file_;
    std::vector<std::string> logs_;
};

TEST_F(PreferencesFile, KeepsEveryKindOfValueAcrossARestart) {
    using namespace std::chrono;
    const Date date = Date{sys_days{2024y / May / 1}.time_since_epoch() + 9h + 123456789ns};
    const PrefValue::Array nested{PrefValue(1), PrefValue(2.0), PrefValue("x"),
                                  PrefValue(PrefValue::Array{PrefValue(true), PrefValue(date)}), PrefValue(PrefValue::Array{})};
    const std::pair<const char*, PrefValue> values[] = {
        {"flagOn", PrefValue(true)},
        {"flagOff", PrefValue(false)},
        {"count", PrefValue(std::int64_t{42})},
        {"smallest", PrefValue(std::numeric_limits<std::int64_t>::min())},
        {"largest", PrefValue(std::numeric_limits<std::int64_t>::max())},
        {"wholeReal", PrefValue(1.0)},
        {"real", PrefValue(0.1)},
        {"tiny", PrefValue(5e-324)},
        {"infinite", PrefValue(-std::numeric_limits<double>::infinity())},
        {"theme", PrefValue("Dark")},
        {"quoted", PrefValue("a \"b\"\n\\ é ✓")},
        {"empty", PrefValue("")},
        {"when", PrefValue(date)},
        {"favorites", PrefValue(PrefValue::Array{PrefValue(5), PrefValue(900)})},
        {"nested", PrefValue(nested)},
    };
    {
        // The inner scope destroys the writing store before the file is reopened.
        auto store = open();
        for (const auto& [key, value] : values) store.setObject(key, value);
        // Kept out of the table because NaN never compares equal to itself; it is checked with
        // isnan instead.
        store.setObject("notANumber", PrefValue(std::nan("")));
    }
    auto reopened = open();
    for (const auto& [key, value] : values) {
        SCOPED_TRACE(key);
        const auto read = reopened.objectForKey(key);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->kind(), value.kind());
        EXPECT_TRUE(*read == value);
    }
    const auto nan = reopened.objectForKey("notANumber");
    ASSERT_TRUE(nan && nan->isReal());
    EXPECT_TRUE(std::isnan(nan->asReal()));
    EXPECT_TRUE(logs_.empty());
    EXPECT_THAT(readText(file_), HasSubstr("\"wholeReal\": 1.0"));
    EXPECT_THAT(readText(file_), HasSubstr("{\"$date\":\"2024-05-01T09:00:00.123456789Z\"}"));
}

TEST_F(PreferencesFile, WritesEachChangeAtOnceIntoPrivateFilesAndFolders) {
    auto store = open();
    EXPECT_FALSE(fs::exists(folder_)) << "reading alone creates nothing";

    store.setInteger("appOpenCount", 3);
    EXPECT_EQ(modeOf(folder_), 0700u);
    EXPECT_EQ(modeOf(folder_.parent_path()), 0700u);
    EXPECT_EQ(modeOf(file_), 0600u);
    // A fresh store sees the value at once, so each setter writes to disk without any explicit
    // flush.
    EXPECT_EQ(open().integerForKey("appOpenCount"), 3);

    store.setBool("hasReviewedApp", true);
    store.removeObject("appOpenCount");
    auto other = open();
    EXPECT_TRUE(other.boolForKey("hasReviewedApp"));
    EXPECT_FALSE(other.objectForKey("appOpenCount").has_value());
    // The only entry allowed is the real file; any temporary file used for a write must be gone.
    EXPECT_THAT(folderNames(), ::testing::ElementsAre("preferences.json")) << "no temporary file left behind";
    EXPECT_TRUE(logs_.empty());
}

TEST_F(PreferencesFile, MovesAnUnreadableFileAsideAndStartsEmpty) {
    const std::string cases[] = {
        "",                                           // empty
        "{\"appTheme\": \"Dark\", \"favorites\": [1,",  // truncated
        "hello",                                      // not JSON
        "[1, 2, 3]",                                  // not an object
        "\"text\"",
        "null",
    };
    for (const auto& content : cases) {
        SCOPED_TRACE(content);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        writeText(file_, content);
        // Cleared for each case so the single expected log line belongs to this case alone.
        logs_.clear();

        auto store = open();
        EXPECT_FALSE(store.objectForKey("appTheme").has_value());
        EXPECT_FALSE(store.objectForKey("a").has_value());
        ASSERT_THAT(logs_, SizeIs(1));
        EXPECT_THAT(logs_[0], HasSubstr("moved it to"));
        const auto copies = corruptCopies();
        ASSERT_THAT(copies, SizeIs(1));
        EXPECT_EQ(readText(copies[0]), content);
        // The unreadable file is moved, not copied, which leaves no preferences file in place.
        EXPECT_FALSE(fs::exists(file_));

        // The next write makes a new file and leaves the copy alone.
        store.setObject("appTheme", PrefValue("Light"));
        EXPECT_EQ(readText(copies[0]), content);
        EXPECT_EQ(open().stringForKey("appTheme"), "Light");
    }
}

// A value of unknown form must read as absent and be logged once by key. It must not count as
// corruption and must come back unchanged on every rewrite.
TEST_F(PreferencesFile, AValueOfUnknownFormReadsAsAbsentAndIsKeptAsItWas) {
    const char* odd[] = {
        "null",
        "{\"x\": 1}",
        "{}",
        "{\"$date\": \"yesterday\"}",
        "{\"$date\": \"99999-01-01T00:00:00Z\"}",  // out of range
        "{\"$date\": \"2024-05-01T09:00:00Z\", \"extra\": 1}",
        "{\"$real\": \"one\"}",
        "[1, null]",  // one stranger makes the whole list of unknown form
        "[[1, 2], [{\"b\": [true, null], \"a\": 0.5}]]",
        "18446744073709551615",  // beyond a 64-bit signed integer
    };
    for (const char* value : odd) {
        SCOPED_TRACE(value);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        const std::string text =
            std::string("{\"favorites\": [3], \"odd\": ") + value + ", \"hasReviewedApp\": true}";
        writeText(file_, text);
        // Comparing as parsed JSON ignores whitespace differences in the rewritten file.
        const auto raw = nlohmann::json::parse(value);
        logs_.clear();
        {
            auto store = open();
            EXPECT_FALSE(store.objectForKey("odd").has_value());
            EXPECT_TRUE(store.boolForKey("hasReviewedApp")) << "every other key keeps its value";
            const auto favorites = store.arrayForKey("favorites");
            ASSERT_TRUE(favorites.has_value());
            EXPECT_TRUE(*favorites == PrefValue::Array{PrefValue(3)});
            ASSERT_THAT(logs_, SizeIs(1));
            EXPECT_THAT(logs_[0], HasSubstr("\"odd\""));
            EXPECT_THAT(corruptCopies(), SizeIs(0));
            EXPECT_EQ(readText(file_), text) << "reading alone writes nothing";

            store.setObject("favorites", PrefValue(PrefValue::Array{PrefValue(3), PrefValue(5)}));
            EXPECT_EQ(nlohmann::json::parse(readText(file_))["odd"], raw) << "kept exactly on a rewrite";
        }
        {
            auto store = open();  // and on the rewrite after the next start
            store.setBool("hasReviewedApp", false);
            const auto stored = nlohmann::json::parse(readText(file_));
            EXPECT_EQ(stored["odd"], raw);
            EXPECT_EQ(stored["favorites"], nlohmann::json::array({3, 5}));
            // Two lines are expected because the second open finds the kept value again and logs
            // it too.
            EXPECT_THAT(logs_, SizeIs(2));
        }
    }
}

TEST_F(PreferencesFile, StoringOrRemovingAKeyOfUnknownFormReplacesItsValue) {
    fs::create_directories(folder_);
    writeText(file_, R"({"appTheme": null, "legacy": {"x": [1]}, "count": 1})");
    auto store = open();
    store.setObject("appTheme", PrefValue("Dark"));
    EXPECT_EQ(store.stringForKey("appTheme"), "Dark");
    store.removeObject("legacy");
    const auto stored = nlohmann::json::parse(readText(file_));
    EXPECT_EQ(stored, nlohmann::json::parse(R"({"appTheme": "Dark", "count": 1})"));
    auto reopened = open();
    EXPECT_EQ(reopened.stringForKey("appTheme"), "Dark");
    EXPECT_FALSE(reopened.objectForKey("legacy").has_value());
    // After the rewrite no value of unknown form remains, so the reopened store logs nothing more.
    EXPECT_THAT(logs_, SizeIs(1)) << "only the first load found values of unknown form";
}

TEST_F(PreferencesFile, WritesOneKeyPerLineWithCompactValues) {
    auto store = open();
    store.setObject("favorites", PrefValue(PrefValue::Array{PrefValue(3), PrefValue(5)}));
    store.setObject("appTheme", PrefValue("Dark"));
    // Keys come out sorted (appTheme before favorites, though set later), each on its own line
    // with a two-space indent. Arrays are written without spaces, and the file ends with a
    // newline.
    EXPECT_EQ(readText(file_), "{\n  \"appTheme\": \"Dark\",\n  \"favorites\": [3,5]\n}\n");
}

TEST_F(PreferencesFile, NeverOverwritesAnEarlierCorruptCopy) {
    fs::create_directories(folder_);
    writeText(file_, "first");
    open();
    writeText(file_, "second");
    open();
    const auto copies = corruptCopies();
    ASSERT_THAT(copies, SizeIs(2));
    std::vector<std::string> contents{readText(copies[0]), readText(copies[1])};
    // Copy names need not sort in the order the copies were made, so the contents are compared as
    // a set.
    std::sort(contents.begin(), contents.end());
    EXPECT_THAT(contents, ::testing::ElementsAre("first", "second"));
}

TEST_F(PreferencesFile, AFileThatCannotBeMovedAsideIsNeverReplaced) {
    // A name so long that the corrupt copy's name would exceed the file system's limit.
    file_ = folder_ / (std::string(240, 'p') + ".json");
    fs::create_directories(folder_);
    writeText(file_, "not json");

    auto store = open();
    ASSERT_THAT(logs_, SizeIs(1));
    // With the name too long, moving the file aside fails. The store then refuses to overwrite the
    // unreadable original.
    EXPECT_THAT(logs_[0], HasSubstr("could not be moved aside"));

    store.setInteger("adSaveCount", 1);
    EXPECT_EQ(store.integerForKey("adSaveCount"), 1) << "the value stays in memory";
    ASSERT_THAT(logs_, SizeIs(2));
    EXPECT_THAT(logs_[1], HasSubstr("could not save"));
    // The failed save leaves the unreadable original byte for byte as it was.
    EXPECT_EQ(readText(file_), "not json");
}

TEST_F(PreferencesFile, AFailedWriteKeepsTheValueInMemoryAndLogsOneLine) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"folder is a file", [&] {
             fs::create_directories(folder_.parent_path());
             writeText(folder_, "in the way");
         }},
        {"file is a folder", [&] { fs::create_directories(file_ / "inside"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root_ / "config");
        logs_.clear();
        auto store = open();
        // Putting the obstacle in after open lets the load succeed, so only the write fails.
        c.arrange();  // the obstacle appears after the store was read
        store.setObject("appTheme", PrefValue("Dark"));
        EXPECT_EQ(store.stringForKey("appTheme"), "Dark");
        ASSERT_THAT(logs_, SizeIs(1));
        EXPECT_THAT(logs_[0], HasSubstr("could not save preferences"));
        if (fs::is_directory(folder_)) {
            // A leftover name beginning with a dot is treated as a temporary file from the failed
            // write.
            for (const auto& name : folderNames()) EXPECT_FALSE(name.starts_with(".")) << "temporary file left: " << name;
        }
    }
}

TEST_F(PreferencesFile, StoringTheHeldValueSkipsTheWriteUnlessTheFileLagsBehind) {
    auto store = open();
    store.setInteger("adSaveCount", 1);
    struct stat before {};
    ASSERT_EQ(::stat(file_.c_str(), &before), 0);
    store.setInteger("adSaveCount", 1);  // same value: the file is not replaced
    struct stat after {};
    ASSERT_EQ(::stat(file_.c_str(), &after), 0);
    // An unchanged inode shows the file was not replaced for an unchanged value.
    EXPECT_EQ(before.st_ino, after.st_ino);

    // A failed write leaves the file behind memory; the same value stored again must write.
    fs::remove_all(folder_);
    // A plain file where the folder should be makes the write of 2 fail while memory already holds
    // 2.
    writeText(folder_, "in the way");
    store.setInteger("adSaveCount", 2);
    EXPECT_THAT(logs_, SizeIs(1));
    fs::remove(folder_);
    store.setInteger("adSaveCount", 2);
    // The value matches memory, yet it is written, because the last write to the file failed.
    EXPECT_THAT(readText(file_), HasSubstr("\"adSaveCount\": 2"));
}

TEST_F(PreferencesFile, ConcurrentWritersLoseNothing) {
    {
        auto store = open();
        std::vector<std::thread> threads;
        // Four threads each write 25 values to their own key. Every key must end at 25, so no
        // write may drop another thread's key.
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&store, t] {
                for (int i = 1; i <= 25; ++i) store.setInteger("counter" + std::to_string(t), i);
            });
        }
        for (auto& thread : threads) thread.join();
    }
    auto reopened = open();
    for (int t = 0; t < 4; ++t) EXPECT_EQ(reopened.integerForKey("counter" + std::to_string(t)), 25);
    EXPECT_TRUE(logs_.empty());
}

// Sets or, when given nullptr, unsets a variable, and restores or unsets it on destruction. name_
// is not copied, so the string must outlive the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DefaultPreferencesPath, FollowsXdgConfigHomeThenHome) {
    struct Case {
        const char* xdg;
        const char* expected;
    };
    const Case cases[] = {
        {"/srv/conf", "/srv/conf/orvane/preferences.json"},
        {nullptr, "/home/tester/.config/orvane/preferences.json"},
        {"", "/home/tester/.config/orvane/preferences.json"},
        {"relative/conf", "/home/tester/.config/orvane/preferences.json"},  // only absolute paths count
    };
    ScopedEnv home("HOME", "/home/tester");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        // Scoped to the iteration, so each case starts from the earlier value. A relative, empty
        // or unset XDG_CONFIG_HOME falls back to HOME/.config.
        ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(defaultPreferencesPath(), fs::path(c.expected));
    }
}

}  // namespace
}  // namespace orvane::platform
