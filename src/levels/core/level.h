// The serving loop that every area and the tutorial share. A tap sends the main character to a station, where she picks
// a good, hands one over or collects the money. What is where comes from a LevelPlan; an area's own rules go in the
// hooks. Who comes and when, and how it all ends, is up to AreaLevel or the tutorial's script.
#pragma once

#include "engine/audio.h"
#include "engine/scene.h"
#include "levels/core/customer_slot.h"
#include "levels/core/plan.h"
#include "levels/core/tray.h"
#include "overlays/coin_panel.h"
#include "overlays/hint_layer.h"

#include <deque>
#include <optional>
#include <vector>

namespace lumora {

class Level : public Scene, private CustomerSlot::Host {
protected:
    /// Builds the room and starts the main character's walk in. The plan must outlive the level.
    explicit Level(const LevelPlan& plan);

    // Hooks

    virtual void onIntroEnded() = 0;

    /// A tap has sent her off; `walkTime` is how long she takes to get there.
    virtual void onWalkStarted(Station, Seconds /*walkTime*/) {}
    virtual void onArrived(Station) {}

    /// The pick: puts the good on the tray.
    virtual void ObjectMoveMethod(int good);

    virtual void onOrder(CustomerSlot&) {}
    virtual void onHandOver(CustomerSlot&) {}
    virtual void onMoneyShown(CustomerSlot&) {}
    virtual void onPaid(CustomerSlot&) {}

    /// It is time for the slot's customers to go; each gets up a little later, in onSetOff.
    virtual void onDeparture(CustomerSlot&) {}
    void onSetOff(int /*slot*/) override {}
    void onGone(int /*slot*/) override {}

    // Steps, for a script to take or to add to

    Claim onTouchBegan(Point point) override;
    bool isLocked() const { return isWorking_ || touchLock_.isArmed(); }
    bool isHit(Station station, Point point) const;

    /// The click and the ripple of a tap that did something.
    void TapSound(Point point);
    void walkTo(Station station);
    bool discardAt(Point point);

    void ThinkRandom(int slot) override;
    virtual void collect(CustomerSlot& slot);
    virtual std::optional<Seconds> patienceTick() const { return std::nullopt; }

    void showUpgrades(const ItemLevels& levels);

    // What is there

    CustomerSlot& customerSlot(int number) { return slots_.at(number - 1); }
    int slotCount() const { return static_cast<int>(slots_.size()); }
    const Sprite& source(int good) const { return *sources_.at(good - 1); }
    const Sprite& cashDesk() const { return *desk_; }
    std::string iconOf(int good) const;
    Tray& tray() { return *tray_; }
    Hand_Indication& hints() { return *hints_; }
    coin_panal& coinPanel() { return *coinPanel_; }

    /// The sprite of the plan's piece at this index of its room.
    Sprite& piece(std::size_t index) { return *pieces_.at(index); }

private:
    enum class PoseMode { Arrival, Idle };

    void addRoom();
    void addMainCharacter();
    std::optional<Station> stationAt(Point point) const;
    void CharacterShowHideMethod(PoseMode mode);
    void beginGrab();
    void MatchItem(Station station);
    void CoinGet();
    void ThinkPopupCmplt(int slot) override;
    void touchmanage(Seconds lockTime) { touchLock_.once(lockTime); }

    const LevelPlan& plan_;
    Hand_Indication* hints_;
    coin_panal* coinPanel_;
    std::vector<Sprite*> pieces_;
    std::vector<Sprite*> sources_;
    Sprite* desk_;
    Node* deskArea_ = nullptr;
    Sprite* ripple_;
    Tray* tray_;
    Figure* mainCharacter_;
    LoopingSound* grabSound_;
    std::deque<CustomerSlot> slots_;

    Station station_ = start; ///< where she stands, or is heading
    std::optional<ItemLevels> shownUpgrades_;
    Timer& collection_ = addTimer([this] { CoinGet(); });

    // Taps wait for both: the lock runs by the clock, and her work may end a frame after it.
    Timer& touchLock_ = addTimer([] {});
    bool isWorking_ = true;
};

} // namespace lumora
