// Component state: identity, lifetime, bindings, environment objects and coalesced evaluation.

#include <memory>
#include <string>
#include <vector>

#include "harness.h"
#include "platform/observable.h"

using namespace orvane::ui;
using namespace orvane::ui::testing;

namespace {

// Object shared through the environment or owned as a state object. Assigning to its Published
// fields notifies the runtime, and the runtime then re-evaluates the components that read them.
struct Model : orvane::platform::ObservableObject {
    orvane::platform::Published<int> value{*this, 0};
    orvane::platform::Published<std::vector<std::string>> ids{*this, {}};
};

// A parent whose own state changes rebuild the child counter.
struct Parent {
    // Shared with the test so that it can count how many times body runs.
    std::shared_ptr<int> bodies;
    View body(Context& ctx) const {
        ++*bodies;
        // State is keyed by name within this component's identity, so flag and show keep their
        // values when body runs again.
        auto flag = ctx.state<bool>("flag", false);
        auto show = ctx.state<bool>("show", true);
        // When show is false, EmptyView takes the place of the Counter with id "c", and the test
        // expects that Counter's state to be dropped.
        return VStack({Button([flag] { flag.set(!flag.get()); }, TextVerbatim(flag.get() ? "on" : "off")),
                       Button([show] { show.set(!show.get()); }, TextVerbatim("toggle")),
                       show.get() ? component<Counter>(std::string("c")) : EmptyView()});
    }
};

TEST(State, SurvivesParentRebuildAndDiesWhenTheViewLeaves) {
    auto bodies = std::make_shared<int>(0);
    Harness h([bodies] { return component<Parent>(bodies); });
    // The "+c" button and the "c=N" label come from the Counter with id "c", so one tap should
    // read c=1.
    h.tap("text:\"+c\"");
    h.frame();
    EXPECT_EQ(label(h, "c"), "c=1");

    h.tap("text:\"off\"");  // the parent's state changes: the parent and the child are evaluated again
    h.frame();
    EXPECT_TRUE(h.has("text:\"on\""));
    EXPECT_EQ(label(h, "c"), "c=1") << "the child kept its state through the rebuild";

    // Taking the count just before hiding lets the test check that exactly one state entry leaves
    // with the child.
    const std::size_t withChild = h.runtime.stateCount();
    h.tap("text:\"toggle\"");
    h.frame();
    EXPECT_FALSE(h.has("id:c"));
    EXPECT_EQ(h.runtime.stateCount(), withChild - 1) << "the child's state was dropped";
    h.tap("text:\"toggle\"");
    h.frame();
    EXPECT_EQ(label(h, "c"), "c=0") << "a view coming back starts afresh";
}

// Rows identified by id inside a ForEach.
struct Rows {
    View body(Context& ctx) const {
        auto& model = ctx.environmentObject<Model>();
        // A copy of the ids, captured by value in both lambdas below, so neither lambda holds a
        // reference into the model.
        const auto ids = model.ids.get();
        // ForEach takes a count, an id per index and a builder. Each id string is both the row
        // identity and the Counter's argument, so the state is keyed by the string.
        return VStack(HorizontalAlignment::center, 0,
                      {ForEachView(ForEach(ids.size(), [ids](std::size_t i) { return ids[i]; },
                                           [ids](std::size_t i) { return component<Counter>(ids[i]); }))});
    }
};

TEST(State, ForEachEntriesKeepStateByIdAndLoseItWhenRemoved) {
    auto model = std::make_shared<Model>();
    // Set before the harness exists, so the first evaluation already sees three rows.
    model->ids = {"a", "b", "c"};
    Harness h([model] { return component<Rows>().environmentObject(model); });
    // Two taps before one frame: both increments must be applied by the next evaluation, giving
    // b=2.
    h.tap("text:\"+b\"");
    h.tap("text:\"+b\"");
    h.frame();
    EXPECT_EQ(label(h, "b"), "b=2");

    model->ids = {"c", "b", "a"};
    h.frame();
    EXPECT_EQ(label(h, "b"), "b=2") << "state follows the id, not the position";
    EXPECT_EQ(label(h, "c"), "c=0");

    // b is absent for one whole frame before it returns. That removal is what should discard its
    // state, so the returning b starts at 0.
    model->ids = {"c", "a"};
    h.frame();
    model->ids = {"c", "a", "b"};
    h.frame();
    EXPECT_EQ(label(h, "b"), "b=0") << "a removed entry lost its state";
}

// Observes the model and counts its evaluations.
struct Watcher {
    std::shared_ptr<int> bodies;
    View body(Context& ctx) const {
        ++*bodies;
        auto& model = ctx.environmentObject<Model>();
        // The local state s lets a tap produce a state change alongside the model notifications.
        auto s = ctx.state<int>("s", 0);
        return VStack({TextVerbatim("v" + std::to_string(model.value.get()) + " s" + std::to_string(s.get())),
                       Button([s] { s.set(s.get() + 1); }, TextVerbatim("bump"))});
    }
};

TEST(State, ChangesInOneTurnAreEvaluatedOnce) {
    auto model = std::make_shared<Model>();
    auto bodies = std::make_shared<int>(0);
    Harness h([model, bodies] { return component<Watcher>(bodies).environmentObject(model); });
    // The baselines are read after the harness's own first evaluation, so only changes made by
    // this test count.
    const auto evaluations = h.runtime.evaluationCount();
    const int requests = h.frameRequests;
    const int before = *bodies;

    for (int i = 1; i <= 5; ++i) model->value = i;  // five notifications
    h.tap("text:\"bump\"");                           // and a state change, all in one turn
    h.tap("text:\"bump\"");
    EXPECT_EQ(h.frameRequests, requests + 1) << "one frame requested for the whole turn";
    h.frame();
    // A single evaluation must cover five model notifications and two state changes; "v5 s2"
    // confirms all of them were applied.
    EXPECT_EQ(h.runtime.evaluationCount(), evaluations + 1);
    EXPECT_EQ(*bodies, before + 1);
    EXPECT_TRUE(h.has("text:\"v5 s2\""));

    h.frame();
    EXPECT_EQ(*bodies, before + 1) << "no change, no evaluation";
}

TEST(State, AnEqualAssignmentStillEvaluates) {
    auto model = std::make_shared<Model>();
    auto bodies = std::make_shared<int>(0);
    Harness h([model, bodies] { return component<Watcher>(bodies).environmentObject(model); });
    const int before = *bodies;
    // 0 equals the current value, yet the test expects the assignment to notify and cause one more
    // evaluation.
    model->value = 0;
    h.frame();
    EXPECT_EQ(*bodies, before + 1);
}

struct MissingObject {
    // The test below supplies no environment object, so this lookup has no Model to find.
    View body(Context& ctx) const { return TextVerbatim(std::to_string(ctx.environmentObject<Model>().value.get())); }
};

TEST(State, MissingEnvironmentObjectIsAProgrammingError) {
    // Building the harness runs the first evaluation, so the logic_error must come out of the
    // Harness constructor.
    EXPECT_THROW(Harness h([] { return component<MissingObject>(); }), std::logic_error);
}

// Made once per identity, then observed.
struct Owner {
    std::shared_ptr<int> made;
    View body(Context& ctx) const {
        // Copied so that the factory lambda captures the shared counter rather than this.
        auto made = this->made;
        // The factory is expected to run only when no object is stored under "m" for this
        // identity; later evaluations reuse the stored one, which the check made == 1 confirms.
        auto model = ctx.stateObject<Model>("m", [made] {
            ++*made;
            return std::make_shared<Model>();
        });
        // The tap assigns through Published, which notifies; Owner is re-evaluated and the label
        // advances.
        return Button([model] { model->value = model->value.get() + 1; },
                      TextVerbatim("value " + std::to_string(model->value.get())));
    }
};

TEST(State, StateObjectIsMadeOnceAndObserved) {
    auto made = std::make_shared<int>(0);
    Harness h([made] { return component<Owner>(made); });
    h.tap("text:\"value 0\"");
    h.frame();
    // The "value 1" button exists only if the first change was observed and re-rendered, so this
    // tap also checks the observation.
    h.tap("text:\"value 1\"");
    h.frame();
    EXPECT_TRUE(h.has("text:\"value 2\""));
    EXPECT_EQ(*made, 1);
}

// A binding handed to a child writes the parent's state.
struct Toggle {
    // Refers to state owned by the parent, so reads and writes go to the parent's "on" value.
    Binding<bool> on;
    View body(Context&) const {
        // A local copy for the button lambda to capture by value.
        auto on = this->on;
        return Button([on] { on.set(!on.get()); }, TextVerbatim("flip"));
    }
};
struct Holder {
    View body(Context& ctx) const {
        auto on = ctx.state<bool>("on", false);
        // on.binding() lets Toggle write Holder's "on". Holder's text shows whether the write
        // reached the owner.
        return VStack({TextVerbatim(on.get() ? "yes" : "no"), component<Toggle>(on.binding())});
    }
};

TEST(State, BindingsWriteTheOwnersState) {
    Harness h([] { return component<Holder>(); });
    h.tap("text:\"flip\"");
    h.frame();
    EXPECT_TRUE(h.has("text:\"yes\""));
}

// onChange: not for the first value, once per change, with the new value.
struct Changes {
    std::shared_ptr<std::vector<int>> seen;
    View body(Context& ctx) const {
        auto& model = ctx.environmentObject<Model>();
        auto seen = this->seen;
        // The test expects the action to run only when the value differs from the one seen at the
        // last evaluation, and to receive the new value. The first value does not trigger it, and
        // values replaced within one turn are skipped.
        return TextVerbatim("x").onChange(model.value.get(), [seen](const int& v) { seen->push_back(v); });
    }
};

TEST(State, OnChangeRunsForChangedValuesOnly) {
    auto model = std::make_shared<Model>();
    auto seen = std::make_shared<std::vector<int>>();
    // Set before the harness exists, so 7 is the first value and must not trigger onChange.
    model->value = 7;
    Harness h([model, seen] { return component<Changes>(seen).environmentObject(model); });
    EXPECT_TRUE(seen->empty()) << "not for the initial value";
    model->value = 7;
    h.frame();
    EXPECT_TRUE(seen->empty()) << "an equal value is no change";
    model->value = 8;
    h.frame();
    // Two assignments in one turn: only 10, the value present at evaluation, is reported, and 9 is
    // never seen.
    model->value = 9;
    model->value = 10;
    h.frame();
    EXPECT_EQ(*seen, (std::vector<int>{8, 10}));
}

}  // namespace
