// The pool deck as tables. The tutorial plays on the same deck.
#pragma once

#include "levels/core/plan.h"

namespace lumora::pool {

enum Good {
    Coconut = 1,
    Cookies,
    GreenBook,
    RedBook,
    PurpleJuice,
    PurpleRed,
    Coin, ///< buys a water ride
    GreenLeaf,
    Tikki,
    Burger, ///< the machine that makes the two before it; never on the tray itself
    Cupcake,
    Candy,
};

const LevelPlan& plan();

Routes routes();

} // namespace lumora::pool
