/*
 * Builds transforms from scale, turn and offset, and maps rectangles and points through them or
 * back.
 */
#include "engine/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace lumora {

float radians(float degrees) {
    // The remainder keeps its sign and keeps large angles precise: 450 becomes 90, and -450
    // becomes -90.
    return std::fmod(degrees, 360.0f) * std::numbers::pi_v<float> / 180;
}

Rect Rect::united(const Rect& other) const {
    if (!hasArea() || !other.hasArea())
        return hasArea() ? *this : other;
    return {std::min(left, other.left), std::min(bottom, other.bottom), std::max(right, other.right),
            std::max(top, other.top)};
}

Transform Transform::of(Point offset, float degrees, float scaleX, float scaleY) {
    // Skips the trigonometry for upright nodes, the result being the same.
    if (degrees == 0)
        return {scaleX, 0, 0, scaleY, offset.x, offset.y};
    const float sine = std::sin(radians(degrees));
    const float cosine = std::cos(radians(degrees));
    return {cosine * scaleX, -sine * scaleX, sine * scaleY, cosine * scaleY, offset.x, offset.y};
}

Rect Transform::operator()(const Rect& rect) const {
    const Size size = rect.size();
    // Absolute values add up the extents whatever the signs: a 4 by 2 box turned by 90 degrees
    // comes out 2 by 4 around the mapped centre.
    return Rect::around((*this)(rect.centre()), {std::abs(a) * size.width + std::abs(c) * size.height,
                                                 std::abs(b) * size.width + std::abs(d) * size.height});
}

std::optional<Point> Transform::undo(Point p) const {
    const float area = determinant();
    if (area == 0)
        return std::nullopt;
    // Takes the offset away, then applies the inverse of the 2 by 2 part.
    const Point moved = p - Point{tx, ty};
    return Point{(d * moved.x - c * moved.y) / area, (a * moved.y - b * moved.x) / area};
}

} // namespace lumora
