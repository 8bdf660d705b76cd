#include "levels/mall/mall.h"

#include "shell/area_select.h"

namespace lumora {

ScenePtr ShopingMall_View::createScene() {
    return LevelScreen::createScene();
}

} // namespace lumora
