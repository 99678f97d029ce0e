/*
 * Keeps all preferences in memory, loaded once from a JSON file by load and rewritten whole by
 * persist after each change that alters the store. toJson and fromJson map each PrefValue kind to
 * JSON, tagging non-finite reals and dates as one-member objects. Entries that fromJson rejects
 * stay in unknown_ as raw JSON and are written back unchanged. A file that cannot be read or
 * parsed goes to moveAside, and when that fails writesBlocked_ stops every later persist. Public
 * methods take mutex_ and persist logs with it held, so a log sink must not call back into this
 * store.
 */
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
#include <limits>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/file_writes.h"
#include "platform/iso_date.h"
#include "platform/stored_json.h"

namespace orvane::platform {

namespace {

using Json = nlohmann::json;

// Copies strerror's text at once, since the buffer it points to may be reused by a later call.
std::string errnoText(int error) { return std::strerror(error); }

// ---- values <-> JSON ----

Json toJson(const PrefValue& value) {
    switch (value.kind()) {
        case PrefValue::Kind::boolean: return value.asBool();
        case PrefValue::Kind::integer: return value.asInteger();
        case PrefValue::Kind::real: {
            const double d = value.asReal();
            // JSON numbers cannot hold NaN or infinities, so these go in a {"$real": ...} wrapper
            // that fromJson recognises.
            if (std::isnan(d)) return Json{{"$real", "nan"}};
            if (std::isinf(d)) return Json{{"$real", d > 0 ? "inf" : "-inf"}};
            return d;
        }
        case PrefValue::Kind::text: return value.asText();
        // Dates are wrapped so they cannot be mistaken for an ordinary text.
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
    // Any element or tagged object that matches no written form gives no value for the whole
    // entry, which load then keeps raw in unknown_.
    switch (json.type()) {
        case Json::value_t::boolean: return PrefValue(json.get<bool>());
        case Json::value_t::number_integer: return PrefValue(json.get<std::int64_t>());
        case Json::value_t::number_unsigned: {
            const auto u = json.get<std::uint64_t>();
            // Integers above the int64 maximum, such as 9223372036854775808, have no PrefValue
            // form and are rejected.
            if (u > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
            return PrefValue(static_cast<std::int64_t>(u));
        }
        // A number with a fraction or exponent, even 1.0, parses as a float and stays a real.
        case Json::value_t::number_float: return PrefValue(json.get<double>());
        case Json::value_t::string: return PrefValue(json.get<std::string>());
        case Json::value_t::array: {
            PrefValue::Array list;
            list.reserve(json.size());
            for (const auto& element : json) {
                auto value = fromJson(element);
                // One unreadable element rejects the whole list, so a list is never read back
                // partly.
                if (!value) return std::nullopt;
                list.push_back(std::move(*value));
            }
            return PrefValue(std::move(list));
        }
        case Json::value_t::object: {
            // Only a one-member object can be a tagged value; {} or an object with two members is
            // unknown.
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
            // A "$real" holding any other text, such as "1.5", and any other tag end here with no
            // value.
            return std::nullopt;
        }
        default: return std::nullopt;
    }
}

// Whether `value` written as JSON nests at most `levels` deep.
bool nestsWithin(const PrefValue& value, int levels) {
    // Each list uses one level and each tagged wrapper one; e.g. with levels 2, a list of lists of
    // dates fails, as the date needs a level the two lists used up.
    switch (value.kind()) {
        case PrefValue::Kind::array:
            if (levels < 1) return false;
            for (const auto& element : value.asArray()) {
                if (!nestsWithin(element, levels - 1)) return false;
            }
            return true;
        case PrefValue::Kind::date: return levels >= 1;  // {"$date": ...}
        // A finite real is a plain number and needs no level; only NaN or infinity needs the
        // wrapper.
        case PrefValue::Kind::real: return levels >= 1 || std::isfinite(value.asReal());  // {"$real": ...}
        default: return true;
    }
}

// A value may nest one level less than the file: the top-level object is one.
constexpr int kMaxValueDepth = kMaxStoredJsonDepth - 1;

std::string quotedKey(std::string_view key) {
    // Quoted and escaped as a JSON string for log lines; invalid UTF-8 is replaced rather than
    // throwing.
    return Json(std::string(key)).dump(-1, ' ', false, Json::error_handler_t::replace);
}

// ---- file helpers ----

class Fd {
public:
    // Owns the descriptor; a negative value means none and is never closed.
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

// Loops because write may accept only part of the data, and retries calls interrupted by a signal;
// any other error returns false with errno left for the caller.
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

std::filesystem::path homeFolder() {
    // A HOME that is unset or relative is passed over in favour of the password database entry.
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    // Fixed buffer for getpwuid_r's strings; if the entry does not fit, the call fails and the
    // empty path below is used.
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
    // An unset, empty or relative XDG_CONFIG_HOME is ignored.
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
    // Reads the file before the store is used; log_ is already set, so load's messages reach the
    // sink.
    load();
}

void JsonFilePreferences::log(const std::string& line) const {
    // An empty sink falls back to standard error.
    if (log_) {
        log_(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

void JsonFilePreferences::load() {
    std::string text;
    FileError error;
    switch (readRegularFile(path_, text, &error)) {
        // No file yet is normal: start empty, log nothing, and create it on the first change.
        case ReadStatus::missing: return;
        case ReadStatus::unreadable: return moveAside(error.description);
        case ReadStatus::ok: break;
    }
    std::string reason;
    Json json = parseStoredJson(text, &reason);
    // A parse failure goes to moveAside with the reason parseStoredJson gave.
    if (json.is_discarded()) return moveAside(reason);
    if (!json.is_object()) return moveAside("not a JSON object");
    // The log line names at most this many odd keys; with 10, it names 8 and ends " and 2 more
    // keys".
    constexpr std::size_t kKeysNamed = 8;
    std::string oddKeys;  // the first few, for the log
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (auto value = fromJson(it.value())) {
            values_.insert_or_assign(it.key(), std::move(*value));
            continue;
        }
        // Tested before the insert, so exactly the first kKeysNamed odd keys are named.
        if (unknown_.size() < kKeysNamed) oddKeys += (oddKeys.empty() ? "" : ", ") + quotedKey(it.key());
        // Moves the raw JSON out of the parsed tree, which is not used again.
        unknown_.insert_or_assign(it.key(), std::move(it.value()));
    }
    if (!unknown_.empty()) {
        if (unknown_.size() > kKeysNamed) {
            oddKeys += " and " + std::to_string(unknown_.size() - kKeysNamed) + " more keys";
        }
        log("orvane: preferences file " + path_.string() + " holds values of unknown form under " + oddKeys +
            "; they read as absent and are kept as they are");
    }
}

void JsonFilePreferences::moveAside(const std::string& reason) {
    const std::string what = "orvane: preferences file " + path_.string() + " is unreadable (" + reason + ")";
    FileError error;
    // On success the old file is kept under a new name and the next write creates a fresh one.
    if (const auto target = moveAsideAsCorrupt(path_, &error)) {
        log(what + "; moved it to " + target->string() + " and started with empty preferences");
        return;
    }
    // The unreadable file stays where path_ points, so persist refuses to replace it for the
    // store's lifetime.
    writesBlocked_ = true;
    log(what + " and could not be moved aside (" + error.description +
        "); started with empty preferences and will not save them");
}

std::optional<PrefValue> JsonFilePreferences::objectForKey(std::string_view key) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void JsonFilePreferences::setObject(std::string_view key, PrefValue value) {
    // Checked before locking, as it needs no shared state; a deeper value would produce a file
    // that load then moves aside.
    if (!nestsWithin(value, kMaxValueDepth)) {
        log("orvane: preferences: the value for " + quotedKey(key) + " nests deeper than " +
            std::to_string(kMaxValueDepth) + " levels and was not stored");
        return;
    }
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    // Storing the value already held leaves the file as it is: skip the write (and its fsync).
    if (it != values_.end() && it->second == value && !fileBehind_) return;
    // Keeps unknown_ and values_ disjoint: the new value replaces any raw entry under this key.
    if (const auto odd = unknown_.find(key); odd != unknown_.end()) unknown_.erase(odd);
    values_.insert_or_assign(std::string(key), std::move(value));
    // A failed write leaves the value in memory and marks the file behind, so the next set writes
    // even an equal value.
    fileBehind_ = !persist();
}

void JsonFilePreferences::removeObject(std::string_view key) {
    std::lock_guard lock(mutex_);
    bool removed = false;
    // Removing from either map counts; a key in neither triggers no write.
    if (const auto it = values_.find(key); it != values_.end()) values_.erase(it), removed = true;
    if (const auto it = unknown_.find(key); it != unknown_.end()) unknown_.erase(it), removed = true;
    if (removed) fileBehind_ = !persist();
}

bool JsonFilePreferences::persist() {
    const std::string failure = "orvane: could not save preferences to " + path_.string() + ": ";
    if (writesBlocked_) {
        log(failure + "the unreadable file there was not moved aside");
        return false;
    }
    Json json = Json::object();
    // The two maps share no key, so every entry appears once; raw entries are written exactly as
    // read.
    for (const auto& [key, raw] : unknown_) json[key] = raw;
    for (const auto& [key, value] : values_) json[key] = toJson(value);
    // Invalid UTF-8 in a text is replaced rather than failing the whole file.
    const std::string text = dumpStoredJson(json);

    std::string reason;
    const std::filesystem::path folder = path_.parent_path();
    // Creates any missing parent folders so the temporary file can be made in the folder.
    if (!makePrivateFolders(folder, reason)) {
        log(failure + reason);
        return false;
    }

    // The temporary file sits in the same folder so rename replaces the old file in one step;
    // mkstemp fills the six X's in place.
    std::string temp = (folder / ("." + path_.filename().string() + ".XXXXXX")).string();
    Fd fd(::mkstemp(temp.data()));
    if (fd.get() < 0) {
        log(failure + "cannot create a temporary file: " + errnoText(errno));
        return false;
    }
    auto abandon = [&](const std::string& what) {
        // errno is saved before unlink, which may change it, so the log names the failing step's
        // error.
        const int error = errno;
        ::unlink(temp.c_str());
        log(failure + what + ": " + errnoText(error));
        return false;
    };
    if (::fchmod(fd.get(), 0600) != 0) return abandon("chmod");
    if (!writeAll(fd.get(), text)) return abandon("write");
    // The data reaches the disk before the rename, so a crash leaves either the old file or the
    // complete new one.
    if (::fsync(fd.get()) != 0) return abandon("fsync");
    // close can report a deferred write error, so its result counts; afterwards fd no longer
    // closes in its destructor.
    if (fd.close() != 0) return abandon("close");
    if (::rename(temp.c_str(), path_.c_str()) != 0) return abandon("rename");

    // An empty folder means path_ has no parent part, i.e. the working folder.
    Fd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // The new file is already in place, so this failure is only logged and the save still reports
    // success.
    if (dir.get() < 0 || ::fsync(dir.get()) != 0) {
        log(failure + "saved, but syncing the folder failed: " + errnoText(errno));
    }
    return true;
}

}  // namespace orvane::platform
