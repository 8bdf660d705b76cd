#include "levels/tutorial/tutorial_plan.h"

#include "levels/pool/pool_plan.h"

namespace lumora::tutorial {
namespace {

/// The customers walk by the clock: each leg takes its base time divided by this.
constexpr double walkTempo = 1.5;

using BaseTimes = std::array<Seconds, 3>;

Legs paced(Legs legs, const BaseTimes& times) {
    for (std::size_t i = 0; i < legs.size(); ++i)
        legs[i] = legs[i].lasting(times.at(i) / walkTempo);
    return legs;
}

/// One of the pool's standing places, moved onto the first of them.
SlotPlan standingPlace(int number, pool::Good wish, const BaseTimes& in, const BaseTimes& out) {
    const SlotPlan& first = pool::plan().slots.front();
    SlotPlan place = pool::plan().slots.at(number - 1);
    place.bubble = first.bubble;
    place.touchArea = first.touchArea;
    place.wishes = {wish};

    SeatPlan& seat = place.seats.front();
    seat.walkIn.back() = first.seats.front().walkIn.back();
    seat.walkIn = paced(seat.walkIn, in);
    seat.walkOut = paced(seat.walkOut, out);
    return place;
}

LevelPlan deck() {
    LevelPlan deck = pool::plan();
    deck.mainCharacter.entersAfter = 0;
    deck.mainCharacter.intro = {side(404, 570).lasting(1), front(404, 293).lasting(1), side(633, 293).lasting(1)};
    deck.slots = {standingPlace(1, pool::Coconut, {2, 2, 1}, {1, 2, 2}),
                  standingPlace(2, pool::GreenLeaf, {2, 2, 1.5}, {1.5, 2, 2})};
    deck.routes.insert(deck.routes.begin(),
                       {.to = {good(pool::Burger)}, .from = {desk}, .legs = {front(keepX, 0), mirrored(648, 0)}});
    deck.tapOrder = {}; // the script allows one station at a time
    deck.tapsTakenAfter = 3;
    deck.hintOrder = 22;
    deck.rippleFrames = 3;
    return deck;
}

} // namespace

const LevelPlan& plan() {
    static const LevelPlan scripted = deck();
    return scripted;
}

} // namespace lumora::tutorial
