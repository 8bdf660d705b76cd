// The shopping mall as tables.
#pragma once

#include "levels/core/plan.h"

namespace lumora::mall {

/// The two goods and the two slots that belong together. The others are told apart only by their numbers.
enum Good { Shoes = 16, Dress };
enum Slot { FittingRoom = 1, ShoeSeat };

/// Where the fitting room's curtains come in the plan's room.
enum Curtain : std::size_t { OpenCurtainFront = 3, ClosedCurtain };

inline constexpr int customerOrder = 2;
inline constexpr int underCustomers = customerOrder - 1;
inline constexpr int overCustomers = customerOrder + 1;

/// The x of the aisle that runs down the middle of the floor.
inline constexpr double aisle = 610;

const LevelPlan& plan();

Routes routes();

} // namespace lumora::mall
