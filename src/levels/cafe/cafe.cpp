/*
 * Adds the drink dispensers to the level: setting out for a drink's station starts its pouring
 * with the walk's time, and ObjectMoveMethod silences it before the base class goes on.
 */
#include "levels/cafe/cafe.h"

#include "levels/cafe/cafe_plan.h"

namespace lumora {

FoodView2::FoodView2()
    : AreaLevel(cafeArea, cafe::plan(), {.firstCustomerAfter = 4, .twoStarsFrom = 66, .threeStarsFrom = 80}) {
    for (const DrinkPlan& drink : cafe::drinks())
        dispensers_.try_emplace(drink.good, *this, drink);
}

void FoodView2::onWalkStarted(Station station, Seconds walkTime) {
    if (station.kind == Station::Kind::Good && dispensers_.contains(station.number))
        dispensers_.at(station.number).pour(walkTime);
}

void FoodView2::ObjectMoveMethod(int good) {
    if (dispensers_.contains(good))
        dispensers_.at(good).silence();
    AreaLevel::ObjectMoveMethod(good);
}

} // namespace lumora
