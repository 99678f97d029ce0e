#pragma once
// The notification centre: permission, and the queue of pending one-shot local
// notifications with calendar triggers.
//
// LocalNotificationCenter is the real implementation here. The permission answer comes,
// in this order of precedence, from:
//   1. the setting ORVANE_NOTIFICATIONS=allow|deny (for tests and headless runs; not
//      remembered),
//   2. the answer remembered under "notifications" in $XDG_DATA_HOME/orvane/permissions.json
//      (default ~/.local/share/orvane/),
//   3. the installed NotificationPermissionPresenter (the ui host's prompt), asked once;
//      its answer is remembered,
//   4. otherwise: denied (not remembered, so the prompt is asked once one is installed).
// Pending requests are kept in $XDG_DATA_HOME/orvane/notifications.json, rewritten
// atomically on each change (temporary file, fsync, rename; mode 0600). A file that cannot
// be read as such is moved aside as notifications.json.corrupt-<timestamp>, with one line
// on standard error, and the queue starts empty. Delivery at fire time is not done here.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace orvane::platform {

// Authorization option bits.
enum NotificationOption : unsigned {
    kNotificationBadge = 1,
    kNotificationSound = 2,
    kNotificationAlert = 4,
};

struct NotificationError {
    std::string localizedDescription;
};

// Fires once at the given local year, month, day, hour and minute.
struct CalendarTrigger {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    bool repeats = false;
    friend bool operator==(const CalendarTrigger&, const CalendarTrigger&) = default;
};

struct NotificationRequest {
    std::string identifier;
    std::string title;
    std::string body;
    bool defaultSound = true;
    std::int64_t badge = 1;
    CalendarTrigger trigger;
    friend bool operator==(const NotificationRequest&, const NotificationRequest&) = default;
};

using AuthorizationCompletion = std::function<void(bool granted, std::optional<NotificationError> error)>;
using AddCompletion = std::function<void(std::optional<NotificationError> error)>;

class NotificationCenter {
public:
    virtual ~NotificationCenter() = default;
    // `completion` runs on a worker thread of the centre, never on the caller's thread.
    virtual void requestAuthorization(unsigned options, AuthorizationCompletion completion) = 0;
    virtual void removeAllPendingNotificationRequests() = 0;
    // Adds (or replaces, by identifier) a pending request; `completion` runs on a worker
    // thread with no error, or with the reason the request was not added.
    virtual void add(NotificationRequest request, AddCompletion completion) = 0;
    // The pending requests, in the order they were added.
    virtual std::vector<NotificationRequest> pendingNotificationRequests() const = 0;
};

// Asks the user whether the app may post notifications (the ui host's prompt, which may wait its
// turn behind other system prompts). Called on the main queue; `answer` may be called from any
// thread, once, whenever the user answers.
class NotificationPermissionPresenter {
public:
    virtual ~NotificationPermissionPresenter() = default;
    virtual void askNotificationPermission(unsigned options, std::function<void(bool allowed)> answer) = 0;
};

void setNotificationPermissionPresenter(std::shared_ptr<NotificationPermissionPresenter> presenter);
std::shared_ptr<NotificationPermissionPresenter> notificationPermissionPresenter();

// $XDG_DATA_HOME/orvane (when XDG_DATA_HOME is an absolute path), else ~/.local/share/orvane.
std::filesystem::path defaultDataDirectory();

// Runs tasks one after another on a thread of its own. The destructor runs what is queued.
class SerialWorker {
public:
    SerialWorker();
    ~SerialWorker();
    SerialWorker(const SerialWorker&) = delete;
    SerialWorker& operator=(const SerialWorker&) = delete;
    void post(std::function<void()> task);
    // Waits until every task posted so far (and those they post) has run. Not from the worker.
    void drain();

private:
    void run();
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> tasks_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

class LocalNotificationCenter final : public NotificationCenter {
public:
    // Keeps its files in `directory` (created 0700 when missing).
    explicit LocalNotificationCenter(std::filesystem::path directory = defaultDataDirectory());
    ~LocalNotificationCenter() override;

    void requestAuthorization(unsigned options, AuthorizationCompletion completion) override;
    void removeAllPendingNotificationRequests() override;
    void add(NotificationRequest request, AddCompletion completion) override;
    std::vector<NotificationRequest> pendingNotificationRequests() const override;

    // Waits until every completion posted so far has run (tests, shutdown).
    void drain();

    const std::filesystem::path& directory() const { return directory_; }

private:
    struct State;
    void finishAuthorization(bool granted, AuthorizationCompletion completion);

    std::filesystem::path directory_;
    std::shared_ptr<State> state_;
    // Shared with a pending permission prompt, whose answer may come after this is gone.
    std::shared_ptr<SerialWorker> worker_;
};

// Test double: everything in memory; each completion runs on a std::thread of its own.
class MemoryNotificationCenter final : public NotificationCenter {
public:
    ~MemoryNotificationCenter() override;

    // The answer given to requestAuthorization (denied by default).
    void setAuthorization(bool granted, std::optional<NotificationError> error = std::nullopt);
    // Refuses adds with this error (none: adds succeed).
    void setAddError(std::optional<NotificationError> error);
    // Refuses only the request with this identifier.
    void failAddOf(std::string identifier, NotificationError error);

    void requestAuthorization(unsigned options, AuthorizationCompletion completion) override;
    void removeAllPendingNotificationRequests() override;
    void add(NotificationRequest request, AddCompletion completion) override;
    std::vector<NotificationRequest> pendingNotificationRequests() const override;

    // Seeds the pending queue.
    void setPending(std::vector<NotificationRequest> requests);
    std::vector<unsigned> authorizationRequests() const;  // options of each request
    int removeAllCount() const;
    // Thread ids on which completions ran.
    std::vector<std::thread::id> completionThreads() const;
    // Waits for every completion thread started so far (and those they start).
    void waitIdle();

private:
    void spawn(std::function<void()> task);

    mutable std::mutex mutex_;
    bool granted_ = false;
    std::optional<NotificationError> authError_;
    std::optional<NotificationError> addError_;
    std::vector<std::pair<std::string, NotificationError>> failing_;
    std::vector<NotificationRequest> pending_;
    std::vector<unsigned> authRequests_;
    int removeAll_ = 0;
    std::vector<std::thread::id> completionThreads_;
    std::vector<std::thread> threads_;
};

}  // namespace orvane::platform
