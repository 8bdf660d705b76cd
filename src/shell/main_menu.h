// The main menu: the ship sails in, and Play leads to the tutorial the first time and to area selection after that.
#pragma once

#include "engine/scene.h"
#include "engine/sprite.h"

namespace lumora {

class MainScreen final : public Scene {
public:
    static ScenePtr createScene() { return std::make_unique<MainScreen>(); }
    MainScreen();

private:
    void addShip();
    void addTitle();
    void splashAndLeave();
    void ReplaceScene();
    Claim onTouchBegan(Point point) override;

    Timer& leaving_ = addTimer([this] { ReplaceScene(); });
    Sprite* play_;
    Sprite* moreGames_;
};

} // namespace lumora
