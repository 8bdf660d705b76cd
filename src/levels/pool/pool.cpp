/*
 * Runs the pool level on top of AreaLevel. Picks that the burger machine handles go to it, and the
 * rest take the common path. Payment for a coin starts the ride that belongs to the slot, and the
 * customer's departure ends its sound.
 */
#include "levels/pool/pool.h"

#include "levels/pool/pool_plan.h"

namespace lumora {
namespace {

constexpr Seconds rideTime = 6;

/// Over the riders, under the bubbles.
constexpr int sprayOrder = 3;

} // namespace

PlayArea::PlayArea()
    : AreaLevel(poolArea, pool::plan(), {.firstCustomerAfter = 4}), rides_{{3, addWaterRide({317.816833, 290})},
                                                                           {4, addWaterRide({317.816833, 125})}} {}

PlayArea::WaterRide PlayArea::addWaterRide(Point nozzle) {
    return {&add<ParticleSystem>({nozzle, sprayOrder}, "Water_Out.plist"), &add<LoopingSound>({}, "waterski.mp3")};
}

void PlayArea::ObjectMoveMethod(int good) {
    if (BurgerMachine::handles(good))
        machine_.pick(good, iconOf(good), tray());
    else
        AreaLevel::ObjectMoveMethod(good);
}

void PlayArea::onPaid(CustomerSlot& slot) {
    if (slot.wish() != pool::Coin)
        return;
    // The plan lets only slots 3 and 4 wish for a coin, and both have an entry here; at() would
    // throw for another number.
    const auto [spray, sound] = rides_.at(slot.number());
    sound->start();
    // The sound starts at once, the spray after 0.7 seconds; it stops at 0.7 + 6 = 6.7.
    spray->run(sequence(delay(0.7), call([spray = spray] { spray->restart(); }), delay(rideTime),
                        call([spray = spray] { spray->stop(); })));

    Figure& rider = slot.customers().front().figure();
    rider.setPosition(rider.position() - Point{10, 0});
    slot.ignoreTapsOnBody();
    slot.leaveAfter(rideTime);
}

void PlayArea::onDeparture(CustomerSlot& slot) {
    // Slots without a ride depart through here too.
    if (const auto ride = rides_.find(slot.number()); ride != rides_.end())
        ride->second.sound->stop();
}

} // namespace lumora
