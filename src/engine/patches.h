// Works out which parts of a picture need drawing at all, and which of those need blending.
#pragma once

#include "engine/graphics.h"

#include <cstdint>

namespace lumora {

/// Rows of pixels from the top, each with its alpha in the highest byte.
struct PixelView {
    const std::uint32_t* pixels;
    int width;
    int height;
    int pixelsPerRow;
};

/// Sets the picture's size and patches from its pixels.
void measure(Picture& picture, const PixelView& view);

} // namespace lumora
