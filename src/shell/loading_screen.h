// The first scene: the title turns like a card, a picture fills up for five seconds, and two buttons slide in. Nothing
// is really being loaded, unless another program holds the settings file: then the buttons wait until it is read.
#pragma once

#include "engine/scene.h"
#include "engine/sprite.h"

namespace lumora {

class lodingscreen final : public Scene {
public:
    static ScenePtr createScene() { return std::make_unique<lodingscreen>(); }
    lodingscreen();

private:
    void progressbar_fill_start();
    void progress_done();
    Claim onTouchBegan(Point point) override;

    Timer& tick_ = addTimer([this] { progress_done(); });
    ProgressBar* bar_;
    Sprite* moreGames_;
    Sprite* play_;
};

} // namespace lumora
