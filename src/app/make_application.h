// Puts the game together: the shell, and the scene that each area opens.
#pragma once

#include "engine/application.h"

#include <memory>

namespace lumora {

std::unique_ptr<Application> makeApplication();

} // namespace lumora
