/*
 * Hands the snack bar's plan and two options to AreaLevel.
 */
#include "levels/snackbar/snack_bar.h"

#include "levels/snackbar/snack_bar_plan.h"

namespace lumora {

FoodView1::FoodView1() : AreaLevel(snackBarArea, snackbar::plan(), {.firstCustomerAfter = 3, .anyKeyPauses = false}) {}

} // namespace lumora
