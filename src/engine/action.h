// Actions change a node over time. They are put together like a timeline and handed to Node::run:
//
//     coin.run(sequence(delay(0.15), show(), jumpTo(0.5, counter, 200), hide()));
#pragma once

#include "engine/geometry.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumora {

class Node;

/// Sums of frame times fall a hair short of round durations; anything this close to its end has ended.
inline constexpr Seconds timeTolerance = 1e-5;

class Step {
public:
    /// What a step acts on. A callback may stop the very action it is part of.
    struct Target {
        Node& node;
        bool stopped = false;
    };

    virtual ~Step() = default;

    /// Returns the time left over once the step has ended. An ended step starts afresh when it is advanced again.
    virtual std::optional<Seconds> advance(Target& target, Seconds elapsed) = 0;
};

using Action = std::unique_ptr<Step>;

/// The "back" curves overshoot a little at their start, their end or both.
enum class Ease { Linear, BackIn, BackOut, BackInOut };

Action moveTo(Seconds duration, Point target, Ease ease = Ease::Linear);
Action moveBy(Seconds duration, Point offset, Ease ease = Ease::Linear);
Action jumpTo(Seconds duration, Point target, float height);
Action scaleTo(Seconds duration, float scale);
Action scaleTo(Seconds duration, float scaleX, float scaleY);
Action rotateTo(Seconds duration, float degrees);
Action rotateBy(Seconds duration, float degrees);
Action fadeTo(Seconds duration, int opacity);
Action delay(Seconds duration);

/// Shows each picture in turn on a Sprite.
Action animate(std::vector<std::string> frames, Seconds frameDuration);

Action place(Point position);
Action show();
Action hide();
Action removeSelf();
Action call(std::function<void()> callback);

Action sequence(std::vector<Action> steps);

/// Runs its steps side by side and ends with the longest.
Action together(std::vector<Action> steps);

inline constexpr int endlessly = -1;
Action repeat(int times, Action step);
Action forever(Action step);

/// Scales to `first`, then to `second`, taking `duration` for each, without end.
Action pulse(Seconds duration, float first, float second);

template <class... Steps>
std::vector<Action> listOf(Steps... steps) {
    std::vector<Action> list;
    (list.push_back(std::move(steps)), ...);
    return list;
}

template <class... More>
Action sequence(Action first, More... more) {
    return sequence(listOf(std::move(first), std::move(more)...));
}

template <class... More>
Action together(Action first, More... more) {
    return together(listOf(std::move(first), std::move(more)...));
}

} // namespace lumora
