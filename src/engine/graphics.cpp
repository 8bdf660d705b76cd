/*
 * Turns a picture's patches into quads on the canvas and hands each non-empty set to the renderer
 * in one call.
 */
#include "engine/graphics.h"

namespace lumora {

Quad quadOf(const Rect& region, const Transform& toCanvas) {
    const auto corner = [&](float x, float y) { return Corner{toCanvas(Point{x, y}), {x, y}}; };
    return {corner(region.left, region.bottom), corner(region.right, region.bottom), corner(region.right, region.top),
            corner(region.left, region.top)};
}

void Graphics::drawPicture(const Picture& picture, const Transform& toCanvas, Color tint) {
    const auto drawPatches = [&](const std::vector<Rect>& patches, Blending blending) {
        // The buffer is reused for both sets, so each must be drawn before the next is collected.
        scratch_.clear();
        for (const Rect& patch : patches)
            scratch_.push_back(quadOf(patch, toCanvas));
        if (!scratch_.empty())
            draw(picture, scratch_, tint, blending);
    };
    // A tint with alpha below 255 makes even solid pixels translucent, so they need blending too.
    drawPatches(picture.solidPatches, tint.alpha == 255 ? Blending::Off : Blending::On);
    drawPatches(picture.translucentPatches, Blending::On);
}

} // namespace lumora
