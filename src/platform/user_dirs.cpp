/*
 * Works out the user's home, named user folders and cache folder from environment variables, the
 * account database and the XDG user-dirs.dirs file. `homeDirectory` is the base the other two
 * build on. `userDirectory` reads the config file through readRegularFile, keeps the last quoted
 * assignment of the requested key, and expands a leading $HOME. Environment values that are not
 * absolute paths are ignored throughout.
 */
#include "platform/user_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>

#include "platform/file_writes.h"

namespace orvane::platform {

namespace fs = std::filesystem;

namespace {

// Returns an empty path when the variable is unset or relative; callers test for empty.
fs::path absoluteEnv(const char* name) {
    const char* value = std::getenv(name);
    if (value != nullptr && value[0] == '/') return fs::path(value);
    return {};
}

// The value of `KEY="..."` on one line of user-dirs.dirs, unescaped; none when the line is
// not such an assignment.
std::optional<std::string> quotedValue(const std::string& line, const std::string& key) {
    // The key must begin the trimmed line and be followed directly by '=', so "XDG_PICTURES_DIRX="
    // does not match "XDG_PICTURES_DIR".
    if (line.compare(0, key.size(), key) != 0) return std::nullopt;
    std::size_t i = key.size();
    if (i >= line.size() || line[i] != '=') return std::nullopt;
    if (++i >= line.size() || line[i] != '"') return std::nullopt;
    std::string out;
    for (++i; i < line.size(); ++i) {
        const char ch = line[i];
        if (ch == '"') return out;
        // A backslash takes the next character literally, so \" does not end the value; a value
        // never closed by a quote gives none.
        if (ch == '\\' && i + 1 < line.size()) {
            out += line[++i];
        } else {
            out += ch;
        }
    }
    return std::nullopt;  // no closing quote
}

}  // namespace

fs::path homeDirectory() {
    if (fs::path home = absoluteEnv("HOME"); !home.empty()) return home;
    passwd entry{};
    passwd* found = nullptr;
    // If the account entry does not fit this buffer, getpwuid_r fails and the root folder is
    // returned.
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found != nullptr &&
        found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return fs::path(found->pw_dir);
    }
    return fs::path("/");
}

fs::path userDirectory(std::string_view kind, std::string_view fallback) {
    const fs::path home = homeDirectory();
    fs::path config = absoluteEnv("XDG_CONFIG_HOME");
    if (config.empty()) config = home / ".config";
    // A folder, FIFO or unreadable file in its place reads as no file: the defaults hold.
    std::string text;
    if (readRegularFile(config / "user-dirs.dirs", text) != ReadStatus::ok) text.clear();
    std::istringstream in(text);
    const std::string key = "XDG_" + std::string(kind) + "_DIR";
    std::optional<std::string> value;
    for (std::string line; std::getline(in, line);) {
        const auto start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        // A later assignment wins, as when the file is sourced by a shell.
        if (auto v = quotedValue(line.substr(start), key)) value = std::move(v);
    }
    if (value) {
        constexpr std::string_view homePrefix = "$HOME";
        const std::string_view v(*value);
        // Example: "$HOME/Pictures" gives home/"Pictures". "$HOMEX" or a relative value like
        // "Pictures" matches no case and falls to the fallback.
        if (v == homePrefix) return home;
        if (v.substr(0, homePrefix.size() + 1) == "$HOME/") return home / std::string(v.substr(homePrefix.size() + 1));
        if (!v.empty() && v.front() == '/') return fs::path(*value);
    }
    return home / std::string(fallback);
}

fs::path cacheDirectory() {
    fs::path cache = absoluteEnv("XDG_CACHE_HOME");
    if (cache.empty()) cache = homeDirectory() / ".cache";
    return cache / "orvane";
}

}  // namespace orvane::platform
