// The waitress's way from every station of the café to every other.
#include "levels/cafe/cafe_plan.h"

namespace lumora::cafe {
namespace {

// Goods that stand in a row are reached the same way, but for the coordinate that tells them apart.

Routes toCounter(Station to, double y) {
    // Each row ends at 603, y, and routes onward keep x or y from there, so moving this point also
    // moves their first legs. For good 1, with y 380, the way from the start at 667, 34 goes to
    // 553, 34, then 553, 380, then 603, 380. Goods 1 to 3 are not among the origins because
    // alongTheRows() has them.
    return {
        {.to = {to}, .from = {start, goods(7, 8)}, .legs = {mirrored(553, keepY), back(553, y), side(603, y)}},
        {.to = {to}, .from = {goods(4, 5)}, .legs = {front(keepX, 296), mirrored(603, 296), back(603, y)}},
        {.to = {to}, .from = {good(6)}, .legs = {back(keepX, y), side(603, y)}},
        {.to = {to}, .from = {slots(1, 2)}, .legs = {side(544, keepY), back(543, y), side(603, y)}},
        {.to = {to}, .from = {slot(3)}, .legs = {side(393, keepY), back(393, 453), side(603, 453), front(603, y)}},
        {.to = {to}, .from = {slot(4)}, .legs = {side(603, keepY), front(603, y)}},
        {.to = {to}, .from = {slots(5, 6)}, .legs = {mirrored(603, keepY), back(603, y)}},
        {.to = {to}, .from = {desk}, .legs = {mirrored(547, keepY), back(547, y), side(603, y)}},
    };
}

// Every way but the desk's crosses at y 284, which lies in the waitress's band from 255 to 321, so
// she passes behind the hall table. From the desk at 984, 33 she goes straight up to y 446 and
// then left, since both machines are reached at a smaller x, 847 and 952. Trips between the
// machines are in alongTheRows().
Routes toMachine(Station to, double x) {
    return {
        {.to = {to},
         .from = {start, goods(7, 8), slots(5, 6)},
         .legs = {mirrored(553, keepY), back(553, 284), side(x, 284), back(x, 446)}},
        {.to = {to}, .from = {goods(1, 3)}, .legs = {front(keepX, 284), side(x, 284), back(x, 446)}},
        {.to = {to}, .from = {good(6)}, .legs = {back(keepX, 284), side(x, 284), back(x, 446)}},
        {.to = {to}, .from = {slots(1, 2)}, .legs = {side(553, keepY), back(553, 284), side(x, 284), back(x, 446)}},
        {.to = {to},
         .from = {slot(3)},
         .legs = {side(393, keepY), back(393, 453), side(603, 453), front(603, 284), side(x, 284), back(x, 446)}},
        {.to = {to}, .from = {slot(4)}, .legs = {side(603, keepY), front(603, 284), side(x, 284), back(x, 446)}},
        {.to = {to}, .from = {desk}, .legs = {back(keepX, 446), mirrored(x, 446)}},
    };
}

// Goods 4 and 5 need rows of their own: from x 847 she first steps right to the lane at 940, while
// at 952 she is already beyond it and goes straight down. The start and goods 7 and 8 are left to
// alongTheRows().
Routes toIceCream(Station to, double x) {
    return {
        {.to = {to}, .from = {goods(1, 3)}, .legs = {mirrored(557, keepY), front(557, 34), side(x, 34)}},
        {.to = {to}, .from = {good(4)}, .legs = {side(940, keepY), front(940, 34), mirrored(x, 34)}},
        {.to = {to}, .from = {good(5)}, .legs = {front(keepX, 34), mirrored(x, 34)}},
        {.to = {to}, .from = {good(6)}, .legs = {front(keepX, 34), side(x, 34)}},
        {.to = {to}, .from = {slots(1, 2)}, .legs = {side(x, keepY), front(x, 34)}},
        {.to = {to},
         .from = {slot(3)},
         .legs = {side(393, keepY), back(393, 453), side(603, 453), front(603, 33), side(x, 33)}},
        {.to = {to}, .from = {slot(4)}, .legs = {side(603, keepY), front(603, 33), side(x, 33)}},
        {.to = {to}, .from = {slots(5, 6)}, .legs = {mirrored(x, keepY), front(x, 33)}},
        {.to = {to}, .from = {desk}, .legs = {mirrored(x, 33)}},
    };
}

// Holds the trips that the functions above leave out: between neighbours in a row, from a good to
// itself, and from the start to the ice creams. A trip to the spot where she already stands has no
// distance to cover, so its leg matters for the way she faces: side at the counter, back at the
// machines. Good 7 from the start is such a trip, because the intro ends at 667, 34.
Routes alongTheRows() {
    return {
        {.to = {good(1)}, .from = {good(1)}, .legs = {side(keepX, 380).timedByY()}},
        {.to = {good(1)}, .from = {goods(2, 3)}, .legs = {front(keepX, 380)}},
        {.to = {good(2)}, .from = {good(1)}, .legs = {back(keepX, 434)}},
        {.to = {good(2)}, .from = {good(2)}, .legs = {side(keepX, 434).timedByY()}},
        {.to = {good(2)}, .from = {good(3)}, .legs = {front(keepX, 434)}},
        {.to = {good(3)}, .from = {goods(1, 2)}, .legs = {back(keepX, 492)}},
        {.to = {good(3)}, .from = {good(3)}, .legs = {side(keepX, 492).timedByY()}},

        {.to = {good(4)}, .from = {good(4)}, .legs = {back(847, 446).timedByX()}},
        {.to = {good(4)}, .from = {good(5)}, .legs = {mirrored(847, 446)}},
        {.to = {good(5)}, .from = {good(4)}, .legs = {side(952, 446)}},
        {.to = {good(5)}, .from = {good(5)}, .legs = {back(952, 446).timedByX()}},

        {.to = {good(7)}, .from = {start, good(7)}, .legs = {front(667, 34).timedByX()}},
        {.to = {good(7)}, .from = {good(8)}, .legs = {mirrored(667, 34)}},
        {.to = {good(8)}, .from = {start, good(7)}, .legs = {side(749, 34)}},
        {.to = {good(8)}, .from = {good(8)}, .legs = {front(749, 34).timedByX()}},
    };
}

// All ways end at 521, 256, to the right of the jug, and the trip from good 6 to itself is here
// and not in alongTheRows(). From the machines she crosses at y 286, inside the band behind the
// hall table, and comes down the last 30 at x 521.
Routes toJug() {
    return {
        {.to = {good(6)},
         .from = {start, goods(7, 8), slots(5, 6), desk},
         .legs = {mirrored(521, keepY), back(521, 256)}},
        {.to = {good(6)}, .from = {goods(1, 3)}, .legs = {mirrored(521, keepY), front(521, 256)}},
        {.to = {good(6)}, .from = {goods(4, 5)}, .legs = {front(keepX, 286), mirrored(521, 286), front(521, 256)}},
        {.to = {good(6)}, .from = {good(6)}, .legs = {mirrored(521, 256).timedByY()}},
        {.to = {good(6)}, .from = {slots(1, 2)}, .legs = {side(521, keepY), back(521, 256)}},
        {.to = {good(6)},
         .from = {slot(3)},
         .legs = {side(393, keepY), back(393, 453), side(521, 453), front(521, 256)}},
        {.to = {good(6)}, .from = {slot(4)}, .legs = {side(521, keepY), front(521, 256)}},
    };
}

// Slots 1 and 2 are both served from 284, 128, and slots 5 and 6 from 745, 123, so each pair
// shares its rows. Between slots 1 and 2 she only turns: to the front for the table below the
// lane, to the back for the one above. Slot 3 is entered from y 471 down x 397, as from good 6:
// 521, 471, then 397, 471, then 397, 374, then 304, 374. From slot 4 she is already at x 375 and
// comes straight down.
Routes toCustomers() {
    return {
        {.to = {slots(1, 2)},
         .from = {start, goods(7, 8), slots(5, 6), desk},
         .legs = {mirrored(549, keepY), back(549, 128), mirrored(284, 128)}},
        {.to = {slots(1, 2)},
         .from = {goods(1, 3)},
         .legs = {mirrored(549, keepY), front(549, 128), mirrored(284, 128)}},
        {.to = {slots(1, 2)},
         .from = {goods(4, 5)},
         .legs = {front(keepX, 286), mirrored(521, 286), front(521, 128), mirrored(284, 128)}},
        {.to = {slots(1, 2)}, .from = {good(6)}, .legs = {front(keepX, 128), mirrored(284, 128)}},
        {.to = {slot(1)}, .from = {slots(1, 2)}, .legs = {front(284, 128).timedByX()}},
        {.to = {slot(2)}, .from = {slots(1, 2)}, .legs = {back(284, 128).timedByX()}},
        {.to = {slots(1, 2)},
         .from = {slot(3)},
         .legs = {side(393, keepY), back(393, 453), side(521, 453), front(521, 128), mirrored(284, 128)}},
        {.to = {slots(1, 2)}, .from = {slot(4)}, .legs = {side(521, keepY), front(521, 128), mirrored(284, 128)}},

        {.to = {slot(3)},
         .from = {start, goods(1, 3), goods(7, 8), slots(5, 6), desk},
         .legs = {mirrored(544, keepY), back(544, 471), mirrored(397, 471), front(397, 374), mirrored(304, 374)}},
        {.to = {slot(3)},
         .from = {goods(4, 5)},
         .legs = {front(keepX, 303), mirrored(544, 303), back(544, 471), mirrored(397, 471), front(397, 374),
                  mirrored(304, 374)}},
        {.to = {slot(3)},
         .from = {good(6)},
         .legs = {back(keepX, 471), mirrored(397, 471), front(397, 374), mirrored(304, 374)}},
        {.to = {slot(3)},
         .from = {slots(1, 2)},
         .legs = {side(544, keepY), back(544, 471), mirrored(397, 471), front(397, 374), mirrored(304, 374)}},
        {.to = {slot(3)}, .from = {slot(3)}, .legs = {mirrored(304, 374)}},
        {.to = {slot(3)}, .from = {slot(4)}, .legs = {front(keepX, 374), mirrored(304, 374)}},

        {.to = {slot(4)}, .from = {start}, .legs = {mirrored(545, keepY), back(545, 448), mirrored(375, 448)}},
        {.to = {slot(4)}, .from = {goods(1, 3), good(6)}, .legs = {back(keepX, 448), mirrored(375, 448)}},
        {.to = {slot(4)},
         .from = {goods(4, 5)},
         .legs = {front(keepX, 303), mirrored(544, 303), back(544, 448), mirrored(375, 448)}},
        {.to = {slot(4)},
         .from = {goods(7, 8), slots(5, 6), desk},
         .legs = {mirrored(544, keepY), back(544, 448), mirrored(375, 448)}},
        {.to = {slot(4)}, .from = {slots(1, 2)}, .legs = {side(544, keepY), back(544, 448), mirrored(375, 448)}},
        {.to = {slot(4)}, .from = {slot(3)}, .legs = {side(375, keepY), back(375, 448)}},
        {.to = {slot(4)}, .from = {slot(4)}, .legs = {mirrored(375, 448).timedByY()}},

        {.to = {slots(5, 6)}, .from = {start, goods(7, 8)}, .legs = {side(745, keepY), back(745, 123)}},
        {.to = {slots(5, 6)}, .from = {goods(1, 3)}, .legs = {mirrored(544, keepY), front(544, 123), side(745, 123)}},
        {.to = {slots(5, 6)}, .from = {goods(4, 5)}, .legs = {side(954, keepY), front(954, 123), mirrored(745, 123)}},
        {.to = {slots(5, 6)}, .from = {good(6)}, .legs = {front(keepX, 123), side(745, 123)}},
        {.to = {slots(5, 6)}, .from = {slots(1, 2)}, .legs = {side(745, 123)}},
        {.to = {slots(5, 6)},
         .from = {slot(3)},
         .legs = {side(405, keepY), back(405, 474), side(544, 474), front(544, 123), side(745, 123)}},
        {.to = {slots(5, 6)}, .from = {slot(4)}, .legs = {side(544, keepY), front(544, 123), side(745, 123)}},
        {.to = {slots(5, 6)}, .from = {slots(5, 6)}, .legs = {back(745, 123).timedByX()}},
        {.to = {slots(5, 6)}, .from = {desk}, .legs = {mirrored(745, 123)}},
    };
}

// All ways end at 984, 33. From the counter and the stools she first gets to the aisle at x 544
// and goes down it, while from the machines and tables she goes right to x 984 first. The range
// from 6 to 8 can share a row because the jug and both ice creams lead down to y 33 and then
// right.
Routes toDesk() {
    return {
        {.to = {desk}, .from = {start}, .legs = {side(984, 33)}},
        {.to = {desk}, .from = {goods(1, 3)}, .legs = {mirrored(544, keepY), front(544, 33), side(984, 33)}},
        {.to = {desk}, .from = {goods(4, 5), slots(1, 2), slots(5, 6)}, .legs = {side(984, keepY), front(984, 33)}},
        {.to = {desk}, .from = {goods(6, 8)}, .legs = {front(keepX, 33), side(984, 33)}},
        {.to = {desk},
         .from = {slot(3)},
         .legs = {side(405, keepY), back(405, 474), side(544, 474), front(544, 33), side(984, 33)}},
        {.to = {desk}, .from = {slot(4)}, .legs = {side(544, keepY), front(544, 33), side(984, 33)}},
        {.to = {desk}, .from = {desk}, .legs = {front(984, 33).timedByX()}},
    };
}

} // namespace

// Builds the whole list anew on each call; plan() calls it once, for the table that it keeps.
Routes routes() {
    Routes all;
    // Together the lists name each pair of origin and destination once: 16 origins, counting the
    // start, to 15 stations, or 240 pairs. No two rows compete, so the order of the lists decides
    // nothing. A new station needs a way from every origin, and a place among the origins of every
    // other station.
    for (const Routes& rows : {toCounter(good(1), 380), toCounter(good(2), 434), toCounter(good(3), 492),
                               toMachine(good(4), 847), toMachine(good(5), 952), toJug(), toIceCream(good(7), 667),
                               toIceCream(good(8), 749), alongTheRows(), toCustomers(), toDesk()})
        all.insert(all.end(), rows.begin(), rows.end());
    return all;
}

} // namespace lumora::cafe
