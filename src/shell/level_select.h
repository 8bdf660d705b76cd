// Level selection: the ten levels of the chosen area with their stars. A level opens once the one before it has stars.
#pragma once

#include "engine/scene.h"
#include "engine/sprite.h"
#include "shell/areas.h"

#include <vector>

namespace lumora {

class SubLevelScreen final : public Scene {
public:
    static ScenePtr createScene() { return std::make_unique<SubLevelScreen>(); }
    SubLevelScreen();

private:
    Sprite& addFrame(int level);
    bool isOpen(int level) const;
    Claim onTouchBegan(Point point) override;

    const Area& area_ = selectedArea();
    std::vector<Sprite*> frames_; ///< from level 1 up
    Sprite* more_;
    Sprite* back_;
};

} // namespace lumora
