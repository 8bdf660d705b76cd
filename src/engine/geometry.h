// Points, rectangles, colours and plane transforms. Lengths are design points, y is up and angles turn clockwise.
#pragma once

#include <cstdint>
#include <optional>

namespace lumora {

using Seconds = double;

struct Point {
    float x = 0;
    float y = 0;

    friend constexpr bool operator==(Point, Point) = default;
    friend constexpr Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Point operator*(Point a, float factor) { return {a.x * factor, a.y * factor}; }
};

struct Size {
    float width = 0;
    float height = 0;

    friend constexpr bool operator==(Size, Size) = default;
};

/// Everything is laid out on this canvas, which is stretched over whatever surface there is.
inline constexpr Size canvasSize{1024, 768};
inline constexpr Point canvasCentre{canvasSize.width / 2, canvasSize.height / 2};

struct Rect {
    float left = 0;
    float bottom = 0;
    float right = 0;
    float top = 0;

    static constexpr Rect of(Size size) { return {0, 0, size.width, size.height}; }
    static constexpr Rect around(Point centre, Size size) {
        return {centre.x - size.width / 2, centre.y - size.height / 2, centre.x + size.width / 2,
                centre.y + size.height / 2};
    }

    constexpr Size size() const { return {right - left, top - bottom}; }
    constexpr Point centre() const { return {(left + right) / 2, (bottom + top) / 2}; }
    constexpr bool hasArea() const { return right > left && top > bottom; }

    /// Edges count as inside, but a rectangle without area holds nothing and meets nothing.
    constexpr bool contains(Point p) const {
        return hasArea() && p.x >= left && p.x <= right && p.y >= bottom && p.y <= top;
    }
    constexpr bool intersects(const Rect& other) const {
        return hasArea() && other.hasArea() && left <= other.right && other.left <= right && bottom <= other.top &&
               other.bottom <= top;
    }

    /// The smallest rectangle around both; one without area adds nothing.
    Rect united(const Rect& other) const;
};

/// Maps (x, y) to (a x + c y + tx, b x + d y + ty).
struct Transform {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    friend constexpr bool operator==(const Transform&, const Transform&) = default;

    /// Scales, then turns, then moves the origin to `offset`.
    static Transform of(Point offset, float degrees = 0, float scaleX = 1, float scaleY = 1);

    constexpr Point operator()(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

    /// The smallest upright rectangle around the mapped one.
    Rect operator()(const Rect& rect) const;

    /// Applies `inner` first.
    constexpr Transform operator*(const Transform& inner) const {
        const Point origin = (*this)(Point{inner.tx, inner.ty});
        return {a * inner.a + c * inner.b,
                b * inner.a + d * inner.b,
                a * inner.c + c * inner.d,
                b * inner.c + d * inner.d,
                origin.x,
                origin.y};
    }

    constexpr float determinant() const { return a * d - b * c; }

    /// The point that maps to `p`; there is none if the transform flattens the plane.
    std::optional<Point> undo(Point p) const;
};

struct Color {
    std::uint8_t red = 255;
    std::uint8_t green = 255;
    std::uint8_t blue = 255;
    std::uint8_t alpha = 255;

    friend constexpr bool operator==(Color, Color) = default;
};

inline constexpr Color white{255, 255, 255};
inline constexpr Color black{0, 0, 0};

/// Exactly `from` at 0 and exactly `to` at 1.
template <class T>
constexpr T blend(T from, T to, float share) {
    return share == 1 ? to : from + (to - from) * share;
}

float radians(float degrees);

} // namespace lumora
