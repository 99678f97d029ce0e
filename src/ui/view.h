#pragma once
// The view vocabulary. A View is a cheap immutable value (a shared handle to a hidden node);
// builders make views and modifiers wrap them in new ones. Screens and components describe
// what is on screen with these; the Runtime evaluates, lays out, paints and drives them.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "ui/context.h"
#include "ui/geometry.h"
#include "ui/style.h"

namespace orvane::ui {

namespace detail {
class Node;
}

class View;

// Entries of a ForEach: `count` entries, each identified by `idOf(i)` (stable across
// re-evaluation; state of an entry follows its id), built by `build(i)`. Lazy containers call
// `build` only for entries that come into view.
struct ForEachContent {
    std::size_t count = 0;
    std::function<std::string(std::size_t)> idOf;
    std::function<View(std::size_t)> build;
};

ForEachContent ForEach(std::size_t count, std::function<std::string(std::size_t)> idOf,
                       std::function<View(std::size_t)> build);

// Frame bounds for View::frame(FrameBounds); unset bounds leave the child's size alone.
struct FrameBounds {
    std::optional<double> minWidth = std::nullopt, idealWidth = std::nullopt, maxWidth = std::nullopt;
    std::optional<double> minHeight = std::nullopt, idealHeight = std::nullopt, maxHeight = std::nullopt;
    Alignment alignment = Alignment::center;
};

struct AlertButton {
    enum class Role { none, cancel, destructive };
    std::string title;  // localizable key
    Role role = Role::none;
    std::function<void()> action;
};

enum class TitleDisplayMode { automatic, large, inline_ };

class Shape;
struct ToolbarItem;

class View {
public:
    // An empty view (takes no space, draws nothing).
    View();
    explicit View(std::shared_ptr<const detail::Node> node);

    // --- layout modifiers
    View padding() const;                    // 16 on every edge
    View padding(double all) const;
    View padding(Edge edges, double length) const;
    View padding(Edge edges) const;          // 16 on those edges
    View padding(EdgeInsets insets) const;
    View frame(std::optional<double> width, std::optional<double> height,
               Alignment alignment = Alignment::center) const;
    View frame(const FrameBounds& bounds) const;
    View background(View back, Alignment alignment = Alignment::center) const;
    View background(ShapeStyle style) const;  // a fill behind, sized to this view
    View overlay(View front, Alignment alignment = Alignment::center) const;
    View ignoresSafeArea(Edge edges = Edge::all) const;
    View aspectRatio(ContentMode mode) const;                       // the content's own ratio
    View aspectRatio(double widthOverHeight, ContentMode mode) const;
    View fixedSize(bool horizontal = true, bool vertical = true) const;
    View layoutPriority(double priority) const;

    // --- environment modifiers (apply to the whole subtree)
    View font(Font font) const;
    View fontWeight(FontWeight weight) const;
    View bold() const { return fontWeight(FontWeight::bold); }
    View foregroundStyle(ShapeStyle style) const;  // text, symbols and default shape fills
    View foregroundColor(Color color) const { return foregroundStyle(color); }
    View multilineTextAlignment(TextAlignment alignment) const;
    View lineLimit(std::optional<int> lines) const;
    View preferredColorScheme(std::optional<ColorScheme> scheme) const;
    View accentColor(Color color) const;
    View tint(Color color) const { return accentColor(color); }
    template <class T>
    View environmentObject(std::shared_ptr<T> object) const {
        const platform::ObservableObject* observable = nullptr;
        if constexpr (std::is_base_of_v<platform::ObservableObject, T>) observable = object.get();
        return environmentObjectErased(typeid(T), std::shared_ptr<void>(object), observable);
    }

    // --- images
    View resizable() const;

    // --- drawing effects
    View clipped() const;
    View clipShape(const Shape& shape) const;
    View cornerRadius(double radius) const;
    View shadow(Color color, double radius, double x = 0, double y = 0) const;
    View opacity(double alpha) const;

    // --- events
    // Runs each time the view comes on screen: first display, a return to it (tab selected
    // again, a screen above it popped, a sheet over it closed does NOT count), a lazy entry
    // scrolled into view.
    View onAppear(std::function<void()> action) const;
    View onDisappear(std::function<void()> action) const;
    // Runs `action` with the new value when `value` differs from the one seen at the previous
    // evaluation of this view (never for the first value).
    template <class T, class F>
    View onChange(const T& value, F action) const {
        auto stored = std::make_shared<const T>(value);
        return onChangeErased(
            typeid(T), stored,
            [](const void* a, const void* b) { return *static_cast<const T*>(a) == *static_cast<const T*>(b); },
            [action = std::move(action)](const void* v) { action(*static_cast<const T*>(v)); });
    }
    View onTapGesture(std::function<void()> action) const;

    // --- presentations
    // A centred alert while `isPresented` reads true; any button closes it and writes false.
    View alert(std::string title, Binding<bool> isPresented, std::vector<AlertButton> actions, View message) const;
    // A sheet while `isPresented` reads true; a swipe down, Escape or the content's dismiss
    // action closes it and writes false. `onDismiss` runs after it closed.
    View sheet(Binding<bool> isPresented, std::function<View()> content,
               std::function<void()> onDismiss = nullptr) const;

    // --- navigation (read by the enclosing NavigationView for the screen showing this view)
    View navigationTitle(std::string localizableKey) const;
    View navigationTitleVerbatim(std::string title) const;
    View navigationBarTitleDisplayMode(TitleDisplayMode mode) const;
    View navigationBarHidden(bool hidden) const;
    View toolbar(std::vector<ToolbarItem> items) const;

    // --- identity
    View tag(int tag) const;
    // Explicit identity: state below follows the id; a changed id is a new view. The id is also
    // what drivers find with `id:NAME`.
    View id(std::string id) const;
    // A name drivers find with `id:NAME`, without touching identity.
    View accessibilityIdentifier(std::string id) const;

    const std::shared_ptr<const detail::Node>& node() const { return node_; }

private:
    View environmentObjectErased(std::type_index type, std::shared_ptr<void> object,
                                 const platform::ObservableObject* observable) const;
    View onChangeErased(std::type_index type, std::shared_ptr<const void> value,
                        bool (*equal)(const void*, const void*), std::function<void(const void*)> action) const;

    std::shared_ptr<const detail::Node> node_;
};

// A shape used to fill or to clip.
class Shape {
public:
    enum class Kind { rectangle, roundedRectangle, circle, capsule };
    static Shape rectangle() { return Shape(Kind::rectangle, 0); }
    // Continuous corners.
    static Shape roundedRectangle(double cornerRadius) { return Shape(Kind::roundedRectangle, cornerRadius); }
    static Shape circle() { return Shape(Kind::circle, 0); }
    static Shape capsule() { return Shape(Kind::capsule, 0); }

    View fill(ShapeStyle style) const;
    View stroke(ShapeStyle style, double lineWidth = 1) const;

    Kind kind() const { return kind_; }
    double cornerRadius() const { return radius_; }

private:
    Shape(Kind kind, double radius) : kind_(kind), radius_(radius) {}
    Kind kind_;
    double radius_;
};

struct ToolbarItem {
    enum class Placement { navigationBarLeading, navigationBarTrailing };
    Placement placement = Placement::navigationBarTrailing;
    View content;
};

// --- content
View Text(std::string localizableKey);   // looked up as a localizable key (shown as written)
View TextVerbatim(std::string text);      // shown as given
View Image(std::string bundleName);       // a bundle image at its natural size; missing: nothing
View SystemImage(std::string symbolName); // a system symbol sized by the font
View Fill(ShapeStyle style);              // a colour, gradient or material filling its space
View LinearGradient(std::vector<Color> colors, UnitPoint start, UnitPoint end);
View Rectangle();                         // shapes filled with the foreground style
View RoundedRectangle(double cornerRadius);
View Circle();
View Capsule();
View Spacer(std::optional<double> minLength = std::nullopt);
View Divider();
View EmptyView();
View ProgressView();                      // indeterminate spinner

// --- containers
View VStack(HorizontalAlignment alignment, std::optional<double> spacing, std::vector<View> children);
View VStack(std::vector<View> children);  // centred, default spacing
View HStack(VerticalAlignment alignment, std::optional<double> spacing, std::vector<View> children);
View HStack(std::vector<View> children);
View ZStack(Alignment alignment, std::vector<View> children);
View ZStack(std::vector<View> children);
View Group(std::vector<View> children);   // several views in place of one
View ForEachView(ForEachContent content); // the entries of a ForEach inside a plain container
View ScrollView(Axis axis, bool showsIndicators, View content);
View LazyVStack(HorizontalAlignment alignment, double spacing, ForEachContent content);

// A flexible column of a grid.
struct GridItem {
    double minimum = 10, maximum = infinity;
    double spacing = 8;  // to the next column
};
View LazyVGrid(std::vector<GridItem> columns, HorizontalAlignment alignment, double spacing, ForEachContent content);

// --- controls
View Button(std::function<void()> action, View label);
View Button(std::string titleKey, std::function<void()> action);
// Pushes `destination()` onto the enclosing NavigationView when tapped.
View NavigationLink(std::function<View()> destination, View label);
View NavigationView(View root);  // stack style

struct TabItem {
    int tag = 0;
    std::string title;   // localizable key
    std::string symbol;  // system symbol name
    View content;
};
View TabView(Binding<int> selection, std::vector<TabItem> tabs);
// Horizontal pager; the page at position i has tag i. The binding is written when a page
// settles. `showsIndicator`: page dots at the bottom.
View PageTabView(Binding<int> selection, std::vector<View> pages, bool showsIndicator = true);

struct ListSection {
    std::optional<std::string> header;  // localizable key
    std::vector<View> rows;
};
View List(std::vector<ListSection> sections);  // inset grouped

namespace detail {
View makePicker(std::string label, std::vector<View> options, std::function<int()> selectedIndex,
                std::function<void(int)> select);
View makeComponent(std::type_index type, std::function<View(Context&)> body);
}  // namespace detail

// Menu-style picker: a row with `label` and the current option; a tap opens a menu of options.
template <class T>
View Picker(std::string label, Binding<T> selection, std::vector<std::pair<T, View>> options) {
    std::vector<T> values;
    std::vector<View> labels;
    for (auto& [value, view] : options) {
        values.push_back(value);
        labels.push_back(view);
    }
    auto shared = std::make_shared<std::vector<T>>(std::move(values));
    return detail::makePicker(
        std::move(label), std::move(labels),
        [shared, selection] {
            const T current = selection.get();
            for (std::size_t i = 0; i < shared->size(); ++i)
                if ((*shared)[i] == current) return static_cast<int>(i);
            return -1;
        },
        [shared, selection](int i) {
            if (i >= 0 && static_cast<std::size_t>(i) < shared->size()) selection.set((*shared)[static_cast<std::size_t>(i)]);
        });
}

// A component: a value of C (made from args) whose `View body(Context&) const` is evaluated by
// the runtime under the component's identity.
template <class C, class... A>
View component(A&&... args) {
    auto value = std::make_shared<const C>(C{std::forward<A>(args)...});
    return detail::makeComponent(typeid(C), [value](Context& ctx) { return value->body(ctx); });
}

}  // namespace orvane::ui
