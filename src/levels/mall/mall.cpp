/*
 * Hooks into the area level to reorder or briefly show the fitting room's curtains and to open the
 * shoe scene, choosing by slot number.
 */
#include "levels/mall/mall.h"

#include "engine/engine.h"
#include "levels/mall/mall_plan.h"
#include "levels/mall/shoe_fitting.h"

namespace lumora {

ShopingMall_View::ShopingMall_View() : AreaLevel(mallArea, mall::plan(), {.firstCustomerAfter = 3.5}) {
    piece(mall::ClosedCurtain).setVisible(false);
}

// The front curtain starts at order 1, goes to 3 here, over the customers at 2, and returns to 1
// in onSetOff().
void ShopingMall_View::onOrder(CustomerSlot& slot) {
    if (slot.number() == mall::FittingRoom)
        piece(mall::OpenCurtainFront).setOrder(mall::overCustomers);
}

void ShopingMall_View::onHandOver(CustomerSlot& slot) {
    if (slot.number() == mall::FittingRoom)
        piece(mall::ClosedCurtain).run(sequence(show(), delay(0.5), hide()));
    else if (slot.number() == mall::ShoeSeat && engine().random().bit())
        engine().pushScene(ShoesFixview::createScene());
}

void ShopingMall_View::onSetOff(int slot) {
    if (slot == mall::FittingRoom)
        piece(mall::OpenCurtainFront).setOrder(mall::underCustomers);
}

} // namespace lumora
