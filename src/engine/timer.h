// A callback of a node that can be armed to run once or at an interval. Made by Node::addTimer.
#pragma once

#include "engine/geometry.h"

#include <functional>

namespace lumora {

class Timer {
public:
    explicit Timer(std::function<void()> callback) : callback_(std::move(callback)) {}

    /// Replaces whatever the timer was waiting for. With no delay it fires on the next pass.
    void once(Seconds delay);

    /// Fires first after one interval. Changes nothing if the timer is already repeating.
    void every(Seconds interval);

    void cancel() { armed_ = false; }
    bool isArmed() const { return armed_; }

private:
    friend class Scene;

    /// Time is counted at the start of a frame, so a timer armed during the frame is not charged for it.
    void count(Seconds elapsed) { remaining_ -= elapsed; }
    bool isDue() const;
    void fire();

    std::function<void()> callback_;
    bool armed_ = false;
    Seconds remaining_ = 0;
    Seconds interval_ = 0;
};

} // namespace lumora
