/*
 * Runs a timed stream of customers through the slots of a level and decides its result. One timer,
 * spawner_, drives the stream: each time it fires, one customer is admitted or the draw is put
 * off, and the timer must be set again for the stream to go on. Two counts in the game state start
 * from the same number: one falls as customers are called in, the other as they leave, and the
 * level ends when the second reaches 0.
 */
#include "levels/core/area_level.h"

#include "engine/engine.h"
#include "shell/pause_popup.h"
#include "shell/target_popup.h"

#include <algorithm>

namespace lumora {
namespace {

/// How long money waits for the cash desk before its customer leaves without paying.
constexpr Seconds cointtime = 10;

constexpr Seconds betweenCustomers = 3;
constexpr Seconds beforeDrawingAgain = 0.1;

// Of the `come` customers, `mustPay` have to pay for the level to be won: 1 of 3 in the first row,
// 21 of 26 in the last.
struct LevelRow {
    int mustPay;
    int come;
    Seconds patienceTick;
};

constexpr std::array<LevelRow, levelsPerArea> levelTable{{
    {1, 3, 0.20},
    {2, 5, 0.20},
    {4, 6, 0.18},
    {6, 10, 0.20},
    {8, 12, 0.18},
    {11, 14, 0.20},
    {12, 15, 0.18},
    {14, 18, 0.16},
    {17, 22, 0.18},
    {21, 26, 0.16},
}};

} // namespace

AreaLevel::AreaLevel(const Area& area, const LevelPlan& plan, const AreaRules& rules) : Level(plan), rules_(rules) {
    loadUpgrades(area);
    readLevelTable(game.*area.levelNumber);
    Starting_Call();
    after(0, Traget_Scene::prefetch); // not before the last scene has let go of the same pictures
}

void AreaLevel::loadUpgrades(const Area& area) {
    for (int item = 1; item <= area.items; ++item) {
        settings().setDefault(area.itemKey(item), 1);
        // A stored value of 0 or less leaves the entry in purchasePass as it was.
        if (const int stored = settings().integer(area.itemKey(item)); stored > 0)
            game.purchasePass[item] = stored;
    }
    Starting_Call_int();
}

void AreaLevel::readLevelTable(int level) {
    // Levels count from 1, and at() throws for a number outside 1 to 10.
    const LevelRow& row = levelTable.at(level - 1);
    game.CustomerTarget = game.TotalCharatcerCount = row.mustPay;
    game.TotalCharatcer = game.TotalCustmerEnter = row.come;
    game.ShipCustomerServerd = 0;
    patienceTick_ = row.patienceTick;
}

void AreaLevel::Starting_Call() {
    spawner_.once(rules_.firstCustomerAfter);
    addTimer([this] { ProgressBarStar(); }).every(0.1);
    // Repeated each frame so that a change to purchasePass is passed on during play.
    eachFrame([this](Seconds) { Starting_Call_int(); });
}

void AreaLevel::onIntroEnded() {
    Traget_Scene::openOver(*this);
}

// Each path sets the spawner again, except when nobody is left to come or the last of a table's
// group has been admitted. In that case ThinkRandom() sets it.
void AreaLevel::CustmorRandom() {
    if (game.TotalCustmerEnter < 1)
        return;

    Random& random = engine().random();
    CustomerSlot* slot = slotToFill();
    const int look = random.between(1, Look::count);
    const auto looksTheSame = [look](const Customer& other) { return other.look().number == look; };
    // Two customers at one table must not share a look number, even as boy and girl. The table
    // stays reserved, so slotToFill() returns it at the next try and only the look is drawn anew.
    if (!slot || std::ranges::any_of(slot->customers(), looksTheSame)) {
        spawner_.once(beforeDrawingAgain);
        return;
    }

    const SlotPlan& plan = slot->plan();
    slot->admit({look, plan.girlsOnly || random.bit()});
    // Asked after admit(), so that the customer just let in is already counted.
    if (slot->expectsMore()) {
        spawner_.once(plan.memberInterval);
    } else if (!plan.isTable()) {
        // A group is counted, and the next customer called, only once all of it has sat down.
        --game.TotalCustmerEnter;
        spawner_.once(betweenCustomers);
    }
}

/// The table whose group is still coming in, or else a slot drawn at random and reserved; null if that one is taken.
CustomerSlot* AreaLevel::slotToFill() {
    // A group under way comes first, so its members are not mixed with other arrivals.
    for (int number = 1; number <= slotCount(); ++number) {
        if (customerSlot(number).expectsMore())
            return &customerSlot(number);
    }
    Random& random = engine().random();
    CustomerSlot& drawn = customerSlot(random.between(1, slotCount()));
    // A taken slot costs one try. With one of nine free, it takes nine draws on average, about 0.9
    // seconds.
    if (drawn.state() != SlotState::Free)
        return nullptr;
    drawn.reserve(drawn.plan().isTable() ? random.between(2, static_cast<int>(drawn.plan().seats.size())) : 1);
    return &drawn;
}

void AreaLevel::ThinkRandom(int slot) {
    Level::ThinkRandom(slot);
    if (customerSlot(slot).plan().isTable()) {
        --game.TotalCustmerEnter;
        spawner_.once(betweenCustomers);
    }
}

void AreaLevel::onMoneyShown(CustomerSlot& slot) {
    slot.leaveAfter(cointtime);
}

void AreaLevel::collect(CustomerSlot& slot) {
    // Counted before Level::collect(), so that onGone() has this payment in its sum when the last
    // customer leaves.
    ++game.ShipCustomerServerd;
    game.levelCoin += levelCoinsPerCustomer;
    Level::collect(slot);
}

void AreaLevel::onGone(int) {
    // Customers who leave without paying count here too, so the level ends even if the target is
    // missed.
    if (--game.TotalCharatcer == 0) {
        const bool targetMet = game.ShipCustomerServerd >= game.CustomerTarget;
        coinPanel().LevelCompletMethod(targetMet ? LevelResult::Complete : LevelResult::Failed);
    }
}

// With the default limits, 67 gives one star, 68 two and 95 three; there is no result of zero.
void AreaLevel::ProgressBarStar() {
    const int progress = coinPanel().progress();
    game.StarCount_Ship = progress >= rules_.threeStarsFrom ? 3 : progress >= rules_.twoStarsFrom ? 2 : 1;
}

void AreaLevel::onKeyReleased(int) {
    if (rules_.anyKeyPauses)
        Exit_PopUp_Ad_View::open();
}

} // namespace lumora
