/*
 * Builds the cup, its fill and the stream as sprites under a floor node, then shows each pour by
 * running timed actions on the stream and the fill.
 */
#include "levels/cafe/dispenser.h"

#include "engine/engine.h"

namespace lumora {
namespace {

/// In front of the machines and the counter they stand on.
constexpr int drinkOrder = 3;

Sprite& addPart(Node& parent, const DrinkPlan::Part& part) {
    Sprite& sprite = parent.add<Sprite>({part.at, drinkOrder}, part.image);
    sprite.setScale(part.scale);
    return sprite;
}

} // namespace

Dispenser::Dispenser(Node& floor, const DrinkPlan& plan)
    : plan_(plan), fill_(addPart(addPart(floor, plan.cup), plan.fill)), stream_(addPart(floor, plan.stream)) {
    fill_.setOpacity(0);
    stream_.setVisible(false);
}

void Dispenser::pour(Seconds duration) {
    sound_ = audio().play(plan_.sound);
    stream_.setVisible(true);
    stream_.run(sequence(delay(duration), hide()));
    fill_.run(sequence(filling(duration), fadeTo(0.5, 0)));
}

// For a pour of 2 seconds, the fill is full at 2.1 when it rises with the stream, and at 2.9 when
// it waits for the stream to end. pour() then fades it out in 0.5.
Action Dispenser::filling(Seconds pourTime) const {
    if (plan_.fills == DrinkPlan::Fills::AfterPouring)
        return sequence(delay(pourTime), fadeTo(0.9, 255));
    return sequence(delay(0.1), fadeTo(pourTime, 255));
}

void Dispenser::silence() const {
    audio().stop(sound_);
}

} // namespace lumora
