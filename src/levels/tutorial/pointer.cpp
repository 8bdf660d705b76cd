/*
 * Drives the ring and the hand as a pair, so that they appear, move and vanish together.
 */
#include "levels/tutorial/pointer.h"

namespace lumora {
namespace {

constexpr float handRotation = 220;

Action CircleAnimation2() {
    return sequence(show(),
                    forever(animate({"Demo_Touch_ani_01.png", "Demo_Touch_ani_02.png", "Demo_Touch_ani_03.png"}, 0.2)));
}

} // namespace

Pointer::Pointer(Hand_Indication& hints) : hints_(hints) {
    setVisible(false);
}

void Pointer::pointAt(Point target, Seconds wait, float handHeight) {
    // Hides the ring and stops its old loop; the new sequence shows it again once the wait is
    // over.
    withdraw();
    hints_.TapEffect(target + Point{-20, handHeight}, wait, 1, endlessly, handRotation);
    setPosition(target);
    run(sequence(delay(wait), CircleAnimation2()));
}

void Pointer::withdraw() {
    hints_.HideHand();
    stopActions();
    setVisible(false);
}

void Pointer::bringToFront() {
    setGlobalOrder(1);
    hints_.hand().setGlobalOrder(2);
}

} // namespace lumora
