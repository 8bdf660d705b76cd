// Reads and writes PNG files. A picture is read only once the file has been found to hold what it claims, since the
// decoder keeps going past the end of a file that is cut short, for minutes on end.
#pragma once

#include "engine/graphics.h"
#include "engine/sdl/handles.h"

#include <SDL.h>

namespace lumora::sdl {

/// A side of a picture may be this long: four times the canvas's width, and over three times the tallest of the game's
/// own pictures (1,200). Even so, a picture may take 64 MiB once decoded; what claims more is damaged.
constexpr int longestSide = 4096;

/// Throws std::runtime_error with the reason if the file is not a whole, undamaged PNG file of at most `longestSide`
/// pixels a side, whatever its name says.
Surface readPng(const std::filesystem::path& file);

/// The surface must be in SDL_PIXELFORMAT_RGBA32. Throws if the file cannot be written in full.
void writePng(const SDL_Surface& surface, const std::filesystem::path& file, Packing packing);

} // namespace lumora::sdl
