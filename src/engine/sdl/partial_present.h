// Showing only the parts of a frame that changed.
#pragma once

#include <SDL.h>

#include <optional>
#include <span>

namespace lumora::sdl {

/// Shows chosen parts of an OpenGL window's back buffer and leaves the rest of the window as it was, so that the back
/// buffer keeps each frame for the next to draw over. Showing a part costs time in proportion to its pixels, which is
/// much of a frame where the processor does the shading.
class PartialPresent {
public:
    /// Where the window's system and its OpenGL allow it, with the window's context current.
    static std::optional<PartialPresent> find(SDL_Window* window);

    /// Shows each rectangle of the back buffer, in pixels from its bottom left, once its drawing is done.
    void show(std::span<const SDL_Rect> pixels) const;

private:
    // Of the window system's own types, which stay out of this header.
    void (*copySubBuffer_)() = nullptr;
    void* display_ = nullptr;
    unsigned long drawable_ = 0;
};

} // namespace lumora::sdl
