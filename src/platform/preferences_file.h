#pragma once
// The preference store kept in one JSON file.
//
// File form: one JSON object, key -> value, where a value is
//   true / false                      boolean
//   an integer (no fraction, no exp.) 64-bit integer
//   a number with a fraction or exp.  double (1.0 is written "1.0" and stays a double)
//   {"$real": "nan" | "inf" | "-inf"} a double JSON numbers cannot hold
//   a string                          text
//   {"$date": "2024-05-01T09:30:05.123456789Z"}  date (ISO-8601, UTC, nanoseconds)
//   an array of values                list
// Written with one key per line and each value compact, so the size is linear in the content.
//
// The file is read once, at construction. A value of any other form (null, another object, an
// integer beyond 64 bits, a date out of range, a list holding any of these) reads as absent
// for its key, is logged once (one line at load) and is written back exactly as it was on
// every rewrite, until the app stores or removes that key. A file that is not a JSON object
// at all, nests deeper than 64 levels (kMaxStoredJsonDepth), or cannot be read (a folder, a
// FIFO, no permission, a read error) is moved aside as "preferences.json.corrupt-<UTC
// timestamp>" (never overwritten) with one log line, and the store starts empty; when it
// cannot be moved aside it is never replaced either.
//
// Every change is written at once: a temporary file in the same folder, fsync, rename over the
// old file, fsync of the folder; mode 0600, folders created 0700. A failed write logs one line
// and keeps the value in memory. A value nested deeper than the file may hold is not stored
// (one log line). Thread-safe.

#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/preferences.h"

namespace orvane::platform {

// $XDG_CONFIG_HOME/orvane/preferences.json when that variable holds an absolute path,
// otherwise ~/.config/orvane/preferences.json.
std::filesystem::path defaultPreferencesPath();

class JsonFilePreferences final : public PreferenceStore {
public:
    // Receives each log line (without a line feed). The default writes to standard error.
    using LogSink = std::function<void(std::string_view)>;

    JsonFilePreferences();  // at defaultPreferencesPath()
    explicit JsonFilePreferences(std::filesystem::path file, LogSink log = {});

    std::optional<PrefValue> objectForKey(std::string_view key) const override;
    void setObject(std::string_view key, PrefValue value) override;
    void removeObject(std::string_view key) override;

    const std::filesystem::path& path() const { return path_; }

private:
    void load();
    void moveAside(const std::string& reason);
    // Writes the whole store; false when the file could not be replaced. With mutex_ held.
    bool persist();
    void log(const std::string& line) const;

    const std::filesystem::path path_;
    const LogSink log_;
    mutable std::mutex mutex_;
    std::map<std::string, PrefValue, std::less<>> values_;
    // Values of a form the store does not know, as read; never under a key of values_.
    std::map<std::string, nlohmann::json, std::less<>> unknown_;
    // Set when an unreadable file could not be moved aside: it is then never replaced.
    bool writesBlocked_ = false;
    // The file lags the memory after a failed write, so the next change must write even if it
    // stores a value equal to the one held.
    bool fileBehind_ = false;
};

}  // namespace orvane::platform
