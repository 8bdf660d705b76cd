// One person who walks in to a seat, waits there and walks out again.
#pragma once

#include "engine/sprite.h"
#include "levels/core/figure.h"
#include "levels/core/plan.h"

#include <functional>

namespace lumora {

/// Points a second.
inline constexpr float CustmorSpeed_Speed = 270;
inline constexpr float customerScale = 0.85f;

struct Look {
    static constexpr int count = 5;

    int number; ///< from 1
    bool isGirl;
};

/// A handle on the customer's nodes, which belong to the floor and remove themselves at the end of the walk out.
class Customer {
public:
    /// Has every look read in the background, so that no frame stalls when it first walks in.
    static void prefetchLooks();

    Customer(Node& floor, const SeatPlan& seat, const Depth& depth, Look look, std::function<void()> onSeated);

    void leave(Seconds wait, std::optional<int> order, std::function<void()> onSetOff, std::function<void()> onGone);

    Look look() const { return look_; }
    Figure& figure() const { return *figure_; }

private:
    void sitDown() const;
    void getUp(Point from) const;

    const SeatPlan* seat_;
    Depth depth_;
    Look look_;
    Figure* figure_;
    Sprite* seatPicture_ = nullptr;
};

} // namespace lumora
