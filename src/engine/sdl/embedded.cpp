/*
 * Runs an application on a surface of pixels that the caller owns. The constructor takes the
 * folder lock, opens an off-screen renderer onto the surface and a sound output, builds the engine
 * on them and launches the application last. After that, each runFrame updates and then draws.
 */
#include "engine/sdl/embedded.h"

#include "engine/sdl/display.h"
#include "engine/sdl/mixer.h"

#include <stdexcept>

namespace lumora::sdl {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<Graphics> openOnto(const Embedded::Surface& surface) {
    const auto& [pixels, width, height] = surface;
    // Dividing the byte count, rather than multiplying the sides, cannot overflow: 40 bytes at
    // width 3 hold 3 rows.
    if (width < 1 || height < 1 || std::ssize(pixels) / 4 / width < height)
        throw std::runtime_error(formatted("the surface does not hold %d x %d pixels", width, height));
    return openOffscreen({static_cast<float>(width), static_cast<float>(height)}, Quality::Best, pixels);
}

const fs::path& existing(const fs::path& assetDirectory) {
    if (!fs::is_directory(assetDirectory))
        throw std::runtime_error("there is no assets folder " + assetDirectory.string());
    return assetDirectory;
}

} // namespace

Embedded::Embedded(Application& application, Surface surface, const fs::path& assetDirectory,
                   const fs::path& writableDirectory)
    : lock_(writableDirectory), graphics_(openOnto(surface)), soundOutput_(openSoundOutput(journal_)),
      engine_({*graphics_, *soundOutput_, journal_, existing(assetDirectory), writableDirectory, std::random_device()(),
               &lock_}) {
    application.onLaunch();
}

void Embedded::runFrame(Seconds elapsed) {
    engine_.update(elapsed);
    engine_.draw();
}

Point Embedded::onCanvas(float x, float y) const {
    const Size pixels = engine_.surfaceSize();
    // The canvas counts y upward: on a surface 200 pixels high, y = 50 lands at 0.75 of the canvas
    // height.
    return {canvasSize.width * x / pixels.width, canvasSize.height * (1 - y / pixels.height)};
}

} // namespace lumora::sdl
