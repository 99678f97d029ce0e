#include "platform/permission_answers.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <system_error>

#include <nlohmann/json.hpp>

#include "platform/file_writes.h"

namespace orvane::platform {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

constexpr const char* kFile = "permissions.json";

// The parsed file: an object, none when missing, or a discarded value when unreadable.
std::optional<json> readAnswers(const fs::path& folder) {
    std::error_code ec;
    if (!fs::exists(folder / kFile, ec)) return std::nullopt;
    const auto bytes = readWholeFile(folder / kFile);
    if (!bytes) return json(json::value_t::discarded);
    json parsed = json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return json(json::value_t::discarded);
    return parsed;
}

}  // namespace

std::optional<bool> rememberedAnswer(const fs::path& folder, std::string_view key) {
    const auto answers = readAnswers(folder);
    if (!answers || answers->is_discarded()) return std::nullopt;
    const auto it = answers->find(key);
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
    const int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock < 0) return "cannot open " + lockPath.string() + ": " + std::strerror(errno);
    while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
    }
    std::optional<std::string> result;
    json answers = json::object();
    if (auto read = readAnswers(folder)) {
        if (!read->is_discarded()) {
            answers = std::move(*read);
        } else {
            const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
                                     std::chrono::system_clock::now().time_since_epoch())
                                     .count();
            const fs::path aside = folder / ("permissions.json.corrupt-" + std::to_string(seconds));
            if (::renameat2(AT_FDCWD, (folder / kFile).c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) != 0) {
                result = "cannot move aside " + (folder / kFile).string() + ": " + std::strerror(errno);
            }
        }
    }
    if (!result) {
        answers[std::string(key)] = allowed ? "allowed" : "denied";
        if (auto error = replaceFile(folder / kFile, answers.dump(2) + "\n", 0600)) result = error->description;
    }
    ::flock(lock, LOCK_UN);
    ::close(lock);
    return result;
}

}  // namespace orvane::platform
