/*
 * Arms a countdown and fires it; fire() settles the timer's state before the callback runs, so
 * that a callback may arm or cancel its own timer.
 */
#include "engine/timer.h"

#include "engine/action.h"

namespace lumora {

void Timer::once(Seconds delay) {
    armed_ = true;
    remaining_ = delay;
    interval_ = 0;
}

void Timer::every(Seconds interval) {
    if (armed_ && interval_ > 0)
        return;
    armed_ = true;
    remaining_ = interval_ = interval;
}

bool Timer::isDue() const {
    return armed_ && remaining_ <= timeTolerance;
}

void Timer::fire() {
    armed_ = interval_ > 0;
    remaining_ += interval_;
    callback_();
}

} // namespace lumora
