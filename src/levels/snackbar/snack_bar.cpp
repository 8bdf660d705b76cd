#include "levels/snackbar/snack_bar.h"

#include "shell/area_select.h"

namespace lumora {

ScenePtr FoodView1::createScene() {
    return LevelScreen::createScene();
}

} // namespace lumora
