#include "levels/cafe/cafe.h"

#include "shell/area_select.h"

namespace lumora {

ScenePtr FoodView2::createScene() {
    return LevelScreen::createScene();
}

} // namespace lumora
