// The shop assistant's way from every station of the mall to every other. Every leg runs along a row or a column, so a
// walk along the bottom keeps whatever y she came there with.
#include "levels/mall/mall_plan.h"

namespace lumora::mall {
namespace {

// The y of each row, from the top of the floor to the bottom. The station points and the turns in
// the ways below lie on these rows, so moving one shifts every way that uses it.
constexpr double upperLane = 475;
constexpr double fittingRow = 398;
constexpr double shoeRow = 338;
constexpr double seatsRow = 200;
constexpr double shoeSeatRow = 115;
constexpr double bottomLane = 36;

constexpr StationRun cupboard = goods(1, 4);
constexpr StationRun counter = goods(5, 15);
constexpr StationRun standingPlaces = slots(6, 7);
constexpr Station shoes = good(Shoes);
constexpr Station dress = good(Dress);
constexpr Station fittingRoom = slot(FittingRoom);
constexpr Station shoeSeat = slot(ShoeSeat);

// These four helpers change one coordinate and keep the other. The target is an absolute position,
// so the helper settles the view she walks in, not the direction: the caller has to know on which
// side of the target she starts.
constexpr Leg up(double y) {
    return back(keepX, y);
}

constexpr Leg down(double y) {
    return front(keepX, y);
}

constexpr Leg right(double x) {
    return side(x, keepY);
}

constexpr Leg left(double x) {
    return mirrored(x, keepY);
}

/// The ways to one standing point, each from any of some stations.
struct Approach {
    // In every set of approaches below, each station she can come from appears once, the
    // destination itself included. A new station needs an entry in all of them.
    Stations from;
    Legs legs;
};

using Approaches = std::vector<Approach>;

// Goods 1 to 4 share one standing point, (409, 475). Goods 12 to 15 and the seats lie left of the
// aisle and go right to reach it, the others on the bottom lane go left, and good 11, at x 594, is
// close enough to go straight up.
Approaches toCupboard() {
    return {
        {{start, good(11)}, {up(upperLane), left(409)}},
        {{cupboard}, {back(409, upperLane)}},
        {{goods(5, 10), shoes, standingPlaces, desk}, {left(aisle), up(upperLane), left(409)}},
        {{goods(12, 15), slots(2, 5)}, {right(aisle), up(upperLane), left(409)}},
        {{dress}, {left(409)}},
        {{fittingRoom}, {down(fittingRow), left(aisle), up(upperLane), left(409)}},
    };
}

// The dress is at (539, 475), on the cupboard's lane, so between the two a single leg along the
// row is enough.
Approaches toDress() {
    return {
        {{start}, {up(upperLane), right(539)}},
        {{cupboard}, {right(539)}},
        {{goods(5, 10), shoes, standingPlaces, desk}, {left(aisle), up(upperLane), left(539)}},
        {{good(11)}, {up(upperLane), left(539)}},
        {{goods(12, 15), slots(2, 5)}, {right(aisle), up(upperLane), left(539)}},
        {{dress}, {left(539)}},
        {{fittingRoom}, {down(fittingRow), left(aisle), up(upperLane), left(539)}},
    };
}

// Ends at (887, 338). The ways from above come down the aisle to the row, the ones from below go
// up it; only the fitting room has its own column at x 904.
Approaches toShoes() {
    return {
        {{start}, {up(shoeRow), right(887)}},
        {{cupboard, dress}, {right(aisle), down(shoeRow), right(887)}},
        {{goods(5, 10), standingPlaces, desk}, {left(aisle), up(shoeRow), right(887)}},
        {{goods(11, 15), slots(2, 5)}, {right(aisle), up(shoeRow), right(887)}},
        {{shoes}, {side(887, shoeRow)}},
        {{fittingRoom}, {down(shoeRow), right(887)}},
    };
}

// Except from the fitting room itself, each way crosses to (904, 398) and goes up to 521 from
// there. From the cupboard and the dress she comes straight down at her own x, 409 or 539, without
// using the aisle.
Approaches toFittingRoom() {
    return {
        {{start}, {up(fittingRow), right(904), up(521)}},
        {{cupboard, dress}, {down(fittingRow), right(904), up(521)}},
        {{goods(5, 11), shoes, standingPlaces, desk}, {left(603), up(fittingRow), right(904), up(521)}},
        {{goods(12, 15), slots(2, 5)}, {right(603), up(fittingRow), right(904), up(521)}},
        {{fittingRoom}, {side(904, 521)}},
    };
}

// Ends at (250, 115). From the bottom lane she goes left first and then up, from the front seats
// down first and then left, and from the other stations by way of the aisle or, at the start, from
// it.
Approaches toShoeSeat() {
    return {
        {{start}, {up(shoeSeatRow), left(250)}},
        {{cupboard, dress}, {right(aisle), down(shoeSeatRow), left(250)}},
        {{counter, standingPlaces, desk}, {left(250), up(shoeSeatRow)}},
        {{shoes}, {left(aisle), down(shoeSeatRow), left(250)}},
        {{fittingRoom}, {down(fittingRow), left(aisle), down(shoeSeatRow), left(250)}},
        {{shoeSeat}, {mirrored(keepX, shoeSeatRow)}},
        {{slots(3, 5)}, {down(shoeSeatRow), left(250)}},
    };
}

// Here x is the seat's standing point on the row at y 200. Seats 3 to 5 share that row, so one leg
// leads from any of them to another.
Approaches toFrontSeat(double x) {
    return {
        {{start}, {up(seatsRow), left(x)}},
        {{cupboard, dress}, {right(aisle), down(seatsRow), left(x)}},
        {{goods(5, 10), standingPlaces, desk}, {left(aisle), up(seatsRow), left(x)}},
        {{goods(11, 15)}, {right(aisle), up(seatsRow), left(x)}},
        {{shoes}, {left(aisle), down(seatsRow), left(x)}},
        {{fittingRoom}, {down(fittingRow), left(aisle), down(seatsRow), left(x)}},
        {{shoeSeat}, {up(seatsRow), right(x)}},
        {{slots(3, 5)}, {left(x)}},
    };
}

/// Adds the ways down to the bottom lane to those `along` it. `fromAisle` is the last leg of the ones down the aisle.
Approaches toBottomLane(Leg fromAisle, Approaches along) {
    // From the front seats and the shoe seat she comes down at her own x instead of the aisle's,
    // so only the x of `fromAisle` is used, with a side view. For good 13 the way from the dress
    // is (610, 475), (610, 36), (405, 36); from the seat at 310 it is (310, 36), (405, 36).
    const Approaches fromAbove{
        {{cupboard, dress}, {right(aisle), down(bottomLane), fromAisle}},
        {{shoes}, {left(aisle), down(bottomLane), fromAisle}},
        {{fittingRoom}, {down(fittingRow), left(aisle), down(bottomLane), fromAisle}},
        {{slots(2, 5)}, {down(bottomLane), side(fromAisle.x, keepY)}},
    };
    along.insert(along.end(), fromAbove.begin(), fromAbove.end());
    return along;
}

// At x 903 this point lies further right than all the others on the bottom lane, the next being
// 896, so a leg to the right serves every station along it.
Approaches toRightWall() {
    return toBottomLane(right(903), {{{start, counter, standingPlaces, desk}, {right(903)}}});
}

/// The goods' numbers grow to the left. `usual` is the last leg unless she comes from another of them or from a seat.
Approaches toCounter(int number, Leg usual) {
    // Goods 5 up to `number` stand at or to the right of the target, so she walks left from them;
    // higher numbers stand to its left. For good 9, at 758, that means left from 5 to 9 and right
    // from 10 to 15.
    Approaches along{
        {{start, standingPlaces, desk}, {usual}},
        {{goods(5, number)}, {mirrored(usual.x, keepY)}},
    };
    // For good 15 nothing lies further left, and the run would be goods(16, 15), which ends before
    // it begins.
    if (number < counter.last)
        along.push_back({{goods(number + 1, counter.last)}, {side(usual.x, keepY)}});
    return toBottomLane(usual, std::move(along));
}

// The split follows the x values in routes(): good 10, at 669, is left of 682, while good 9, at
// 758, slot 7, at 754, and the desk, at 847, are right of it.
Approaches toLeftStandingPlace() {
    return toBottomLane(right(682), {
                                        {{start, goods(10, 15), slot(6)}, {right(682)}},
                                        {{goods(5, 9), slot(7), desk}, {left(682)}},
                                    });
}

// Goods 8 and 9, at 829 and 758, are the nearest on the right of 754 and get a back view for the
// short way.
Approaches toRightStandingPlace() {
    return toBottomLane(right(754), {
                                        {{start, goods(10, 15), standingPlaces}, {right(754)}},
                                        {{goods(5, 7), desk}, {left(754)}},
                                        {{goods(8, 9)}, {back(754, keepY).timedByX()}},
                                    });
}

// Good 8, at 829, is the first one left of the desk's 847; goods 5 to 7, at 903 and 896, are right
// of it.
Approaches toDesk() {
    return toBottomLane(right(847), {
                                        {{start, goods(8, 15), standingPlaces, desk}, {right(847)}},
                                        {{goods(5, 7)}, {left(847)}},
                                    });
}

} // namespace

Routes routes() {
    // The x values given here must agree with the splits by number in the functions above. Moving
    // good 10 from 669 to beyond 682, for example, would make her walk to slot 6 facing the wrong
    // way.
    const std::pair<StationRun, Approaches> destinations[]{
        {cupboard, toCupboard()},
        {goods(5, 6), toRightWall()},
        {good(7), toCounter(7, right(896))},
        {good(8), toCounter(8, right(829))},
        {good(9), toCounter(9, right(758))},
        {good(10), toCounter(10, right(669))},
        {good(11), toCounter(11, right(594))},
        {good(12), toCounter(12, left(498))},
        {good(13), toCounter(13, left(405))},
        {good(14), toCounter(14, left(347))},
        {good(15), toCounter(15, left(280))},
        {shoes, toShoes()},
        {dress, toDress()},
        {fittingRoom, toFittingRoom()},
        {shoeSeat, toShoeSeat()},
        {slot(3), toFrontSeat(310)},
        {slot(4), toFrontSeat(435)},
        {slot(5), toFrontSeat(525)},
        {slot(6), toLeftStandingPlace()},
        {slot(7), toRightStandingPlace()},
        {desk, toDesk()},
    };

    Routes all;
    // Flattens the table into one route for each approach. The cupboard's six approaches become
    // six routes, each valid for all of goods 1 to 4.
    for (const auto& [to, approaches] : destinations) {
        for (const auto& [from, legs] : approaches)
            all.push_back({.to = {to}, .from = from, .legs = legs});
    }
    return all;
}

} // namespace lumora::mall
