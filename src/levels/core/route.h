// The words in which walks are written down: stations, legs and routes.
//
//     {.to = {desk}, .from = {goods(1, 4)}, .legs = {front(keepX, 63), mirrored(816, 63)}},
#pragma once

#include "engine/geometry.h"

#include <initializer_list>
#include <span>
#include <vector>

namespace lumora {

/// Somewhere the main character can be sent, or where she stands before her first walk.
struct Station {
    enum class Kind { Start, Good, Slot, Desk };

    Kind kind;
    int number = 0;

    friend constexpr bool operator==(Station, Station) = default;
};

inline constexpr Station start{Station::Kind::Start};
inline constexpr Station desk{Station::Kind::Desk};

constexpr Station good(int number) {
    return {Station::Kind::Good, number};
}

constexpr Station slot(int number) {
    return {Station::Kind::Slot, number};
}

/// Stations of one kind, counting up or down.
struct StationRun {
    constexpr StationRun(Station only) : first(only), last(only.number) {}
    constexpr StationRun(Station from, int to) : first(from), last(to) {}

    Station first;
    int last;
};

constexpr StationRun goods(int first, int last) {
    return {good(first), last};
}

constexpr StationRun slots(int first, int last) {
    return {slot(first), last};
}

class Stations {
public:
    Stations(std::initializer_list<StationRun> runs);

    bool contains(Station station) const;
    auto begin() const { return stations_.begin(); }
    auto end() const { return stations_.end(); }

private:
    std::vector<Station> stations_;
};

/// One coordinate of a leg's end.
struct Coordinate {
    enum class Source { Fixed, PreviousLeg, WalkStart };

    constexpr Coordinate(double fixed) : value(static_cast<float>(fixed)) {}
    constexpr explicit Coordinate(Source from) : source(from) {}

    Source source = Source::Fixed;
    float value = 0;
};

/// The leg leaves this coordinate as it finds it.
inline constexpr Coordinate keepX{Coordinate::Source::PreviousLeg};
inline constexpr Coordinate keepY{Coordinate::Source::PreviousLeg};

/// The leg returns to the height at which the whole walk began.
inline constexpr Coordinate firstY{Coordinate::Source::WalkStart};

/// Which way a figure looks: at the player, away, to the right, or mirrored to the left. It need not be the way it
/// goes.
enum class Facing { Front, Back, Side, Mirrored };

/// A straight move. It is timed by one coordinate alone, however much the other changes: by y when the figure faces the
/// front or the back, by x otherwise, unless one of the modifiers says differently.
struct Leg {
    enum class Timing { ByX, ByY, ByDistance, ByClock };

    Facing facing;
    Coordinate x;
    Coordinate y;
    Timing timing;
    double amount = 0;

    constexpr Leg timedByX() const { return {facing, x, y, Timing::ByX}; }
    constexpr Leg timedByY() const { return {facing, x, y, Timing::ByY}; }
    constexpr Leg timedAs(double distance) const { return {facing, x, y, Timing::ByDistance, distance}; }
    constexpr Leg lasting(Seconds duration) const { return {facing, x, y, Timing::ByClock, duration}; }
};

constexpr Leg front(Coordinate x, Coordinate y) {
    return {Facing::Front, x, y, Leg::Timing::ByY};
}

constexpr Leg back(Coordinate x, Coordinate y) {
    return {Facing::Back, x, y, Leg::Timing::ByY};
}

constexpr Leg side(Coordinate x, Coordinate y) {
    return {Facing::Side, x, y, Leg::Timing::ByX};
}

constexpr Leg mirrored(Coordinate x, Coordinate y) {
    return {Facing::Mirrored, x, y, Leg::Timing::ByX};
}

using Legs = std::vector<Leg>;

/// A leg worked out for one walk.
struct Move {
    Facing facing;
    Point to;
    Seconds duration;
};

/// `speed` is in points a second.
std::vector<Move> movesOf(const Legs& legs, Point from, float speed);
Seconds durationOf(std::span<const Move> moves);

/// How the main character gets to any of some stations from any of some others.
struct Route {
    Stations to;
    Stations from;
    Legs legs;
    Seconds extraLock = 0; ///< how much longer than usual taps are ignored
};

using Routes = std::vector<Route>;

/// The first row that applies, or null.
const Route* findRoute(const Routes& routes, Station from, Station to);

} // namespace lumora
