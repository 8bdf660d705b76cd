// The clinic as tables. Slots 1 to 3 are the waiting chairs, 4 and 5 the patient chairs, 6 and 7 the long chair, and 8
// and 9 the stretcher beds.
#pragma once

#include "levels/core/plan.h"

namespace lumora::clinic {

enum Good { sirup = 1, maginifire, injection, stetoscope, oxymeter, tablate, banded, thermometer };

const LevelPlan& plan();

Routes routes();

} // namespace lumora::clinic
