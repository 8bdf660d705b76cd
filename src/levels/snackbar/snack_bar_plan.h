// The snack bar as tables: two dining tables for groups, three waiting chairs, two side seats and eight goods.
#pragma once

#include "levels/core/plan.h"

namespace lumora::snackbar {

enum Good { Newspaper = 1, Redbook, Ticket, PriceTag, Hotdog, Frenchfry, Colddrink, Beer };

const LevelPlan& plan();

Routes routes();

} // namespace lumora::snackbar
