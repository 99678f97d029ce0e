/*
 * Finds and deletes temporary files that interrupted writes left in the app's folders.
 * `temporaryWriter` and `isTemporaryOf` recognise the two name shapes. `removeStaleTemporaries`
 * opens one folder and lists it. It keeps a candidate whose writer process may still run, then
 * hands the rest to `removeUnlessWritten`, which re-checks each file and tries its lock before
 * unlinking. `appTemporaryFolders` supplies the folders to sweep, and allows mkstemp names only in
 * the preferences folder while the instance lock is held.
 */
#include "platform/stale_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>

#include "platform/notifications.h"
#include "platform/photo_library.h"
#include "platform/preferences_file.h"
#include "platform/share_activities.h"

namespace orvane::platform {

namespace fs = std::filesystem;

namespace {

// Empty text is refused, so a name like ".orvane--3.part" with no pid digits yields 0.
bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char ch : text)
        if (ch < '0' || ch > '9') return false;
    return true;
}

// ASCII ranges only, so the result never depends on the locale as isalnum would.
bool isLetterOrDigit(char ch) {
    return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}

// Whether process `pid` is certainly gone. A process we may not signal is alive.
bool writerGone(long pid) {
    // Our own pid counts as alive without asking the kernel.
    if (pid == static_cast<long>(::getpid())) return false;
    // errno is read only when kill failed; EPERM means the process exists under another user, so
    // it stays alive.
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

std::string errnoText(int code) { return std::strerror(code); }

// `kept` covers both a file deliberately left alone and one that vanished before it could be
// removed.
enum class Outcome { removed, kept, failed };

// Removes `name` from the folder open as `dir` unless it is not a regular file, changed under us
// or is locked by a writer. `failure` gets the reason when it cannot be removed.
Outcome removeUnlessWritten(int dir, const char* name, std::string& failure) {
    struct stat seen {};
    // Symbolic links, folders and other non-regular entries are kept. A failed stat, such as a
    // file already gone, is kept without a problem being reported.
    if (::fstatat(dir, name, &seen, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(seen.st_mode)) return Outcome::kept;
    // O_NOFOLLOW refuses a link swapped in after the stat, and O_NONBLOCK keeps the open from
    // blocking if a FIFO took the name.
    const int fd = ::openat(dir, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // A temporary we may not read cannot be asked for its lock; its name alone decides.
        if (errno != EACCES) return Outcome::kept;
    } else {
        struct stat opened {};
        // Matching device and inode prove the opened file is the one that was inspected; if the
        // name was replaced in between, it is kept.
        const bool same = ::fstat(fd, &opened) == 0 && opened.st_dev == seen.st_dev && opened.st_ino == seen.st_ino;
        // Only EWOULDBLOCK counts as a live writer; any other flock error lets removal go on.
        const bool written = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (!same || written) {
            ::close(fd);
            return Outcome::kept;
        }
    }
    // Unlinked while still holding the file's lock, so a writer cannot take it in between.
    const bool removed = ::unlinkat(dir, name, 0) == 0;
    // errno is saved before close, which could overwrite it.
    const int error = errno;
    if (fd >= 0) ::close(fd);
    // ENOENT means another sweeper removed it first, so it counts as kept, not as a problem.
    if (removed || error == ENOENT) return removed ? Outcome::removed : Outcome::kept;
    failure = errnoText(error);
    return Outcome::failed;
}

}  // namespace

// Example: ".orvane-1234-7.part" gives middle "1234-7" and returns 1234; ".orvane-0-1.part"
// returns 0 because the pid must be positive.
long temporaryWriter(std::string_view name) {
    constexpr std::string_view prefix = ".orvane-";
    constexpr std::string_view suffix = ".part";
    if (name.size() <= prefix.size() + suffix.size() || name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - suffix.size()) != suffix) {
        return 0;
    }
    const std::string_view middle = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // The first dash splits pid from counter; any further dash lands in the counter and fails the
    // digit check.
    const auto dash = middle.find('-');
    if (dash == std::string_view::npos) return 0;
    const std::string_view pid = middle.substr(0, dash);
    const std::string_view counter = middle.substr(dash + 1);
    // Length caps bound the digits before parsing.
    if (!allDigits(pid) || !allDigits(counter) || pid.size() > 10 || counter.size() > 20) return 0;
    long value = 0;
    const auto [end, error] = std::from_chars(pid.data(), pid.data() + pid.size(), value);
    // Values above INT_MAX are refused because the pid is later cast to pid_t; 0 stays reserved
    // for "not ours".
    if (error != std::errc() || end != pid.data() + pid.size() || value <= 0 || value > INT_MAX) return 0;
    return value;
}

// Example: file "prefs.json" matches ".prefs.json.a1B2c3", which is 10 + 2 + 6 = 18 characters. An
// empty `file` never matches, so an empty lockedFile turns this off.
bool isTemporaryOf(std::string_view name, std::string_view file) {
    constexpr std::size_t kRandom = 6;
    if (file.empty() || name.size() != file.size() + 2 + kRandom) return false;
    if (name.front() != '.' || name.substr(1, file.size()) != file || name[1 + file.size()] != '.') return false;
    for (const char ch : name.substr(file.size() + 2))
        if (!isLetterOrDigit(ch)) return false;
    return true;
}

// Every later call resolves names against the one folder descriptor, so they all act on the same
// folder even if its path is moved meanwhile.
SweepResult removeStaleTemporaries(const TemporaryFolder& folder) {
    SweepResult result;
    const int dir = ::open(folder.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) {
        // A missing folder is silently treated as empty.
        if (errno != ENOENT)
            result.problems.push_back("cannot look for stale temporary files in " + folder.path.string() + ": " +
                                      errnoText(errno));
        return result;
    }
    // On success the DIR owns `dir` and closedir releases it; on failure `dir` must be closed by
    // hand.
    DIR* entries = ::fdopendir(dir);
    if (entries == nullptr) {
        result.problems.push_back("cannot list " + folder.path.string() + ": " + errnoText(errno));
        ::close(dir);
        return result;
    }
    while (const dirent* entry = ::readdir(entries)) {
        const std::string_view name = entry->d_name;
        // Entries of unknown type (DT_UNKNOWN) pass this filter and are decided by the fstatat in
        // removeUnlessWritten.
        if (entry->d_type == DT_DIR || entry->d_type == DT_LNK) continue;
        const long writer = temporaryWriter(name);
        // Names of neither shape are skipped; mkstemp names count only when lockedFile is set.
        if (writer == 0 && !isTemporaryOf(name, folder.lockedFile)) continue;
        // A pid-named temporary whose process may still run is left without opening it.
        if (writer != 0 && !writerGone(writer)) continue;
        std::string failure;
        switch (removeUnlessWritten(dir, entry->d_name, failure)) {
            case Outcome::removed: ++result.removed; break;
            case Outcome::kept: break;
            case Outcome::failed:
                result.problems.push_back("cannot remove the stale temporary file " + (folder.path / name).string() +
                                          ": " + failure);
                break;
        }
    }
    ::closedir(entries);
    return result;
}

// Only the preferences folder ever gets mkstemp removal, and only with the instance lock held; the
// other three get pid-named temporaries only.
std::vector<TemporaryFolder> appTemporaryFolders(bool holdsInstanceLock) {
    const fs::path preferences = defaultPreferencesPath();
    return {
        {preferences.parent_path(), holdsInstanceLock ? preferences.filename().string() : std::string()},
        {defaultDataDirectory(), {}},
        {defaultPhotosFolder(), {}},
        {ShareFolders::standard().viewerCopies, {}},
    };
}

}  // namespace orvane::platform
