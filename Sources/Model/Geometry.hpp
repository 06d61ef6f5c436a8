#pragma once

#include <cmath>
#include <optional>

namespace wraithly {

// Global screen geometry: points, origin at the bottom-left corner of the
// primary display, y growing upwards. All values are double precision.

struct Vector {
    double dx = 0;
    double dy = 0;

    // Screen geometry stays far from overflow, so the plain square root serves.
    double length() const { return std::sqrt(dx * dx + dy * dy); }

    constexpr Vector operator+(Vector other) const { return {dx + other.dx, dy + other.dy}; }
    constexpr Vector operator-(Vector other) const { return {dx - other.dx, dy - other.dy}; }
    constexpr Vector operator-() const { return {-dx, -dy}; }
    constexpr Vector operator*(double factor) const { return {dx * factor, dy * factor}; }
    constexpr bool operator==(const Vector&) const = default;

    static constexpr Vector zero() { return {0, 0}; }
};

constexpr Vector operator*(double factor, Vector v) { return v * factor; }

struct Point {
    double x = 0;
    double y = 0;

    constexpr Point operator+(Vector v) const { return {x + v.dx, y + v.dy}; }
    constexpr Point operator-(Vector v) const { return {x - v.dx, y - v.dy}; }
    constexpr Vector operator-(Point other) const { return {x - other.x, y - other.y}; }
    constexpr bool operator==(const Point&) const = default;

    static constexpr Point zero() { return {0, 0}; }
};

// Euclidean distance.
inline double distance(Point a, Point b) { return (a - b).length(); }

struct Size {
    double width = 0;
    double height = 0;

    constexpr bool operator==(const Size&) const = default;
};

// An axis-aligned rectangle with a non-negative size. Operations that can
// produce "no rectangle" (intersection, inset) return std::optional: an absent
// value is the null rectangle.
struct Rect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    constexpr double minX() const { return x; }
    constexpr double maxX() const { return x + width; }
    constexpr double minY() const { return y; }
    constexpr double maxY() const { return y + height; }
    constexpr double midX() const { return x + width / 2; }
    constexpr double midY() const { return y + height / 2; }
    constexpr Point origin() const { return {x, y}; }
    constexpr Size size() const { return {width, height}; }

    // Zero (or undefined) width or height.
    constexpr bool isEmpty() const { return !(width > 0 && height > 0); }

    // Half-open: the minimum edges belong to the rectangle, the maximum edges
    // do not. An empty rectangle contains no point.
    constexpr bool contains(Point p) const {
        return !isEmpty() && minX() <= p.x && p.x < maxX() && minY() <= p.y && p.y < maxY();
    }

    // The overlap of the two rectangles; null when they do not overlap.
    // Rectangles that merely touch give a rectangle of zero width or height.
    constexpr std::optional<Rect> intersection(const Rect& other) const {
        const double x0 = x > other.x ? x : other.x;
        const double y0 = y > other.y ? y : other.y;
        const double x1 = maxX() < other.maxX() ? maxX() : other.maxX();
        const double y1 = maxY() < other.maxY() ? maxY() : other.maxY();
        if (!(x1 >= x0) || !(y1 >= y0)) {
            return std::nullopt;
        }
        return Rect{x0, y0, x1 - x0, y1 - y0};
    }

    // Every edge moved inwards by d (outwards for a negative d); null when the
    // width or height would become negative.
    constexpr std::optional<Rect> insetBy(double d) const {
        const double w = width - 2 * d;
        const double h = height - 2 * d;
        if (!(w >= 0) || !(h >= 0)) {
            return std::nullopt;
        }
        return Rect{x + d, y + d, w, h};
    }

    constexpr bool operator==(const Rect&) const = default;

    static constexpr Rect zero() { return {0, 0, 0, 0}; }
};

// A null rectangle is empty too.
constexpr bool isEmpty(const std::optional<Rect>& rect) { return !rect || rect->isEmpty(); }

// A null rectangle contains no point.
constexpr bool contains(const std::optional<Rect>& rect, Point p) { return rect && rect->contains(p); }

}  // namespace wraithly
