// Hosts an application on the desktop: a window, the sound device, the clock, and mouse or finger as the touch.
#pragma once

#include "engine/application.h"

#include <filesystem>
#include <string>

namespace lumora::sdl {

/// Runs until the window is closed. Progress is kept in the folder `dataFolder` of the user's data directory. Throws
/// std::runtime_error if there is no display or no assets folder.
void runOnDesktop(Application& application, const std::string& dataFolder);

/// The folder "assets" beside the executable, or beside the folder that holds it. Throws if there is none.
std::filesystem::path findAssetDirectory();

} // namespace lumora::sdl
