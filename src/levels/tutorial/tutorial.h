// The tutorial: a script over the serving loop, on the pool deck. It leads the player through two customers, a full
// tray and a discard, and takes only the tap that it is waiting for.
#pragma once

#include "levels/core/level.h"
#include "levels/pool/burger_machine.h"
#include "levels/tutorial/narrator.h"
#include "levels/tutorial/pointer.h"

#include <optional>

namespace lumora {

class DemoScreen final : public Level {
public:
    static ScenePtr createScene() { return std::make_unique<DemoScreen>(); }
    DemoScreen();

private:
    // Taps
    Claim onTouchBegan(Point point) override;
    void takeTapOnDeck(Point point);
    void takeAnswer(Narrator::Answer answer, Point point);
    void onWalkStarted(Station station, Seconds) override;

    // The script, in the order it plays
    void onIntroEnded() override;
    void goOnAfter(Narrator::Line answered);
    void CustmorRandom();
    void onOrder(CustomerSlot& slot) override;
    void askForPick(int good, Seconds pointerWait);
    void onArrived(Station station) override;
    void ObjectMoveMethod(int good) override;
    void askForHandOver(int slot);
    void onHandOver(CustomerSlot& slot) override;
    void onMoneyShown(CustomerSlot& slot) override;
    void askForPayment();
    void onDeparture(CustomerSlot& slot) override;
    void onGone(int slot) override;
    void askForDiscard();
    void finish();

    BurgerMachine& machine_ = add<BurgerMachine>(BurgerMachine::placement);
    Narrator& narrator_ = add<Narrator>(Narrator::placement);
    Pointer& pointer_ = add<Pointer>(Pointer::placement, hints());
    Timer& spawner_ = addTimer([this] { CustmorRandom(); });

    std::optional<Station> allowed_; ///< the one station that takes taps
    bool allowsDiscard_ = false;
};

} // namespace lumora
