#pragma once
// The main queue on the Qt event loop. Create it on the main thread after the
// application object; `async` and `asyncAfter` may then be called from any thread.
// Tasks run on the thread that created the queue, in order of due time, and in
// order of posting among tasks due at the same time.

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "platform/dispatch.h"

namespace orvane::ui::qt {

class QtMainQueue final : public QObject, public platform::MainQueue {
    Q_OBJECT
public:
    explicit QtMainQueue(QObject* parent = nullptr);
    ~QtMainQueue() override;

    void async(Task task) override;
    void asyncAfter(std::chrono::milliseconds delay, Task task) override;

    // Tasks waiting for their delay to pass (not the immediate ones already posted).
    std::size_t delayedCount() const;

private:
    using SteadyTime = std::chrono::steady_clock::time_point;
    struct Key {
        SteadyTime due;
        std::uint64_t seq;
        bool operator<(const Key& o) const { return due != o.due ? due < o.due : seq < o.seq; }
    };

    void post(Task task);
    void armTimer();
    void runDue();

    mutable std::mutex mutex_;
    std::map<Key, Task> delayed_;
    std::uint64_t seq_ = 0;
    QTimer timer_;
};

}  // namespace orvane::ui::qt
