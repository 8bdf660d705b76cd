// The café as tables.
#pragma once

#include "levels/cafe/dispenser.h"
#include "levels/core/plan.h"

#include <span>

namespace lumora::cafe {

// The rows of goodSources() and the numbers given to good() in the routes follow this order.
enum Good { Cupcake = 1, Burger, Nepkin, Coffee, Tea, Juice, IceCreamVanila, IceCreamPink };

const LevelPlan& plan();
std::span<const DrinkPlan> drinks();

Routes routes();

} // namespace lumora::cafe
