#include "levels/tutorial/tutorial.h"

#include "shell/area_select.h"

namespace lumora {

ScenePtr DemoScreen::createScene() {
    return LevelScreen::createScene();
}

} // namespace lumora
