#pragma once
// Component state, bindings and the evaluation context handed to `body`.
//
// A component's state lives in the runtime under the component's identity (its path in the tree,
// or its `id` inside a ForEach) and survives re-evaluation; it is dropped when the component
// leaves the tree. Setting state, or an observed object's objectWillChange, schedules one
// re-evaluation on the next frame (many changes in one turn: one re-evaluation).

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>

#include "platform/observable.h"
#include "ui/style.h"

namespace orvane::ui {

namespace detail {
class ContextImpl;

// One cell of the state store. `changed` tells the runtime (it is empty once the owner is gone).
struct StateCellBase {
    virtual ~StateCellBase() = default;
    std::function<void()> changed;
    void notify() const {
        if (changed) changed();
    }
};

template <class T>
struct StateCell final : StateCellBase {
    explicit StateCell(T v) : value(std::move(v)) {}
    T value;
};
}  // namespace detail

// A two-way reference to a value owned elsewhere (a State, an object's property, a constant).
template <class T>
class Binding {
public:
    Binding(std::function<T()> get, std::function<void(T)> set) : get_(std::move(get)), set_(std::move(set)) {}

    T get() const { return get_(); }
    void set(T value) const { set_(std::move(value)); }

    // A binding that always reads `value` and ignores writes.
    static Binding constant(T value) {
        return Binding([value] { return value; }, [](T) {});
    }

private:
    std::function<T()> get_;
    std::function<void(T)> set_;
};

// A handle to one value of a component's state. Cheap to copy; copies refer to the same cell,
// so a handle captured in an action stays valid (writes after the view left the tree are ignored
// by the runtime).
template <class T>
class State {
public:
    explicit State(std::shared_ptr<detail::StateCell<T>> cell) : cell_(std::move(cell)) {}

    const T& get() const { return cell_->value; }
    // Stores the value and schedules a re-evaluation (also when the value is equal).
    void set(T value) const {
        cell_->value = std::move(value);
        cell_->notify();
    }
    Binding<T> binding() const {
        auto cell = cell_;
        return Binding<T>([cell] { return cell->value; },
                          [cell](T v) {
                              cell->value = std::move(v);
                              cell->notify();
                          });
    }

private:
    std::shared_ptr<detail::StateCell<T>> cell_;
};

// Handed to a component's `body`. Valid only during that call (do not keep it); the State,
// Binding and object handles it returns may be kept by actions.
class Context {
public:
    explicit Context(detail::ContextImpl& impl) : impl_(&impl) {}
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    // The state value under `key` for this component, made from `initial` the first time.
    template <class T>
    State<T> state(std::string_view key, T initial) {
        auto base = stateCell(key, typeid(T), [&initial]() -> std::shared_ptr<detail::StateCellBase> {
            return std::make_shared<detail::StateCell<T>>(std::move(initial));
        });
        return State<T>(std::static_pointer_cast<detail::StateCell<T>>(std::move(base)));
    }

    // The environment object of type T set by an ancestor with View::environmentObject. The
    // component observes it when it is an ObservableObject. Throws std::logic_error when no
    // ancestor provides one (a programming error).
    template <class T>
    T& environmentObject() {
        return *environmentObjectPtr<T>();
    }
    template <class T>
    std::shared_ptr<T> environmentObjectPtr() {
        auto p = std::static_pointer_cast<T>(environmentLookup(typeid(T)));
        if (!p) throw std::logic_error(std::string("no environment object of type ") + typeid(T).name());
        if constexpr (std::is_base_of_v<platform::ObservableObject, T>) observe(*p);
        return p;
    }
    // Whether an ancestor provides an environment object of type T (does not observe it).
    template <class T>
    bool hasEnvironmentObject() const {
        return environmentLookup(typeid(T)) != nullptr;
    }

    // An object made once by `make` for this component's lifetime and observed by it.
    template <class T>
    std::shared_ptr<T> stateObject(std::string_view key, const std::function<std::shared_ptr<T>()>& make) {
        auto base = stateCell(key, typeid(std::shared_ptr<T>), [&make]() -> std::shared_ptr<detail::StateCellBase> {
            return std::make_shared<detail::StateCell<std::shared_ptr<T>>>(make());
        });
        auto p = std::static_pointer_cast<detail::StateCell<std::shared_ptr<T>>>(base)->value;
        if constexpr (std::is_base_of_v<platform::ObservableObject, T>) {
            if (p) observe(*p);
        }
        return p;
    }

    // Re-evaluate this component on every objectWillChange of `object` while it is in the tree.
    void observe(const platform::ObservableObject& object);

    // Closes the sheet or pops the pushed screen that shows this component (does nothing at the
    // root). Safe to call later, from an action.
    std::function<void()> dismiss() const;

    // The effective colour scheme at this component.
    ColorScheme colorScheme() const;

    // This component's identity path (for diagnostics and tests).
    const std::string& identity() const;

private:
    std::shared_ptr<detail::StateCellBase> stateCell(std::string_view key, const std::type_info& type,
                                                     const std::function<std::shared_ptr<detail::StateCellBase>()>& make);
    std::shared_ptr<void> environmentLookup(const std::type_info& type) const;

    detail::ContextImpl* impl_;
};

}  // namespace orvane::ui
