// The doctor's way from every station of the clinic to every other. Neighbouring stations share their routes, but for
// the coordinate at which he stops.
#include "levels/clinic/clinic_plan.h"

namespace lumora::clinic {
namespace {

// All three goods are taken from one stop, (694, 470), so a walk from one of them to another has
// no length. keepX and keepY leave that coordinate as it is. From slot 8, at (260, 168), he goes
// right to (458, 168), up to (458, 470) and right again to the stop.
Routes toShelves() {
    const Stations to{goods(1, 3)};
    return {
        {.to = to, .from = {start, goods(1, 3)}, .legs = {back(694, 470)}},
        {.to = to, .from = {goods(4, 6)}, .legs = {side(687, keepY), back(694, 470)}},
        {.to = to, .from = {goods(7, 8), slots(6, 7), desk}, .legs = {mirrored(694, keepY), back(694, 470)}},
        {.to = to, .from = {slots(1, 3)}, .legs = {side(694, 470)}},
        {.to = to, .from = {slots(4, 5)}, .legs = {mirrored(694, 470)}},
        {.to = to, .from = {slots(8, 9)}, .legs = {side(458, keepY), back(458, 470), side(694, 470)}},
    };
}

// Goods 4 to 6 are taken from the aisle at x 640. From good 1 to good 4 he goes down to (694,
// 183), then left to (640, 183). Goods 4 and 5 and slots 6 and 7 are left out as starts, because
// their legs depend on which good is wanted; shortWays() has them.
Routes toAisle(const Stations& to, double y) {
    return {
        {.to = to, .from = {start}, .legs = {back(640, y)}},
        {.to = to, .from = {goods(1, 3)}, .legs = {front(keepX, y), mirrored(640, y)}},
        {.to = to, .from = {goods(6, 8), desk}, .legs = {mirrored(640, keepY), back(640, y)}},
        {.to = to, .from = {slots(1, 3)}, .legs = {side(640, keepY), front(640, y)}},
        {.to = to, .from = {slots(4, 5)}, .legs = {mirrored(640, keepY), front(640, y)}},
        {.to = to, .from = {slots(8, 9)}, .legs = {side(458, keepY), back(458, 470), side(640, 470), front(640, y)}},
    };
}

// Goods 7 and 8 and the desk lie on one line at y 83, at x 755, 855 and 905. From good 8 or the
// desk the direction depends on the target: right to the desk, left to the goods. Other starts
// come from the left, if need be down the aisle at x 655 first.
Routes toCounter(Station to, double x) {
    return {
        {.to = {to}, .from = {start, goods(6, 7)}, .legs = {side(x, 83)}},
        {.to = {to}, .from = {goods(1, 3), slots(4, 7)}, .legs = {mirrored(655, keepY), front(655, 83), side(x, 83)}},
        {.to = {to}, .from = {goods(4, 5)}, .legs = {front(655, 83), side(x, 83)}},
        {.to = {to}, .from = {good(8), desk}, .legs = {to == desk ? side(x, 83) : mirrored(x, 83)}},
        {.to = {to}, .from = {slots(1, 3)}, .legs = {side(655, keepY), front(655, 83), side(x, 83)}},
        {.to = {to},
         .from = {slots(8, 9)},
         .legs = {side(458, keepY), back(458, 470), side(640, 470), front(640, 83), side(x, 83)}},
    };
}

// The height at which he stops depends on where he comes from: 470 from the shelves, 408 from
// goods 4 to 6, 426 from the desk. Routes that start at these chairs therefore begin with keepY or
// name their own height. Slot 2 is not among the starts here, as the way from it differs by
// target; see shortWays().
Routes toWaitingChair(Station to, double x) {
    return {
        {.to = {to}, .from = {start}, .legs = {back(640, 426), mirrored(x, 426)}, .extraLock = 0.5},
        {.to = {to}, .from = {goods(1, 3), slots(3, 5)}, .legs = {mirrored(x, keepY)}},
        {.to = {to}, .from = {goods(4, 6)}, .legs = {back(keepX, 408), mirrored(x, 408)}},
        {.to = {to},
         .from = {goods(7, 8), slots(6, 7), desk},
         .legs = {mirrored(655, keepY), back(655, 426), mirrored(x, 426)}},
        {.to = {to}, .from = {slot(1)}, .legs = {side(x, keepY)}},
        {.to = {to}, .from = {slots(8, 9)}, .legs = {side(458, keepY), back(458, 470), mirrored(x, 426)}},
    };
}

// His stops, x 829 and 914, lie between the two patients at 781 and 974. Slot 4 is the left one,
// so a walk from it to slot 5 goes right, and one from slot 5 to slot 4 goes left.
Routes toPatientChair(Station to, double x) {
    return {
        {.to = {to}, .from = {start, goods(4, 6)}, .legs = {back(keepX, 445), side(x, 445)}},
        {.to = {to}, .from = {goods(1, 3), slots(1, 4)}, .legs = {side(x, keepY)}},
        {.to = {to},
         .from = {goods(7, 8), slots(6, 7), desk},
         .legs = {mirrored(651, keepY), back(651, 445), side(x, 445)}},
        {.to = {to}, .from = {slot(5)}, .legs = {mirrored(x, keepY)}},
        {.to = {to}, .from = {slots(8, 9)}, .legs = {side(458, keepY), back(458, 470), side(x, 470)}},
    };
}

// Here the numbers run from right to left: slot 6 is served from x 920 and slot 7 from 850. That
// is why the legs from slots 6 and 7 face the opposite way to those between the patient chairs.
Routes toLongChair(Station to, double x) {
    return {
        {.to = {to}, .from = {start, goods(4, 7)}, .legs = {back(keepX, 198), side(x, 198)}},
        {.to = {to},
         .from = {goods(1, 3), good(8), slots(4, 5), desk},
         .legs = {mirrored(658, keepY), front(658, 198), side(x, 198)}},
        {.to = {to}, .from = {slots(1, 3)}, .legs = {side(658, keepY), front(658, 198), side(x, 198)}},
        {.to = {to}, .from = {slot(6)}, .legs = {mirrored(x, keepY)}},
        {.to = {to}, .from = {slot(7)}, .legs = {side(x, keepY)}},
        {.to = {to},
         .from = {slots(8, 9)},
         .legs = {side(458, keepY), back(458, 470), side(658, 470), front(658, 198), side(x, 198)}},
    };
}

// From the start to slot 8 he goes up to (640, 376), left to (467, 376), down to (467, 168) and
// left to (260, 168). When he is already at the bed he covers no distance, so that leg is given
// half a second of its own.
Routes toBed(Station to, Station otherBed, double y) {
    return {
        {.to = {to}, .from = {start}, .legs = {back(keepX, 376), mirrored(467, 376), front(467, y), mirrored(260, y)}},
        {.to = {to},
         .from = {goods(1, 3), slots(4, 5)},
         .legs = {mirrored(467, keepY), front(467, y), mirrored(260, y)}},
        {.to = {to},
         .from = {goods(4, 6)},
         .legs = {back(keepX, 396), mirrored(467, 396), front(467, y), mirrored(260, y)}},
        {.to = {to},
         .from = {goods(7, 8), slots(6, 7), desk},
         .legs = {mirrored(650, keepY), back(650, 396), mirrored(467, 396), front(467, y), mirrored(260, y)}},
        {.to = {to}, .from = {slots(1, 3)}, .legs = {side(467, keepY), front(467, y), mirrored(260, y)}},
        {.to = {to}, .from = {to}, .legs = {back(keepX, keepY).lasting(0.5)}},
        {.to = {to}, .from = {otherBed}, .legs = {side(458, keepY), front(458, y - 2), mirrored(256, y - 2)}},
    };
}

/// The short ways that the stations of a group do not share. From slot 2 to itself he takes no step.
Routes shortWays() {
    // Good 4 is taken at y 183 and goods 5 and 6 at y 83, all at x 640, so between them he only
    // goes up or down. Slot 2 lies between slot 1 at 371 and slot 3 at 541, so he leaves it to the
    // left or to the right.
    return {
        {.to = {good(4)}, .from = {goods(4, 5)}, .legs = {back(640, 183)}},
        {.to = {good(4)}, .from = {slots(6, 7)}, .legs = {mirrored(640, 183)}},
        {.to = {goods(5, 6)}, .from = {goods(4, 5)}, .legs = {front(640, 83)}},
        {.to = {goods(5, 6)}, .from = {slots(6, 7)}, .legs = {mirrored(640, keepY), front(640, 83)}},
        {.to = {slot(1)}, .from = {slot(2)}, .legs = {mirrored(371, keepY)}},
        {.to = {slot(3)}, .from = {slot(2)}, .legs = {side(541, keepY)}},
    };
}

} // namespace

// There are 18 targets and 19 starts, the extra one being `start`. Together the groups hold one
// route for each pair, except from slot 2 to itself. A new station needs a group of its own and a
// place among the starts of the others.
Routes routes() {
    const Routes groups[]{
        toShelves(),
        toAisle({good(4)}, 183),
        toAisle({goods(5, 6)}, 83),
        toCounter(good(7), 755),
        toCounter(good(8), 855),
        toCounter(desk, 905),
        toWaitingChair(slot(1), 371),
        toWaitingChair(slot(2), 456),
        toWaitingChair(slot(3), 541),
        toPatientChair(slot(4), 829),
        toPatientChair(slot(5), 914),
        toLongChair(slot(6), 920),
        toLongChair(slot(7), 850),
        toBed(slot(8), slot(9), 168),
        toBed(slot(9), slot(8), 8),
        shortWays(),
    };
    Routes all;
    // No pair of stations occurs in two groups, so a lookup by pair finds the same route whatever
    // their order.
    for (const Routes& group : groups)
        all.insert(all.end(), group.begin(), group.end());
    return all;
}

} // namespace lumora::clinic
