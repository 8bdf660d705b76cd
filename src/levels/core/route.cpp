/*
 * Works out walks from their tables: Stations expands runs into a list, findRoute() picks the row
 * that applies, and movesOf() turns its legs into end points and durations for a figure to run.
 */
#include "levels/core/route.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace lumora {
namespace {

float resolved(Coordinate coordinate, float previous, float first) {
    switch (coordinate.source) {
    case Coordinate::Source::PreviousLeg: return previous;
    case Coordinate::Source::WalkStart: return first;
    case Coordinate::Source::Fixed: break;
    }
    return coordinate.value;
}

// The leg's amount is in points for ByDistance but in seconds for ByClock, where speed plays no
// part.
Seconds timeFor(const Leg& leg, Point change, double speed) {
    switch (leg.timing) {
    case Leg::Timing::ByX: return std::abs(change.x) / speed;
    case Leg::Timing::ByY: return std::abs(change.y) / speed;
    case Leg::Timing::ByDistance: return leg.amount / speed;
    case Leg::Timing::ByClock: break;
    }
    return leg.amount;
}

} // namespace

Stations::Stations(std::initializer_list<StationRun> runs) {
    for (const auto& [first, last] : runs) {
        // goods(4, 2) gives 4, 3, 2, and a single station, whose last is its own number, gives one
        // entry. Level::stationAt() depends on this order.
        const int step = last < first.number ? -1 : 1;
        for (int number = first.number; number != last + step; number += step)
            stations_.push_back({first.kind, number});
    }
}

bool Stations::contains(Station station) const {
    return std::ranges::find(stations_, station) != stations_.end();
}

// Each leg starts where the one before ended. From (1166, 273) at speed 700, front(keepX, 63)
// takes 210 / 700 = 0.3 seconds to (1166, 63), then mirrored(816, 63) takes 350 / 700 = 0.5.
std::vector<Move> movesOf(const Legs& legs, Point from, float speed) {
    std::vector<Move> moves;
    Point at = from;
    for (const Leg& leg : legs) {
        const Point to{resolved(leg.x, at.x, from.x), resolved(leg.y, at.y, from.y)};
        moves.push_back({leg.facing, to, timeFor(leg, to - at, speed)});
        at = to;
    }
    return moves;
}

Seconds durationOf(std::span<const Move> moves) {
    return std::accumulate(moves.begin(), moves.end(), 0.0,
                           [](Seconds sum, const Move& move) { return sum + move.duration; });
}

// An earlier row hides later ones that also match, so the order of the table counts. The result
// points into `routes` and lives no longer than it.
const Route* findRoute(const Routes& routes, Station from, Station to) {
    const auto row = std::ranges::find_if(
        routes, [&](const Route& route) { return route.to.contains(to) && route.from.contains(from); });
    return row == routes.end() ? nullptr : &*row;
}

} // namespace lumora
