#pragma once
// Change notification primitives shared by every stateful class.
// ObservableObject tells its subscribers once *before* each change; Published<T>
// is a value owned by one and notifies on every assignment (equal values too)
// and once per in-place edit.

#include <cstddef>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace orvane::platform {

// RAII handle of one subscription; dropping it unsubscribes.
class Subscription {
public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            reset();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { reset(); }
    void reset() {
        if (cancel_) std::exchange(cancel_, nullptr)();
    }

private:
    std::function<void()> cancel_;
};

// The objectWillChange stream of an observable object. Main thread only.
class ChangePublisher {
public:
    ChangePublisher() : slots_(std::make_shared<Slots>()) {}
    ChangePublisher(const ChangePublisher&) = delete;
    ChangePublisher& operator=(const ChangePublisher&) = delete;

    [[nodiscard]] Subscription subscribe(std::function<void()> handler) {
        const std::size_t id = slots_->nextId++;
        slots_->entries.push_back({id, std::make_shared<std::function<void()>>(std::move(handler))});
        std::weak_ptr<Slots> weak = slots_;
        return Subscription([weak, id] {
            if (auto live = weak.lock()) {
                std::erase_if(live->entries, [id](const Entry& e) { return e.id == id; });
            }
        });
    }

    // Tells every subscriber; subscribers may (un)subscribe while being told.
    void send() const {
        auto snapshot = slots_->entries;
        for (const auto& entry : snapshot) (*entry.handler)();
    }

    [[nodiscard]] std::size_t subscriberCount() const { return slots_->entries.size(); }

private:
    struct Entry {
        std::size_t id;
        std::shared_ptr<std::function<void()>> handler;
    };
    struct Slots {
        std::vector<Entry> entries;
        std::size_t nextId = 0;
    };
    std::shared_ptr<Slots> slots_;
};

class ObservableObject {
public:
    ObservableObject() = default;
    ObservableObject(const ObservableObject&) = delete;
    ObservableObject& operator=(const ObservableObject&) = delete;
    virtual ~ObservableObject() = default;

    ChangePublisher& objectWillChange() const { return willChange_; }

private:
    mutable ChangePublisher willChange_;
};

template <class T>
class Published {
public:
    Published(ObservableObject& owner, T initial) : owner_(&owner), value_(std::move(initial)) {}
    Published(const Published&) = delete;
    Published& operator=(const Published&) = delete;

    const T& get() const { return value_; }
    operator const T&() const { return value_; }  // NOLINT(google-explicit-constructor)
    const T* operator->() const { return &value_; }

    // Every assignment notifies first, also when the value is equal.
    Published& operator=(T value) {
        owner_->objectWillChange().send();
        value_ = std::move(value);
        return *this;
    }

    // One in-place change: one notification, before the edit.
    template <class Fn>
    void edit(Fn&& fn) {
        owner_->objectWillChange().send();
        std::forward<Fn>(fn)(value_);
    }

private:
    ObservableObject* owner_;
    T value_;
};

}  // namespace orvane::platform
