#include "platform/preferences_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/iso_date.h"

namespace orvane::platform {

namespace {

using Json = nlohmann::json;

std::string errnoText(int error) { return std::strerror(error); }

// ---- values <-> JSON ----

Json toJson(const PrefValue& value) {
    switch (value.kind()) {
        case PrefValue::Kind::boolean: return value.asBool();
        case PrefValue::Kind::integer: return value.asInteger();
        case PrefValue::Kind::real: {
            const double d = value.asReal();
            if (std::isnan(d)) return Json{{"$real", "nan"}};
            if (std::isinf(d)) return Json{{"$real", d > 0 ? "inf" : "-inf"}};
            return d;
        }
        case PrefValue::Kind::text: return value.asText();
        case PrefValue::Kind::date: return Json{{"$date", formatIsoDate(value.asDate())}};
        case PrefValue::Kind::array: {
            Json list = Json::array();
            for (const auto& element : value.asArray()) list.push_back(toJson(element));
            return list;
        }
    }
    return nullptr;
}

// No value for a form the store does not write.
std::optional<PrefValue> fromJson(const Json& json) {
    switch (json.type()) {
        case Json::value_t::boolean: return PrefValue(json.get<bool>());
        case Json::value_t::number_integer: return PrefValue(json.get<std::int64_t>());
        case Json::value_t::number_unsigned: {
            const auto u = json.get<std::uint64_t>();
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
            return PrefValue(static_cast<std::int64_t>(u));
        }
        case Json::value_t::number_float: return PrefValue(json.get<double>());
        case Json::value_t::string: return PrefValue(json.get<std::string>());
        case Json::value_t::array: {
            PrefValue::Array list;
            list.reserve(json.size());
            for (const auto& element : json) {
                auto value = fromJson(element);
                if (!value) return std::nullopt;
                list.push_back(std::move(*value));
            }
            return PrefValue(std::move(list));
        }
        case Json::value_t::object: {
            if (json.size() != 1) return std::nullopt;
            const auto entry = json.begin();
            const std::string& tag = entry.key();
            const Json& inner = entry.value();
            if (!inner.is_string()) return std::nullopt;
            const auto& text = inner.get_ref<const std::string&>();
            if (tag == "$date") {
                if (auto date = parseIsoDate(text)) return PrefValue(*date);
                return std::nullopt;
            }
            if (tag == "$real") {
                if (text == "nan") return PrefValue(std::numeric_limits<double>::quiet_NaN());
                if (text == "inf") return PrefValue(std::numeric_limits<double>::infinity());
                if (text == "-inf") return PrefValue(-std::numeric_limits<double>::infinity());
            }
            return std::nullopt;
        }
        default: return std::nullopt;
    }
}

// ---- file helpers ----

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    int get() const { return fd_; }
    // Closes now and reports the result.
    int close() { return ::close(std::exchange(fd_, -1)); }

private:
    int fd_;
};

enum class ReadResult { ok, absent, failed };

ReadResult readFile(const std::filesystem::path& path, std::string& out, std::string& reason) {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return ReadResult::absent;
        reason = errnoText(errno);
        return ReadResult::failed;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        reason = errnoText(errno);
        return ReadResult::failed;
    }
    if (!S_ISREG(st.st_mode)) {
        reason = "not a regular file";
        return ReadResult::failed;
    }
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            reason = errnoText(errno);
            return ReadResult::failed;
        }
        if (got == 0) break;
        out.append(buffer, static_cast<std::size_t>(got));
    }
    return ReadResult::ok;
}

// mkdir -p with mode 0700 for every folder it creates.
bool makeFolders(const std::filesystem::path& folder, std::string& reason) {
    if (folder.empty()) return true;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return true;
        reason = folder.string() + ": not a folder";
        return false;
    }
    if (folder.has_parent_path() && folder.parent_path() != folder && !makeFolders(folder.parent_path(), reason)) {
        return false;
    }
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        reason = folder.string() + ": " + errnoText(errno);
        return false;
    }
    return true;
}

bool writeAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        const ssize_t wrote = ::write(fd, p, left);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += wrote;
        left -= static_cast<std::size_t>(wrote);
    }
    return true;
}

// Renames without ever replacing an existing file.
int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    // File systems without RENAME_NOREPLACE: a hard link fails on an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0) return -1;
    ::unlink(from.c_str());
    return 0;
}

std::string utcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%dT%H%M%SZ", &tm);
    return buf;
}

std::filesystem::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    std::vector<char> buffer(16384);
    struct passwd pw {};
    struct passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return {};  // relative to the working folder, as a last resort
}

}  // namespace

std::filesystem::path defaultPreferencesPath() {
    std::filesystem::path base;
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') {
        base = config;
    } else {
        base = homeFolder() / ".config";
    }
    return base / "orvane" / "preferences.json";
}

JsonFilePreferences::JsonFilePreferences() : JsonFilePreferences(defaultPreferencesPath()) {}

JsonFilePreferences::JsonFilePreferences(std::filesystem::path file, LogSink log)
    : path_(std::move(file)), log_(std::move(log)) {
    load();
}

void JsonFilePreferences::log(const std::string& line) const {
    if (log_) {
        log_(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

void JsonFilePreferences::load() {
    std::string text;
    std::string reason;
    switch (readFile(path_, text, reason)) {
        case ReadResult::absent: return;
        case ReadResult::failed: moveAside(reason); return;
        case ReadResult::ok: break;
    }
    const Json json = Json::parse(text, nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded()) return moveAside(text.empty() ? "empty file" : "not valid JSON");
    if (!json.is_object()) return moveAside("not a JSON object");
    std::map<std::string, PrefValue, std::less<>> values;
    for (const auto& [key, item] : json.items()) {
        auto value = fromJson(item);
        if (!value) return moveAside("value of unknown form under \"" + key + "\"");
        values.insert_or_assign(key, std::move(*value));
    }
    values_ = std::move(values);
}

void JsonFilePreferences::moveAside(const std::string& reason) {
    const std::string base = path_.string() + ".corrupt-" + utcStamp();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path target = attempt == 0 ? base : base + "-" + std::to_string(attempt);
        if (renameNoReplace(path_, target) == 0) {
            log("orvane: preferences file " + path_.string() + " is unreadable (" + reason + "); moved it to " +
                target.string() + " and started with empty preferences");
            return;
        }
        if (errno != EEXIST) {
            const int error = errno;
            writesBlocked_ = true;
            log("orvane: preferences file " + path_.string() + " is unreadable (" + reason +
                ") and could not be moved aside (" + errnoText(error) +
                "); started with empty preferences and will not save them");
            return;
        }
    }
    writesBlocked_ = true;
    log("orvane: preferences file " + path_.string() + " is unreadable (" + reason +
        ") and no free name was found to move it aside; started with empty preferences and will not save them");
}

std::optional<PrefValue> JsonFilePreferences::objectForKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void JsonFilePreferences::setObject(std::string_view key, PrefValue value) {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    // Storing the value already held leaves the file as it is: skip the write (and its fsync).
    if (it != values_.end() && it->second == value && !fileBehind_) return;
    values_.insert_or_assign(std::string(key), std::move(value));
    fileBehind_ = !persist();
}

void JsonFilePreferences::removeObject(std::string_view key) {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    fileBehind_ = !persist();
}

bool JsonFilePreferences::persist() {
    const std::string failure = "orvane: could not save preferences to " + path_.string() + ": ";
    if (writesBlocked_) {
        log(failure + "the unreadable file there was not moved aside");
        return false;
    }
    Json json = Json::object();
    for (const auto& [key, value] : values_) json[key] = toJson(value);
    // Invalid UTF-8 in a text is replaced rather than failing the whole file.
    const std::string text = json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";

    std::string reason;
    const std::filesystem::path folder = path_.parent_path();
    if (!makeFolders(folder, reason)) {
        log(failure + reason);
        return false;
    }

    std::string temp = (folder / ("." + path_.filename().string() + ".XXXXXX")).string();
    Fd fd(::mkstemp(temp.data()));
    if (fd.get() < 0) {
        log(failure + "cannot create a temporary file: " + errnoText(errno));
        return false;
    }
    auto abandon = [&](const std::string& what) {
        const int error = errno;
        ::unlink(temp.c_str());
        log(failure + what + ": " + errnoText(error));
        return false;
    };
    if (::fchmod(fd.get(), 0600) != 0) return abandon("chmod");
    if (!writeAll(fd.get(), text)) return abandon("write");
    if (::fsync(fd.get()) != 0) return abandon("fsync");
    if (fd.close() != 0) return abandon("close");
    if (::rename(temp.c_str(), path_.c_str()) != 0) return abandon("rename");

    Fd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0 || ::fsync(dir.get()) != 0) {
        log(failure + "saved, but syncing the folder failed: " + errnoText(errno));
    }
    return true;
}

}  // namespace orvane::platform
