// Not built yet: leads back to area selection.
#pragma once

#include "engine/scene.h"

namespace lumora {

struct ShopingMall_View {
    static ScenePtr createScene();
};

} // namespace lumora
