// The pool area. Its own rules are the burger machine, and the water rides that a paid-for coin sets going.
#pragma once

#include "engine/particles.h"
#include "levels/core/area_level.h"
#include "levels/pool/burger_machine.h"

#include <map>

namespace lumora {

class PlayArea final : public AreaLevel {
public:
    static ScenePtr createScene() { return std::make_unique<PlayArea>(); }
    PlayArea();

private:
    struct WaterRide {
        ParticleSystem* spray;
        LoopingSound* sound;
    };

    WaterRide addWaterRide(Point nozzle);

    void onWalkStarted(Station station, Seconds) override { machine_.onWalkStarted(station); }
    void onArrived(Station station) override { machine_.onArrived(station); }
    void ObjectMoveMethod(int good) override;
    void onPaid(CustomerSlot& slot) override;
    void onDeparture(CustomerSlot& slot) override;

    BurgerMachine& machine_ = add<BurgerMachine>(BurgerMachine::placement);
    std::map<int, WaterRide> rides_; ///< by slot
};

} // namespace lumora
