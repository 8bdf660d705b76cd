// Area selection: five framed pictures slide in, beside buttons for the tutorial and the way back.
#pragma once

#include "engine/scene.h"
#include "engine/sprite.h"

#include <vector>

namespace lumora {

class LevelScreen final : public Scene {
public:
    static ScenePtr createScene() { return std::make_unique<LevelScreen>(); }
    LevelScreen();

private:
    Claim onTouchBegan(Point point) override;

    std::vector<Sprite*> frames_; ///< in the order of the areas
    Sprite* tutorial_;
    Sprite* back_;
};

} // namespace lumora
