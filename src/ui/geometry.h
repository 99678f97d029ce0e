/*
 * Value types for layout, all in points: sizes, points, rectangles with edge and centre queries,
 * edge insets, the Edge bit set, axes and alignments. Rect offers half-open containment, strict
 * overlap, and an intersection and inset whose sizes are clamped at zero. alignedOrigin turns an
 * Alignment into the offset of a child inside a container; the stack, frame, decoration and
 * aspect-ratio nodes of the layout code place their children with it.
 */
#pragma once
// Geometry values of the ui layer. All lengths are in points.

#include <algorithm>
#include <cmath>
#include <limits>

namespace orvane::ui {

// Used as the "as much as you like" proposal and as an unbounded maxWidth or maxHeight.
inline constexpr double infinity = std::numeric_limits<double>::infinity();

struct Size {
    double width = 0, height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Point {
    double x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
    friend Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
    friend Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
};

struct Rect {
    Point origin;
    Size size;

    Rect() = default;
    Rect(Point o, Size s) : origin(o), size(s) {}
    Rect(double x, double y, double w, double h) : origin{x, y}, size{w, h} {}

    double x() const { return origin.x; }
    double y() const { return origin.y; }
    double width() const { return size.width; }
    double height() const { return size.height; }
    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    double midX() const { return origin.x + size.width / 2; }
    double midY() const { return origin.y + size.height / 2; }
    Point center() const { return {midX(), midY()}; }
    // Written with negations so that a NaN width or height also counts as empty, as does a zero or
    // negative one.
    bool isEmpty() const { return !(size.width > 0) || !(size.height > 0); }

    // Half-open: Rect(0, 0, 10, 10) contains (0, 0) but not (10, 5), so a point on a shared edge
    // belongs to only one of two adjacent rectangles.
    bool contains(Point p) const { return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY(); }
    // Strict comparisons: rectangles that only touch along an edge do not intersect.
    bool intersects(const Rect& o) const {
        return minX() < o.maxX() && o.minX() < maxX() && minY() < o.maxY() && o.minY() < maxY();
    }
    // Disjoint rectangles give a zero-sized result rather than a negative one: (0, 0, 10, 10) with
    // (20, 0, 5, 5) gives x0 = 20, x1 = 10, so the result is (20, 0, 0, 5), which isEmpty.
    Rect intersection(const Rect& o) const {
        const double x0 = std::max(minX(), o.minX()), y0 = std::max(minY(), o.minY());
        const double x1 = std::min(maxX(), o.maxX()), y1 = std::min(maxY(), o.maxY());
        return {x0, y0, std::max(0.0, x1 - x0), std::max(0.0, y1 - y0)};
    }
    Rect offsetBy(double dx, double dy) const { return {origin.x + dx, origin.y + dy, size.width, size.height}; }
    // Moves the origin by the full inset but never shrinks below zero: (0, 0, 10, 10).insetBy(6,
    // 2) gives (6, 2, 0, 6).
    Rect insetBy(double dx, double dy) const {
        return {origin.x + dx, origin.y + dy, std::max(0.0, size.width - 2 * dx), std::max(0.0, size.height - 2 * dy)};
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct EdgeInsets {
    double top = 0, leading = 0, bottom = 0, trailing = 0;
    double horizontal() const { return leading + trailing; }
    double vertical() const { return top + bottom; }
    friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

// Bit flags combined with operator|; horizontal and vertical are unions of two sides and all sets
// all four bits.
enum class Edge : unsigned {
    top = 1,
    leading = 2,
    bottom = 4,
    trailing = 8,
    horizontal = leading | trailing,
    vertical = top | bottom,
    all = 15,
};
constexpr Edge operator|(Edge a, Edge b) { return static_cast<Edge>(static_cast<unsigned>(a) | static_cast<unsigned>(b)); }
// True when the two sets share any bit, so hasEdge(Edge::horizontal, Edge::leading) and
// hasEdge(Edge::all, Edge::top) are both true.
constexpr bool hasEdge(Edge set, Edge e) { return (static_cast<unsigned>(set) & static_cast<unsigned>(e)) != 0; }

enum class Axis { vertical, horizontal };

enum class HorizontalAlignment { leading, center, trailing };
enum class VerticalAlignment { top, center, bottom };

struct Alignment {
    HorizontalAlignment horizontal = HorizontalAlignment::center;
    VerticalAlignment vertical = VerticalAlignment::center;

    static const Alignment center, leading, trailing, top, bottom, topLeading, topTrailing, bottomLeading,
        bottomTrailing;
    friend bool operator==(const Alignment&, const Alignment&) = default;
};
inline constexpr Alignment Alignment::center{HorizontalAlignment::center, VerticalAlignment::center};
inline constexpr Alignment Alignment::leading{HorizontalAlignment::leading, VerticalAlignment::center};
inline constexpr Alignment Alignment::trailing{HorizontalAlignment::trailing, VerticalAlignment::center};
inline constexpr Alignment Alignment::top{HorizontalAlignment::center, VerticalAlignment::top};
inline constexpr Alignment Alignment::bottom{HorizontalAlignment::center, VerticalAlignment::bottom};
inline constexpr Alignment Alignment::topLeading{HorizontalAlignment::leading, VerticalAlignment::top};
inline constexpr Alignment Alignment::topTrailing{HorizontalAlignment::trailing, VerticalAlignment::top};
inline constexpr Alignment Alignment::bottomLeading{HorizontalAlignment::leading, VerticalAlignment::bottom};
inline constexpr Alignment Alignment::bottomTrailing{HorizontalAlignment::trailing, VerticalAlignment::bottom};

// A point in a view's unit square: (0,0) is the top leading corner, (1,1) the bottom trailing.
struct UnitPoint {
    double x = 0, y = 0;
    static const UnitPoint topLeading, top, topTrailing, leading, center, trailing, bottomLeading, bottom,
        bottomTrailing;
    friend bool operator==(const UnitPoint&, const UnitPoint&) = default;
};
inline constexpr UnitPoint UnitPoint::topLeading{0, 0};
inline constexpr UnitPoint UnitPoint::top{0.5, 0};
inline constexpr UnitPoint UnitPoint::topTrailing{1, 0};
inline constexpr UnitPoint UnitPoint::leading{0, 0.5};
inline constexpr UnitPoint UnitPoint::center{0.5, 0.5};
inline constexpr UnitPoint UnitPoint::trailing{1, 0.5};
inline constexpr UnitPoint UnitPoint::bottomLeading{0, 1};
inline constexpr UnitPoint UnitPoint::bottom{0.5, 1};
inline constexpr UnitPoint UnitPoint::bottomTrailing{1, 1};

// Offset of a child of `child` size inside `container` for an alignment.
inline Point alignedOrigin(Size container, Size child, Alignment a) {
    // `where` is the enumerator's position: leading/top is 0, center is 1, trailing/bottom is 2,
    // so reordering those enums changes placement. Container 100 and child 40 give 30 centred and
    // 60 trailing; a child of 120 centred gives -10 and overhangs both sides.
    auto off = [](double c, double s, int where) { return where == 0 ? 0.0 : where == 1 ? (c - s) / 2 : c - s; };
    return {off(container.width, child.width, static_cast<int>(a.horizontal)),
            off(container.height, child.height, static_cast<int>(a.vertical))};
}

}  // namespace orvane::ui
