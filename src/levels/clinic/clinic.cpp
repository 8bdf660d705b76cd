#include "levels/clinic/clinic.h"

#include "shell/area_select.h"

namespace lumora {

ScenePtr Treatment_View::createScene() {
    return LevelScreen::createScene();
}

} // namespace lumora
