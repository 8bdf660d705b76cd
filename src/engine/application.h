// What a program built on the engine gives its host: how its surface should be made, and its answers to the life cycle.
#pragma once

#include <string>

namespace lumora {

/// Bits per pixel of each kind, and samples per pixel.
struct SurfaceAttributes {
    int red, green, blue, alpha, depth, stencil, multisampling;
};

class Application {
public:
    virtual ~Application() = default;

    /// Runs once, when the engine and its surface exist, and starts the first scene.
    virtual void onLaunch() = 0;
    virtual void onBackground() = 0;
    virtual void onForeground() = 0;

    virtual SurfaceAttributes surfaceAttributes() const = 0;
    virtual std::string viewName() const = 0;
};

} // namespace lumora
