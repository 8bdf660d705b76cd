// The pool deck as the tutorial has it: two customers with set wishes, who come to the same spot one after the other.
#pragma once

#include "levels/core/plan.h"

namespace lumora::tutorial {

const LevelPlan& plan();

} // namespace lumora::tutorial
