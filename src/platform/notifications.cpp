/*
 * Implements two notification centres. LocalNotificationCenter keeps its pending requests in a
 * mutex-guarded State, loads them from notifications.json once at construction, and rewrites the
 * whole file atomically after each change. A file it cannot read is moved aside; if that move
 * fails, writing stays refused. Its completions are queued on a SerialWorker, which runs them one
 * at a time in posting order. Permission comes from the environment, then a remembered answer,
 * then a presenter prompt run on the main queue, whose single answer completes every waiting
 * caller. MemoryNotificationCenter records calls and answers with configured results, running each
 * completion on a thread of its own.
 */
#include "platform/notifications.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
#include <type_traits>
#include <utility>

#include "platform/dispatch.h"
#include "platform/file_writes.h"
#include "platform/permission_answers.h"
#include "platform/shared_slot.h"
#include "platform/stored_json.h"
#include "platform/user_dirs.h"

namespace orvane::platform {

namespace fs = std::filesystem;
using nlohmann::json;

// ---- presenter ----

namespace {
// Read at each requestAuthorization, so a presenter set later affects only later requests.
SharedSlot<NotificationPermissionPresenter> gPresenter;
}  // namespace

void setNotificationPermissionPresenter(std::shared_ptr<NotificationPermissionPresenter> presenter) {
    gPresenter.set(std::move(presenter));
}

std::shared_ptr<NotificationPermissionPresenter> notificationPermissionPresenter() {
    return gPresenter.get();
}

// A relative XDG_DATA_HOME is ignored: "/data" gives /data/orvane, while unset or "data" gives
// homeDirectory()/.local/share/orvane.
fs::path defaultDataDirectory() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        return fs::path(xdg) / "orvane";
    }
    return homeDirectory() / ".local" / "share" / "orvane";
}

// ---- SerialWorker ----

SerialWorker::SerialWorker() : thread_([this] { run(); }) {}

// stopping_ is set under the lock so run sees it, but run leaves only once the queue is empty.
// Tasks posted before destruction therefore still run before join returns.
SerialWorker::~SerialWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void SerialWorker::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

// Waits until the queue is empty and no task is running; tasks posted meanwhile lengthen the wait.
// It must not be called from a task on this worker, because busy_ stays true while that task
// waits.
void SerialWorker::drain() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return tasks_.empty() && !busy_; });
}

void SerialWorker::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        // The predicate covers spurious wakeups. When stopping with tasks still queued, the loop
        // keeps running them.
        wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
        if (tasks_.empty()) {
            if (stopping_) return;
            continue;
        }
        auto task = std::move(tasks_.front());
        tasks_.pop_front();
        // busy_ keeps drain waiting while the lock is released so post and drain can proceed
        // during the task.
        busy_ = true;
        lock.unlock();
        task();
        // Destroys the task's captures, such as a completion and what it holds, before drain can
        // be woken, so drain returns only after they are released.
        task = nullptr;
        lock.lock();
        busy_ = false;
        if (tasks_.empty()) idle_.notify_all();
    }
}

// ---- files ----

namespace {

// Replaces `path` atomically (mode 0600), creating its folder (0700) when missing.
// Returns the reason on failure; the old file is then left as it was.
std::optional<std::string> writeAtomically(const fs::path& path, const std::string& text) {
    std::error_code ec;
    const fs::path dir = path.parent_path();
    // Only the last folder of the created path gets 0700. replaceFile needs the folder to exist,
    // hence this step first.
    if (!fs::is_directory(dir, ec)) {
        fs::create_directories(dir, ec);
        if (ec) return "cannot create " + dir.string() + ": " + ec.message();
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
    }
    if (auto error = replaceFile(path, text, 0600)) return error->description;
    return std::nullopt;
}

// Moves a file that cannot be read as expected to <name>.corrupt-<UTC timestamp>, never
// replacing an earlier one, with one line on standard error. Returns whether the file is out
// of the way.
bool moveAsideUnreadable(const fs::path& path, const std::string& why) {
    // The result becomes State::writable. A file that stays in place must not be overwritten by a
    // later persist.
    FileError error;
    if (const auto target = moveAsideAsCorrupt(path, &error)) {
        std::fprintf(stderr, "orvane: %s is unreadable (%s); moved it to %s\n", path.c_str(), why.c_str(),
                     target->c_str());
        return true;
    }
    std::fprintf(stderr, "orvane: %s is unreadable (%s) and could not be moved aside (%s); leaving it untouched\n",
                 path.c_str(), why.c_str(), error.description.c_str());
    return false;
}

// The keys must match those read back by requestFromJson.
json toJson(const NotificationRequest& r) {
    return json{{"identifier", r.identifier},
                {"title", r.title},
                {"body", r.body},
                {"defaultSound", r.defaultSound},
                {"badge", r.badge},
                {"trigger",
                 {{"year", r.trigger.year},
                  {"month", r.trigger.month},
                  {"day", r.trigger.day},
                  {"hour", r.trigger.hour},
                  {"minute", r.trigger.minute},
                  {"repeats", r.trigger.repeats}}}};
}

// Reads `object[key]` into `out` when it is there with the right type (and, for integers, in
// range); false otherwise.
template <class T>
bool field(const json& object, const char* key, T& out) {
    const auto it = object.find(key);
    if (it == object.end()) return false;
    // bool comes first because bool is also an integral type.
    if constexpr (std::is_same_v<T, bool>) {
        if (!it->is_boolean()) return false;
        out = it->template get<bool>();
    } else if constexpr (std::is_integral_v<T>) {
        // nlohmann reports non-negative integers as unsigned, so this branch takes them whole.
        // in_range then refuses any value that does not fit T, such as -1 for an unsigned T,
        // instead of wrapping it.
        if (it->is_number_unsigned()) {
            const auto value = it->template get<std::uint64_t>();
            if (!std::in_range<T>(value)) return false;
            out = static_cast<T>(value);
        } else if (it->is_number_integer()) {
            const auto value = it->template get<std::int64_t>();
            if (!std::in_range<T>(value)) return false;
            out = static_cast<T>(value);
        } else {
            return false;
        }
    } else {
        if (!it->is_string()) return false;
        out = it->template get_ref<const std::string&>();
    }
    return true;
}

// A request as written by toJson; none when anything is missing or of another type.
std::optional<NotificationRequest> requestFromJson(const json& j) {
    // Every field must be present with its type; extra keys are ignored.
    if (!j.is_object()) return std::nullopt;
    NotificationRequest r;
    const auto t = j.find("trigger");
    if (t == j.end() || !t->is_object()) return std::nullopt;
    const bool complete = field(j, "identifier", r.identifier) && field(j, "title", r.title) &&
                          field(j, "body", r.body) && field(j, "defaultSound", r.defaultSound) &&
                          field(j, "badge", r.badge) && field(*t, "year", r.trigger.year) &&
                          field(*t, "month", r.trigger.month) && field(*t, "day", r.trigger.day) &&
                          field(*t, "hour", r.trigger.hour) && field(*t, "minute", r.trigger.minute) &&
                          field(*t, "repeats", r.trigger.repeats);
    if (!complete) return std::nullopt;
    return r;
}

// The pending requests of a notifications file; none when it is not one.
std::optional<std::vector<NotificationRequest>> pendingFromJson(const json& doc) {
    if (!doc.is_object()) return std::nullopt;
    const auto list = doc.find("pending");
    if (list == doc.end() || !list->is_array()) return std::nullopt;
    std::vector<NotificationRequest> pending;
    pending.reserve(list->size());
    for (const json& item : *list) {
        auto request = requestFromJson(item);
        // One bad item rejects the whole file, so it is moved aside instead of being loaded in
        // part. The "version" value is not checked.
        if (!request) return std::nullopt;
        pending.push_back(std::move(*request));
    }
    return pending;
}

// The key under which the permission answer is remembered in the data directory.
constexpr std::string_view kPermissionKey = "notifications";

}  // namespace

// ---- LocalNotificationCenter ----

struct LocalNotificationCenter::State {
    // State is shared so a permission answer arriving after the centre is destroyed still has its
    // directory, mutex and waiting list.
    fs::path directory;
    fs::path file;
    std::mutex mutex;
    std::vector<NotificationRequest> pending;
    bool writable = true;  // false when an unreadable file is still in the way
    // Completions waiting for the permission prompt's answer.
    std::vector<AuthorizationCompletion> waiting;

    // Called with mutex held. It writes the full list each time and returns the reason on failure.
    std::optional<std::string> persist() {
        if (!writable) return file.string() + " could not be read and is left untouched";
        json list = json::array();
        for (const auto& r : pending) list.push_back(toJson(r));
        // error_handler_t::replace turns invalid UTF-8 in a string into U+FFFD instead of
        // throwing.
        json doc{{"version", 1}, {"pending", std::move(list)}};
        // Indented: its nesting is fixed by toJson, so the size stays linear in the requests.
        return writeAtomically(file, doc.dump(2, ' ', false, json::error_handler_t::replace) + "\n");
    }

    // A missing file leaves pending empty and writable true. Each unreadable case moves the file
    // aside, and writable stays true only when that move worked.
    void load() {
        std::string text;
        FileError error;
        switch (readRegularFile(file, text, &error)) {
            case ReadStatus::missing: return;
            case ReadStatus::unreadable: writable = moveAsideUnreadable(file, error.description); return;
            case ReadStatus::ok: break;
        }
        std::string reason;
        const json doc = parseStoredJson(text, &reason);
        if (doc.is_discarded()) {
            writable = moveAsideUnreadable(file, reason);
            return;
        }
        auto loaded = pendingFromJson(doc);
        if (!loaded) {
            writable = moveAsideUnreadable(file, "not a notifications file");
            return;
        }
        pending = std::move(*loaded);
    }
};

LocalNotificationCenter::LocalNotificationCenter(fs::path directory)
    : directory_(std::move(directory)), state_(std::make_shared<State>()), worker_(std::make_shared<SerialWorker>()) {
    state_->directory = directory_;
    state_->file = directory_ / "notifications.json";
    std::lock_guard lock(state_->mutex);
    state_->load();
}

LocalNotificationCenter::~LocalNotificationCenter() = default;

void LocalNotificationCenter::drain() { worker_->drain(); }

// Even a known answer is posted, so the completion runs on the worker and never inside the
// caller's frame. The error is always empty.
void LocalNotificationCenter::finishAuthorization(bool granted, AuthorizationCompletion completion) {
    worker_->post([granted, completion = std::move(completion)] { completion(granted, std::nullopt); });
}

// ORVANE_NOTIFICATIONS set to "allow" or "deny" overrides everything, and other values are
// ignored. Next comes the remembered answer, then the presenter; with no presenter the answer is
// false. `options` reaches only the presenter.
void LocalNotificationCenter::requestAuthorization(unsigned options, AuthorizationCompletion completion) {
    if (const char* setting = std::getenv("ORVANE_NOTIFICATIONS")) {
        const std::string_view value(setting);
        if (value == "allow" || value == "deny") {
            finishAuthorization(value == "allow", std::move(completion));
            return;
        }
    }
    if (auto remembered = rememberedAnswer(directory_, kPermissionKey)) {
        finishAuthorization(*remembered, std::move(completion));
        return;
    }
    auto presenter = notificationPermissionPresenter();
    if (!presenter) {
        finishAuthorization(false, std::move(completion));
        return;
    }
    {
        std::lock_guard lock(state_->mutex);
        state_->waiting.push_back(std::move(completion));
        // Only the first waiter schedules the prompt; later callers join the list and get the same
        // answer.
        if (state_->waiting.size() > 1) return;  // the prompt is already up
    }
    // The answer may come after this centre is gone: it only holds shared pieces.
    std::shared_ptr<State> state = state_;
    std::shared_ptr<SerialWorker> worker = worker_;
    mainQueue().async([presenter, options, state, worker] {
        auto answered = std::make_shared<std::atomic<bool>>(false);
        presenter->askNotificationPermission(options, [state, worker, answered](bool allowed) {
            // The first call alone counts, even if the presenter answers twice. A failure to
            // remember is only printed, and the waiters still get the answer.
            if (answered->exchange(true)) return;
            if (auto error = rememberAnswer(state->directory, kPermissionKey, allowed)) {
                std::fprintf(stderr, "orvane: cannot remember the notification permission: %s\n", error->c_str());
            }
            std::vector<AuthorizationCompletion> waiting;
            {
                std::lock_guard lock(state->mutex);
                // Swapping under the lock empties the list, so a request made after this point
                // starts a new prompt. The completions are posted without the mutex held.
                waiting.swap(state->waiting);
            }
            for (auto& completion : waiting) {
                worker->post([allowed, completion = std::move(completion)] { completion(allowed, std::nullopt); });
            }
        });
    });
}

// The list is cleared in memory even when saving fails; the error is only printed.
void LocalNotificationCenter::removeAllPendingNotificationRequests() {
    std::lock_guard lock(state_->mutex);
    state_->pending.clear();
    if (auto error = state_->persist()) {
        std::fprintf(stderr, "orvane: cannot save the pending notifications: %s\n", error->c_str());
    }
}

void LocalNotificationCenter::add(NotificationRequest request, AddCompletion completion) {
    std::optional<NotificationError> result;
    {
        std::lock_guard lock(state_->mutex);
        // Copied so a failed save can restore it and memory keeps matching the file. Adding an
        // identifier already pending replaces that request and moves it to the end.
        auto saved = state_->pending;
        std::erase_if(state_->pending, [&](const NotificationRequest& r) { return r.identifier == request.identifier; });
        state_->pending.push_back(std::move(request));
        if (auto error = state_->persist()) {
            state_->pending = std::move(saved);
            result = NotificationError{"The notification could not be saved: " + *error};
        }
    }
    if (completion) worker_->post([completion = std::move(completion), result] { completion(result); });
}

std::vector<NotificationRequest> LocalNotificationCenter::pendingNotificationRequests() const {
    std::lock_guard lock(state_->mutex);
    return state_->pending;
}

// ---- MemoryNotificationCenter ----

MemoryNotificationCenter::~MemoryNotificationCenter() { waitIdle(); }

// Read when each request arrives, so this affects only later requestAuthorization calls.
void MemoryNotificationCenter::setAuthorization(bool granted, std::optional<NotificationError> error) {
    std::lock_guard lock(mutex_);
    granted_ = granted;
    authError_ = std::move(error);
}

void MemoryNotificationCenter::setAddError(std::optional<NotificationError> error) {
    std::lock_guard lock(mutex_);
    addError_ = std::move(error);
}

// Overrides setAddError for that identifier. When several entries share it, the last one added
// wins, because the loop in add keeps overwriting.
void MemoryNotificationCenter::failAddOf(std::string identifier, NotificationError error) {
    std::lock_guard lock(mutex_);
    failing_.emplace_back(std::move(identifier), std::move(error));
}

// Each thread records its id before running the task, so completionThreads shows where completions
// ran. The threads capture this and are joined by waitIdle, which the destructor calls.
void MemoryNotificationCenter::spawn(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    threads_.emplace_back([this, task = std::move(task)] {
        {
            std::lock_guard inner(mutex_);
            completionThreads_.push_back(std::this_thread::get_id());
        }
        task();
    });
}

void MemoryNotificationCenter::requestAuthorization(unsigned options, AuthorizationCompletion completion) {
    bool granted = false;
    std::optional<NotificationError> error;
    {
        std::lock_guard lock(mutex_);
        authRequests_.push_back(options);
        granted = granted_;
        error = authError_;
    }
    spawn([completion = std::move(completion), granted, error] { completion(granted, error); });
}

void MemoryNotificationCenter::removeAllPendingNotificationRequests() {
    std::lock_guard lock(mutex_);
    pending_.clear();
    ++removeAll_;
}

// A failed add leaves pending_ unchanged.
void MemoryNotificationCenter::add(NotificationRequest request, AddCompletion completion) {
    std::optional<NotificationError> error;
    {
        std::lock_guard lock(mutex_);
        error = addError_;
        for (const auto& [identifier, e] : failing_) {
            if (identifier == request.identifier) error = e;
        }
        if (!error) {
            std::erase_if(pending_, [&](const NotificationRequest& r) { return r.identifier == request.identifier; });
            pending_.push_back(std::move(request));
        }
    }
    if (completion) spawn([completion = std::move(completion), error] { completion(error); });
}

std::vector<NotificationRequest> MemoryNotificationCenter::pendingNotificationRequests() const {
    std::lock_guard lock(mutex_);
    return pending_;
}

void MemoryNotificationCenter::setPending(std::vector<NotificationRequest> requests) {
    std::lock_guard lock(mutex_);
    pending_ = std::move(requests);
}

std::vector<unsigned> MemoryNotificationCenter::authorizationRequests() const {
    std::lock_guard lock(mutex_);
    return authRequests_;
}

int MemoryNotificationCenter::removeAllCount() const {
    std::lock_guard lock(mutex_);
    return removeAll_;
}

std::vector<std::thread::id> MemoryNotificationCenter::completionThreads() const {
    std::lock_guard lock(mutex_);
    return completionThreads_;
}

// The threads are joined outside the lock, since each one locks mutex_ to record its id. The loop
// repeats because a completion may spawn further threads, for example by calling add, while others
// are being joined.
void MemoryNotificationCenter::waitIdle() {
    for (;;) {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            threads.swap(threads_);
        }
        if (threads.empty()) return;
        for (auto& t : threads) t.join();
    }
}

}  // namespace orvane::platform
