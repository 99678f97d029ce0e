/*
 * Reads and writes the remembered permission answers. readAnswers turns the file into an object,
 * gives nothing when the file is missing, and gives a discarded value with a reason when it cannot
 * be read. rememberedAnswer maps one key's string to true or false, and reports an unreadable file
 * once per path. rememberAnswer takes an exclusive flock on a lock file beside the answers, reads
 * the current object, moves an unreadable file aside, sets its one key and rewrites the whole
 * file. Holding the lock from the read to the write keeps writers that take the same lock from
 * dropping each other's keys.
 */
#include "platform/permission_answers.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/file_writes.h"
#include "platform/stored_json.h"

namespace orvane::platform {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

constexpr const char* kFile = "permissions.json";

// The parsed file: an object; none when missing; the discarded value, with `reason`, when
// unreadable (not a regular file, no permission, a read error, not a JSON object, too deep).
std::optional<json> readAnswers(const fs::path& folder, std::string& reason) {
    std::string text;
    FileError error;
    switch (readRegularFile(folder / kFile, text, &error)) {
        case ReadStatus::missing: return std::nullopt;
        case ReadStatus::unreadable: reason = error.description; return json(json::value_t::discarded);
        case ReadStatus::ok: break;
    }
    // A parse failure comes back as a discarded value with `reason` set; valid JSON that is not an
    // object, such as [1], passes parsing and is turned into a discarded value just below.
    json parsed = parseStoredJson(text, &reason);
    if (!parsed.is_discarded() && !parsed.is_object()) {
        reason = "not a JSON object";
        return json(json::value_t::discarded);
    }
    return parsed;
}

// One line per unreadable file per run: answers are read often, the file is only moved aside
// when the next answer is written.
void noteUnreadable(const fs::path& file, const std::string& reason) {
    static std::mutex mutex;
    // Allocated once and never destroyed, so a call made while statics are torn down at exit still
    // finds the set.
    static std::set<fs::path>* const noted = new std::set<fs::path>();
    {
        std::lock_guard lock(mutex);
        // insert reports false for a path already noted, so only the first call per path prints;
        // the printing itself happens outside the lock.
        if (!noted->insert(file).second) return;
    }
    std::fprintf(stderr, "orvane: permissions file %s is unreadable (%s); its answers are ignored\n", file.c_str(),
                 reason.c_str());
}

}  // namespace

std::optional<bool> rememberedAnswer(const fs::path& folder, std::string_view key) {
    std::string reason;
    const auto answers = readAnswers(folder, reason);
    if (!answers) return std::nullopt;
    if (answers->is_discarded()) {
        noteUnreadable(folder / kFile, reason);
        return std::nullopt;
    }
    const auto it = answers->find(key);
    // Any value other than the strings "allowed" and "denied", such as true or "yes", counts as no
    // answer.
    if (it == answers->end() || !it->is_string()) return std::nullopt;
    if (*it == "allowed") return true;
    if (*it == "denied") return false;
    return std::nullopt;
}

std::optional<std::string> rememberAnswer(const fs::path& folder, std::string_view key, bool allowed) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        fs::create_directories(folder, ec);
        if (ec) return "cannot create " + folder.string() + ": " + ec.message();
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    const fs::path lockPath = folder / "permissions.json.lock";
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
    if (lock < 0) return "cannot open " + lockPath.string() + ": " + std::strerror(errno);
    // Waits for any other holder of the lock, and waits again when a signal interrupts the wait.
    while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
    }
    std::optional<std::string> result;
    // Starts from an empty object, so a missing file becomes a file holding only this key.
    json answers = json::object();
    std::string reason;
    if (auto read = readAnswers(folder, reason)) {
        if (!read->is_discarded()) {
            answers = std::move(*read);
        } else {
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count();
            FileError error;
            if (const auto aside = moveAside(folder / kFile, ".corrupt-" + std::to_string(seconds), &error)) {
                std::fprintf(stderr, "orvane: permissions file %s is unreadable (%s); moved it to %s\n",
                             (folder / kFile).c_str(), reason.c_str(), aside->c_str());
            } else {
                // When the bad file cannot be moved, nothing is written, so it is never
                // overwritten, and the reason is returned.
                result = "cannot move aside " + (folder / kFile).string() + " (" + reason + "): " + error.description;
            }
        }
    }
    if (!result) {
        answers[std::string(key)] = allowed ? "allowed" : "denied";
        // The whole object is written back, so keys kept by other pieces and values this code does
        // not know survive.
        if (auto error = replaceFile(folder / kFile, dumpStoredJson(answers), 0600)) result = error->description;
    }
    ::flock(lock, LOCK_UN);
    ::close(lock);
    // By here the lock has been released on every path; a result of none means the answer was
    // stored.
    return result;
}

}  // namespace orvane::platform
