// A level with nothing in it but its overlays, so that a test can take the level's part.
#pragma once

#include "overlays/coin_panel.h"
#include "overlays/hint_layer.h"
#include "support/game_fixture.h"

namespace lumora {

struct Stage final : Scene {
    static ScenePtr createScene() { return std::make_unique<Stage>(); }

    Hand_Indication& hints = add<Hand_Indication>({0, 0, 20});
    coin_panal& panel = add<coin_panal>({0, 0, 51});
};

class StageTest : public GameTest {
protected:
    /// The game must have been launched, since the launch clears the game state.
    Stage& openStage(const Area& area = poolArea, int level = 1) {
        game.LevelTypeSelect = area.number;
        game.*area.levelNumber = level;
        openScene(Stage::createScene);
        forget();
        return static_cast<Stage&>(*play->engine().runningScene());
    }
};

} // namespace lumora
