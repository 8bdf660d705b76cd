#include "levels/pool/burger_machine.h"

#include "levels/pool/pool_plan.h"

#include <utility>

namespace lumora {
namespace {
constexpr const char* bunImage = "ThinkingPopup_Burger.png";
} // namespace

BurgerMachine::BurgerMachine() : Sprite(bunImage) {
    setScale(0);
}

bool BurgerMachine::handles(int good) {
    return good == pool::Burger || good == pool::Tikki || good == pool::GreenLeaf;
}

void BurgerMachine::onWalkStarted(Station station) {
    if (station == good(pool::Burger)) {
        isStarted_ = true;
        setImage(bunImage);
    } else if (station.kind != Station::Kind::Good || !handles(station.number)) {
        isStarted_ = false;
        setScale(0);
    }
}

void BurgerMachine::onArrived(Station station) {
    if (station != good(pool::Burger))
        return;
    // The last burger may still be in the air, and must not close the pop-up of the next when it lands.
    stopActions();
    setScale(1);
}

void BurgerMachine::pick(int good, std::string_view icon, Tray& tray) {
    if (good == pool::Burger || !std::exchange(isStarted_, false))
        return;
    if (tray.take(good, icon, position())) {
        setImage(good == pool::Tikki ? "ThinkingPopup_Tikki.png" : "ThinkingPopup_Leaf .png");
        run(sequence(delay(Tray::flightTime), scaleTo(0, 0)));
    } else {
        setScale(0);
    }
}

} // namespace lumora
