// What is seen and heard of a drink being made: a stream runs into a cup, which fills and empties again.
#pragma once

#include "engine/sound_output.h"
#include "engine/sprite.h"

namespace lumora {

struct DrinkPlan {
    struct Part {
        const char* image;
        Point at;
        float scale = 1;
    };

    enum class Fills { WhilePouring, AfterPouring };

    int good;
    const char* sound;
    Part cup;
    Part fill; ///< placed within the cup
    Part stream;
    Fills fills = Fills::WhilePouring;
};

/// A handle on the drink's sprites, which belong to the floor.
class Dispenser {
public:
    /// The plan must outlive the dispenser.
    Dispenser(Node& floor, const DrinkPlan& plan);

    void pour(Seconds duration);

    /// Cuts off the sound of the last pour, which is longer than most walks.
    void silence() const;

private:
    Action filling(Seconds pourTime) const;

    const DrinkPlan& plan_;
    Sprite& fill_;
    Sprite& stream_;
    SoundId sound_ = 0;
};

} // namespace lumora
