// The machine's sound device.
#pragma once

#include "engine/journal.h"
#include "engine/sound_output.h"

#include <memory>

namespace lumora::sdl {

/// Without a device this logs why and returns an output that stays silent.
std::unique_ptr<SoundOutput> openSoundOutput(Journal& journal);

} // namespace lumora::sdl
