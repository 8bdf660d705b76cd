// The clinic, where a doctor brings his tools to patients on chairs and beds. All that is its own is in its plan.
#pragma once

#include "levels/core/area_level.h"

namespace lumora {

class Treatment_View final : public AreaLevel {
public:
    static ScenePtr createScene() { return std::make_unique<Treatment_View>(); }
    Treatment_View();
};

} // namespace lumora
