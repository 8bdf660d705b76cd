// The renderer, in a window on the desktop or off screen on a machine that may have no display at all.
#pragma once

#include "engine/application.h"
#include "engine/graphics.h"

#include <cstddef>
#include <memory>

namespace lumora::sdl {

/// Throws std::runtime_error if SDL's video, which must be on, has no display to show windows on.
void requireVisibleDriver();

/// Throws std::runtime_error if there is no display. With `frameCopy` the window keeps its size, and each frame is
/// copied there as it is shown, as RGBA with the top row first.
std::unique_ptr<Graphics> openWindow(const Application& application, Size pixels = canvasSize,
                                     std::byte* frameCopy = nullptr);

/// `Best` draws exactly as the window does, where the machine allows. `Plain` starts in no time and needs no graphics
/// driver, but does not smooth what is turned.
enum class Quality { Best, Plain };

/// Each frame is drawn to the end before drawFrame returns, and copied to `frameCopy`, if there is one, as RGBA with
/// the top row first.
std::unique_ptr<Graphics> openOffscreen(Size pixels, Quality quality, std::byte* frameCopy = nullptr);

} // namespace lumora::sdl
