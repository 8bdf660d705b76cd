// The renderer, in a window on the desktop or off screen on a machine that may have no display at all.
#pragma once

#include "engine/application.h"
#include "engine/graphics.h"

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

namespace lumora::sdl {

/// Throws std::runtime_error if SDL's video, which must be on, has no display to show windows on.
void requireVisibleDriver();

/// The renderer in a window on the desktop.
class Window : public Graphics {
public:
    /// Takes the window off the screen at once, as a close asks, while the game ends behind it.
    virtual void hide() = 0;
};

/// Throws std::runtime_error if there is no display. With `frameCopy` the window keeps its size, and each frame is
/// copied there as it is shown, as RGBA with the top row first; drawFrame throws if it does not fit.
std::unique_ptr<Window> openWindow(const Application& application, Size pixels = canvasSize,
                                   std::span<std::byte> frameCopy = {});

/// `Best` draws exactly as the window does, where the machine allows. `Plain` starts in no time and needs no graphics
/// driver, but does not smooth what is turned.
enum class Quality { Best, Plain };

/// Each frame is drawn to the end before drawFrame returns, and copied to `frameCopy`, if there is one, as RGBA with
/// the top row first. `renderer` names the one of SDL's renderers to draw with, such as "opengles2", where SDL would
/// choose another; throws std::runtime_error if that one cannot be had.
std::unique_ptr<Graphics> openOffscreen(Size pixels, Quality quality, std::span<std::byte> frameCopy = {},
                                        std::string_view renderer = {});

} // namespace lumora::sdl
