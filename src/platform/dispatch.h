#pragma once
// The main queue: where all app state is read and written.
// `async` and `asyncAfter` may be called from any thread.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace orvane::platform {

class MainQueue {
public:
    using Task = std::function<void()>;
    virtual ~MainQueue() = default;
    virtual void async(Task task) = 0;
    virtual void asyncAfter(std::chrono::milliseconds delay, Task task) = 0;
};

// The process's main queue (installed by the app at start-up; tests install their own).
MainQueue& mainQueue();
void setMainQueue(MainQueue* queue);

// Test queue with virtual time: nothing runs until the test pumps it.
class ManualMainQueue final : public MainQueue {
public:
    void async(Task task) override { asyncAfter(std::chrono::milliseconds(0), std::move(task)); }
    void asyncAfter(std::chrono::milliseconds delay, Task task) override {
        std::lock_guard lock(mutex_);
        tasks_.emplace(Key{now_ + delay, seq_++}, std::move(task));
    }

    // Runs every task due at the current virtual time, including ones they enqueue.
    // Returns how many ran.
    std::size_t runPending() { return runUntil(now()); }

    // Moves virtual time forward, running due tasks in time order.
    std::size_t advance(std::chrono::milliseconds by) { return runUntil(now() + by); }

    std::chrono::milliseconds now() const {
        std::lock_guard lock(mutex_);
        return now_;
    }
    std::size_t pendingCount() const {
        std::lock_guard lock(mutex_);
        return tasks_.size();
    }

private:
    struct Key {
        std::chrono::milliseconds due;
        std::uint64_t seq;
        bool operator<(const Key& o) const { return due != o.due ? due < o.due : seq < o.seq; }
    };

    std::size_t runUntil(std::chrono::milliseconds target) {
        std::size_t ran = 0;
        for (;;) {
            Task task;
            {
                std::lock_guard lock(mutex_);
                auto it = tasks_.begin();
                if (it == tasks_.end() || it->first.due > target) {
                    now_ = std::max(now_, target);
                    return ran;
                }
                now_ = std::max(now_, it->first.due);
                task = std::move(it->second);
                tasks_.erase(it);
            }
            task();
            ++ran;
        }
    }

    mutable std::mutex mutex_;
    std::map<Key, Task> tasks_;
    std::chrono::milliseconds now_{0};
    std::uint64_t seq_ = 0;
};

}  // namespace orvane::platform
