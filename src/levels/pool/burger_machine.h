// The pool's burger machine, seen as a pop-up over the bun. A tap on the bun starts it, and a pick at one of the two
// fillings then brings that burger out of it. Going anywhere else resets it.
#pragma once

#include "engine/sprite.h"
#include "levels/core/route.h"
#include "levels/core/tray.h"

namespace lumora {

class BurgerMachine final : public Sprite {
public:
    static constexpr Placement placement{651, 219, 9};

    BurgerMachine();

    /// Whether a pick of this good is the machine's business.
    static bool handles(int good);

    void onWalkStarted(Station station);
    void onArrived(Station station);
    void pick(int good, std::string_view icon, Tray& tray);

private:
    bool isStarted_ = false;
};

} // namespace lumora
