#pragma once
// A process-wide, replaceable shared object (e.g. a presenter the ui host installs).

#include <memory>
#include <mutex>

namespace orvane::platform {

template <class T>
class SharedSlot {
public:
    void set(std::shared_ptr<T> value) {
        std::lock_guard lock(mutex_);
        value_ = std::move(value);
    }
    std::shared_ptr<T> get() const {
        std::lock_guard lock(mutex_);
        return value_;
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<T> value_;
};

}  // namespace orvane::platform
