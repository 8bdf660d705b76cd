// The café. Its own rule is that coffee, tea and juice are made while the waitress walks over to fetch them.
#pragma once

#include "levels/cafe/dispenser.h"
#include "levels/core/area_level.h"

#include <map>

namespace lumora {

class FoodView2 final : public AreaLevel {
public:
    static ScenePtr createScene() { return std::make_unique<FoodView2>(); }
    FoodView2();

private:
    void onWalkStarted(Station station, Seconds walkTime) override;
    void ObjectMoveMethod(int good) override;

    std::map<int, Dispenser> dispensers_; ///< by good
};

} // namespace lumora
