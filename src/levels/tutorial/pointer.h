// Shows the player where to tap next: a ring that closes in on the spot, and the hint layer's hand beside it.
#pragma once

#include "engine/sprite.h"
#include "overlays/hint_layer.h"

namespace lumora {

class Pointer final : public Sprite {
public:
    static constexpr Placement placement{0, 0, 20};

    explicit Pointer(Hand_Indication& hints);

    /// Leaves its last target at once. Ring and hand appear together after `wait`, the hand a little above the target.
    void pointAt(Point target, Seconds wait, float handHeight = 25);
    void withdraw();

    /// From now on nothing is drawn over ring and hand.
    void bringToFront();

private:
    Hand_Indication& hints_;
};

} // namespace lumora
