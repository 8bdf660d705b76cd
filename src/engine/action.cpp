/*
 * Builds the steps behind the action functions and advances them on a node, frame by frame. A step
 * returns nothing while it is unfinished and otherwise the time it did not use, which Sequence and
 * Repeat spend on what follows, so a timeline does not drift with the frame rate. A step that ends
 * resets its own progress, which lets Repeat run the same objects again. Sequence, Together and
 * Repeat look at target.stopped after advancing a child and go no further once it is set.
 */
#include "engine/action.h"

#include "engine/sprite.h"

#include <algorithm>
#include <utility>

namespace lumora {
namespace {

// Runs from 0 to 1 but dips below 0 on the way: with an overshoot of 1.70158, t = 0.5 gives 0.25 *
// (1.35079 - 1.70158), about -0.088.
float backIn(float t, float overshoot) {
    return t * t * ((overshoot + 1) * t - overshoot);
}

float eased(Ease ease, float t) {
    constexpr float tenPerCent = 1.70158f;
    // BackInOut halves the height of each curve, so the overshoot is raised to keep the dip at a
    // tenth of the whole way.
    constexpr float tenPerCentOfBothHalves = tenPerCent * 1.525f;
    switch (ease) {
    case Ease::BackIn: return backIn(t, tenPerCent);
    // The same curve turned round: it passes 1 and comes back, so t = 0.5 gives about 1.088.
    case Ease::BackOut: return 1 - backIn(1 - t, tenPerCent);
    case Ease::BackInOut:
        return t < 0.5f ? backIn(2 * t, tenPerCentOfBothHalves) / 2 : 1 - backIn(2 - 2 * t, tenPerCentOfBothHalves) / 2;
    case Ease::Linear: break;
    }
    return t;
}

/// Reads a value from the node when it starts, then hands it to `apply` with the share of the time that has passed.
template <class Read, class Apply>
class Tween final : public Step {
public:
    Tween(Seconds duration, Read read, Apply apply, Ease ease)
        : duration_(duration), read_(std::move(read)), apply_(std::move(apply)), ease_(ease) {}

    std::optional<Seconds> advance(Target& target, Seconds elapsed) override {
        // Read at the first advance, not when the action is built, so that a step in a sequence
        // sets out from where the one before it left the node.
        if (!start_)
            start_ = std::invoke(read_, target.node);
        passed_ += elapsed;
        if (passed_ < duration_ - timeTolerance) {
            apply_(target.node, *start_, eased(ease_, static_cast<float>(passed_ / duration_)));
            return std::nullopt;
        }
        // The end is applied with exactly 1, so the node lands on its target however long the last
        // frame was.
        apply_(target.node, *start_, 1.0f);
        start_.reset();
        // With a duration of 0.5 and 0.6 passed, 0.1 is left over. A step that ends within the
        // tolerance would come out just below zero, which max lifts to 0.
        return std::max(0.0, std::exchange(passed_, 0) - duration_);
    }

private:
    Seconds duration_;
    Read read_;
    Apply apply_;
    Ease ease_;
    std::optional<std::invoke_result_t<Read, Node&>> start_;
    Seconds passed_ = 0;
};

template <class Read, class Apply>
Action tween(Seconds duration, Read read, Apply apply, Ease ease = Ease::Linear) {
    return std::make_unique<Tween<Read, Apply>>(duration, std::move(read), std::move(apply), ease);
}

class Instant final : public Step {
public:
    explicit Instant(std::function<void(Node&)> effect) : effect_(std::move(effect)) {}

    // Takes no time: all of elapsed goes on to the next step within the same frame.
    std::optional<Seconds> advance(Target& target, Seconds elapsed) override {
        effect_(target.node);
        return elapsed;
    }

private:
    std::function<void(Node&)> effect_;
};

Action instant(std::function<void(Node&)> effect) {
    return std::make_unique<Instant>(std::move(effect));
}

class Sequence final : public Step {
public:
    explicit Sequence(std::vector<Action> steps) : steps_(std::move(steps)) {}

    // With a delay of 0.15, show() and a jump, a first frame of 0.2 leaves 0.05 after the delay,
    // show() passes it on, and the jump begins with 0.05. current_ keeps the place between frames.
    // An empty sequence ends at once with all its time.
    std::optional<Seconds> advance(Target& target, Seconds elapsed) override {
        std::optional<Seconds> left = elapsed;
        for (; current_ < steps_.size(); ++current_) {
            left = steps_[current_]->advance(target, *left);
            if (!left || target.stopped)
                return std::nullopt;
        }
        current_ = 0;
        return left;
    }

private:
    std::vector<Action> steps_;
    std::size_t current_ = 0;
};

class Together final : public Step {
public:
    explicit Together(std::vector<Action> steps) : steps_(std::move(steps)), ended_(steps_.size()) {}

    // Each step gets the full elapsed time, and the one that leaves least is the longest: steps of
    // 0.3 and 0.5 advanced by 0.6 leave 0.3 and 0.1, so 0.1 is returned. ended_ keeps finished
    // steps from starting afresh while others still run.
    std::optional<Seconds> advance(Target& target, Seconds elapsed) override {
        Seconds least = elapsed;
        for (std::size_t i = 0; i < steps_.size() && !target.stopped; ++i) {
            if (ended_[i])
                continue;
            if (const auto left = steps_[i]->advance(target, elapsed)) {
                ended_[i] = true;
                least = std::min(least, *left);
            }
        }
        if (std::find(ended_.begin(), ended_.end(), false) != ended_.end())
            return std::nullopt;
        // All flags are true here, so flipping them clears them for the next run.
        ended_.flip();
        return least;
    }

private:
    std::vector<Action> steps_;
    std::vector<bool> ended_;
};

class Repeat final : public Step {
public:
    Repeat(int times, Action step) : times_(times), step_(std::move(step)) {}

    // Leftover time goes into further rounds at once: a step of 0.1 repeated three times and
    // advanced by 0.35 ends with 0.05 left. Zero times ends immediately. For an endless repeat
    // done_ stays 0, which does not equal -1.
    std::optional<Seconds> advance(Target& target, Seconds elapsed) override {
        for (int rounds = 0; done_ != times_; ++rounds) {
            const auto left = step_->advance(target, elapsed);
            if (!left || target.stopped)
                return std::nullopt;
            // An endless repeat of something that takes no time must still let the frame end.
            if (times_ == endlessly && rounds > 0 && *left >= elapsed)
                return std::nullopt;
            if (times_ != endlessly)
                ++done_;
            elapsed = *left;
        }
        done_ = 0;
        return elapsed;
    }

private:
    int times_;
    Action step_;
    int done_ = 0;
};

} // namespace

Action moveTo(Seconds duration, Point target, Ease ease) {
    const auto apply = [target](Node& node, Point from, float t) { node.setPosition(blend(from, target, t)); };
    return tween(duration, &Node::position, apply, ease);
}

// Works from the starting position, not by increments, so of two moves run together on one node
// the later in the list wins. Under BackOut, an offset of 100 stands at about 108.8 halfway.
Action moveBy(Seconds duration, Point offset, Ease ease) {
    const auto apply = [offset](Node& node, Point from, float t) { node.setPosition(from + offset * t); };
    return tween(duration, &Node::position, apply, ease);
}

// The arc 4t(1 - t) is 0 at both ends and 1 in the middle: a height of 200 lifts the node by 150
// at t = 0.25 and by 200 at t = 0.5.
Action jumpTo(Seconds duration, Point target, float height) {
    return tween(duration, &Node::position, [=](Node& node, Point from, float t) {
        node.setPosition(blend(from, target, t) + Point{0, height * 4 * t * (1 - t)});
    });
}

Action scaleTo(Seconds duration, float scale) {
    return scaleTo(duration, scale, scale);
}

Action scaleTo(Seconds duration, float scaleX, float scaleY) {
    return tween(duration, &Node::scale, [=](Node& node, Point from, float t) {
        node.setScale(blend(from.x, scaleX, t), blend(from.y, scaleY, t));
    });
}

Action rotateTo(Seconds duration, float degrees) {
    return tween(duration, &Node::rotation,
                 [degrees](Node& node, float from, float t) { node.setRotation(blend(from, degrees, t)); });
}

Action rotateBy(Seconds duration, float degrees) {
    return tween(duration, &Node::rotation,
                 [degrees](Node& node, float from, float t) { node.setRotation(from + degrees * t); });
}

Action fadeTo(Seconds duration, int opacity) {
    // Dropping the fraction of the change keeps the fade short of its target until the very end.
    return tween(duration, &Node::opacity, [opacity](Node& node, int from, float t) {
        // From 255 to 0, t = 0.5 gives a change of -127.5, cut to -127, and so an opacity of 128.
        node.setOpacity(from + static_cast<int>(static_cast<float>(opacity - from) * t));
    });
}

// A tween used for its timing and its leftover time alone; the position it reads is ignored.
Action delay(Seconds duration) {
    return tween(duration, &Node::position, [](Node&, Point, float) {});
}

// The last picture is held for its time too, so three frames of 0.1 take 0.3. On a node that is
// not a Sprite the cast throws std::bad_cast.
Action animate(std::vector<std::string> frames, Seconds frameDuration) {
    std::vector<Action> steps;
    for (std::string& frame : frames) {
        steps.push_back(instant([file = std::move(frame)](Node& node) { dynamic_cast<Sprite&>(node).setImage(file); }));
        steps.push_back(delay(frameDuration));
    }
    return sequence(std::move(steps));
}

Action place(Point position) {
    return instant([position](Node& node) { node.setPosition(position); });
}

Action show() {
    return instant([](Node& node) { node.setVisible(true); });
}

Action hide() {
    return instant([](Node& node) { node.setVisible(false); });
}

Action removeSelf() {
    return instant(&Node::remove);
}

Action call(std::function<void()> callback) {
    return instant([effect = std::move(callback)](Node&) { effect(); });
}

Action sequence(std::vector<Action> steps) {
    return std::make_unique<Sequence>(std::move(steps));
}

Action together(std::vector<Action> steps) {
    return std::make_unique<Together>(std::move(steps));
}

Action repeat(int times, Action step) {
    return std::make_unique<Repeat>(times, std::move(step));
}

Action forever(Action step) {
    return repeat(endlessly, std::move(step));
}

// One round takes twice the duration. The first sets out from the node's own scale, later ones
// from second.
Action pulse(Seconds duration, float first, float second) {
    return forever(sequence(scaleTo(duration, first), scaleTo(duration, second)));
}

} // namespace lumora
