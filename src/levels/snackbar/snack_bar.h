// The snack bar. It plays by the common rules, except that its first customer comes early and only the back key pauses.
#pragma once

#include "levels/core/area_level.h"

namespace lumora {

class FoodView1 final : public AreaLevel {
public:
    static ScenePtr createScene() { return std::make_unique<FoodView1>(); }
    FoodView1();
};

} // namespace lumora
