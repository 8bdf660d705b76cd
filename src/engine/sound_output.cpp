/*
 * Loading here only checks the path: a missing file or a folder throws.
 */
#include "engine/sound_output.h"

#include <stdexcept>

namespace lumora {

void SoundOutput::loadEffect(const std::filesystem::path& file) {
    if (!std::filesystem::is_regular_file(file))
        throw std::runtime_error("cannot open " + file.string());
}

} // namespace lumora
