#include "ui/qt/main_queue.h"

#include <QMetaObject>
#include <QThread>

#include <algorithm>

namespace orvane::ui::qt {

QtMainQueue::QtMainQueue(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, &QtMainQueue::runDue);
}

QtMainQueue::~QtMainQueue() = default;

void QtMainQueue::post(Task task) {
    // Queued calls to an object are delivered in posting order; events still
    // pending when the queue is destroyed are dropped with it.
    QMetaObject::invokeMethod(this, std::move(task), Qt::QueuedConnection);
}

void QtMainQueue::async(Task task) {
    if (!task) return;
    post(std::move(task));
}

void QtMainQueue::asyncAfter(std::chrono::milliseconds delay, Task task) {
    if (!task) return;
    if (delay <= std::chrono::milliseconds(0)) {
        post(std::move(task));
        return;
    }
    bool earliest = false;
    {
        std::lock_guard lock(mutex_);
        const Key key{std::chrono::steady_clock::now() + delay, seq_++};
        earliest = delayed_.empty() || key < delayed_.begin()->first;
        delayed_.emplace(key, std::move(task));
    }
    if (!earliest) return;
    // The timer belongs to the main thread: re-arm it there.
    if (QThread::currentThread() == thread()) {
        armTimer();
    } else {
        QMetaObject::invokeMethod(this, [this] { armTimer(); }, Qt::QueuedConnection);
    }
}

std::size_t QtMainQueue::delayedCount() const {
    std::lock_guard lock(mutex_);
    return delayed_.size();
}

void QtMainQueue::armTimer() {
    SteadyTime due;
    {
        std::lock_guard lock(mutex_);
        if (delayed_.empty()) {
            timer_.stop();
            return;
        }
        due = delayed_.begin()->first.due;
    }
    using namespace std::chrono;
    const auto wait = duration_cast<milliseconds>(due - steady_clock::now()) + milliseconds(1);
    timer_.start(static_cast<int>(std::clamp<long long>(wait.count(), 0, 24LL * 3600 * 1000)));
}

void QtMainQueue::runDue() {
    // One task at a time, re-reading the map: a task may post earlier ones.
    for (;;) {
        Task task;
        {
            std::lock_guard lock(mutex_);
            auto it = delayed_.begin();
            if (it == delayed_.end() || it->first.due > std::chrono::steady_clock::now()) break;
            task = std::move(it->second);
            delayed_.erase(it);
        }
        task();
    }
    armTimer();
}

}  // namespace orvane::ui::qt
