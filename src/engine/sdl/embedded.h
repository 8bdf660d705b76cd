// Hosts an application inside another program, which owns the surface, the clock and the input.
#pragma once

#include "engine/application.h"
#include "engine/engine.h"
#include "engine/folder_lock.h"

#include <cstddef>
#include <span>

namespace lumora::sdl {

class Embedded {
public:
    /// RGBA, top row first.
    struct Surface {
        std::span<std::byte> pixels;
        int width;
        int height;
    };

    /// Launches the application. Throws std::runtime_error if the surface or a directory is of no use, and
    /// AlreadyRunning if another copy of the game is running on the writable directory.
    Embedded(Application& application, Surface surface, const std::filesystem::path& assetDirectory,
             const std::filesystem::path& writableDirectory);

    /// Leaves the new picture in the surface.
    void runFrame(Seconds elapsed);

    /// From pixels, measured from the surface's top left.
    Point onCanvas(float x, float y) const;

private:
    FolderLock lock_;
    ConsoleJournal journal_;
    std::unique_ptr<Graphics> graphics_;
    std::unique_ptr<SoundOutput> soundOutput_;
    Engine engine_;
};

} // namespace lumora::sdl
