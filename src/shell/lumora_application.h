// The application object: loads the stored progress at the launch and opens the loading screen.
#pragma once

#include "engine/application.h"
#include "shell/areas.h"

namespace lumora {

/// Loads the stored progress into the game state, unless that has been done, once the settings file has been read or
/// has been waited for in vain, so that a returning player is never taken for a new one while another program holds
/// the file for a moment. Returns whether it is loaded.
bool progressIsLoaded();

class LumoraApplication final : public Application {
public:
    explicit LumoraApplication(const LevelScenes& scenes) { levelScenes = scenes; }

    void onLaunch() override;
    void onBackground() override;
    void onForeground() override;

    SurfaceAttributes surfaceAttributes() const override;
    std::string viewName() const override { return "LumoraO"; }
};

} // namespace lumora
