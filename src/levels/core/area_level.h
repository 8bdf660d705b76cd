// One of an area's ten levels: the serving loop with a stream of impatient customers, a target, stars and a result.
#pragma once

#include "levels/core/level.h"
#include "shell/areas.h"

namespace lumora {

struct AreaRules {
    Seconds firstCustomerAfter; ///< from the start of the scene
    int twoStarsFrom = 68;      ///< per cent of the progress meter
    int threeStarsFrom = 95;
    bool anyKeyPauses = true;
};

class AreaLevel : public Level {
protected:
    /// Plays the level of `area` that the game state names.
    AreaLevel(const Area& area, const LevelPlan& plan, const AreaRules& rules);

private:
    void loadUpgrades(const Area& area);
    void readLevelTable(int level);
    void Starting_Call();
    void Starting_Call_int() { showUpgrades(game.purchasePass); }
    void CustmorRandom();
    CustomerSlot* slotToFill();
    void ProgressBarStar();

    void onIntroEnded() final;
    void ThinkRandom(int slot) final;
    void onMoneyShown(CustomerSlot& slot) final;
    void collect(CustomerSlot& slot) final;
    void onGone(int slot) final;
    void onKeyReleased(int key) final;
    std::optional<Seconds> patienceTick() const final { return patienceTick_; }

    AreaRules rules_;
    Seconds patienceTick_ = 0;
    Timer& spawner_ = addTimer([this] { CustmorRandom(); });
};

} // namespace lumora
