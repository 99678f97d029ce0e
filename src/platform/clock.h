/*
 * Instants are system_clock time points. SystemClock reads "now" straight from system_clock, while
 * FixedClock holds a value that changes only through set and advance, each under its mutex.
 */
#pragma once
// Points in time and the source of "now".

#include <chrono>
#include <mutex>

namespace orvane::platform {

using Date = std::chrono::system_clock::time_point;

class Clock {
public:
    virtual ~Clock() = default;
    virtual Date now() const = 0;
};

class SystemClock final : public Clock {
public:
    Date now() const override { return std::chrono::system_clock::now(); }
};

// Test clock: stands still until told otherwise. Thread-safe.
class FixedClock final : public Clock {
public:
    explicit FixedClock(Date start = Date{}) : now_(start) {}
    Date now() const override {
        std::lock_guard lock(mutex_);
        return now_;
    }
    void set(Date date) {
        std::lock_guard lock(mutex_);
        now_ = date;
    }
    template <class Rep, class Period>
    void advance(std::chrono::duration<Rep, Period> by) {
        std::lock_guard lock(mutex_);
        // duration_cast truncates toward zero, so any part of a step finer than the system_clock
        // tick is lost.
        now_ += std::chrono::duration_cast<Date::duration>(by);
    }

private:
    mutable std::mutex mutex_;
    Date now_;
};

}  // namespace orvane::platform
