// The application object: loads the stored progress at the launch and opens the loading screen.
#pragma once

#include "engine/application.h"
#include "shell/areas.h"

namespace lumora {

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
