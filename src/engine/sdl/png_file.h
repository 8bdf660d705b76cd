// Writes a surface as an RGBA PNG file.
#pragma once

#include "engine/graphics.h"

#include <SDL.h>

namespace lumora::sdl {

/// The surface must be in SDL_PIXELFORMAT_RGBA32. Throws if the file cannot be written in full.
void writePng(const SDL_Surface& surface, const std::filesystem::path& file, Packing packing);

} // namespace lumora::sdl
