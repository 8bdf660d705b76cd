/*
 * Turns taps into work for the main character. onTouchBegan() finds the station under the tap, and
 * walkTo() queues the walk, the arrival and the return to idle as one sequence, in which
 * CharacterShowHideMethod() picks a good, serves a slot or arms the collection at the desk.
 * station_ carries the destination through that sequence, while isWorking_ and touchLock_ keep
 * further taps out. The slots report back through the Host methods, which draw a wish for seated
 * customers and send them off when their departure falls due.
 */
#include "levels/core/level.h"

#include "engine/engine.h"
#include "platform/banner_room.h"

#include <algorithm>

namespace lumora {
namespace {

constexpr float mainCharacterSpeed = 700;
constexpr float mainCharacterScale = 0.8f;
constexpr Seconds grabTime = 0.5;
constexpr Seconds discardLock = 0.2;

constexpr int rippleOrder = 12;
constexpr int trayOrder = 20;
constexpr int coinPanelOrder = 51;

void prefetchRoom(const LevelPlan& plan) {
    for (const Piece& piece : plan.room) {
        // An upgrade's image is a pattern, not a file name, until showUpgrades() fills in the
        // level.
        if (!piece.item)
            engine().assets().prefetchPicture(piece.image);
    }
    engine().assets().prefetchSkeleton(plan.mainCharacter.views.front);
}

} // namespace

Level::Level(const LevelPlan& plan) : plan_(plan) {
    prefetchRoom(plan);
    showTopBanner(*this);
    hints_ = &add<Hand_Indication>({0, 0, plan.hintOrder});
    coinPanel_ = &add<coin_panal>({0, 0, coinPanelOrder});
    addRoom();
    ripple_ = &add<Sprite>({0, 0, rippleOrder});
    tray_ = &add<Tray>({0, 0, trayOrder});
    grabSound_ = &add<LoopingSound>({}, "Grab Newspaper.mp3");
    addMainCharacter();
    // A deque builds each slot in place and does not move it when it grows. That matters because
    // slots cannot be copied and their timers hold their address.
    for (CustomerSlot::Host& host = *this; const SlotPlan& slotPlan : plan.slots)
        slots_.emplace_back(*this, host, slotCount() + 1, slotPlan);
    touchmanage(plan.tapsTakenAfter);
    after(0.5, Customer::prefetchLooks); // once the room's own pictures are out of the way
}

void Level::addRoom() {
    for (const Piece& piece : plan_.room) {
        // Upgrades get a sprite too, so that an index means the same in pieces_ and in plan_.room.
        pieces_.push_back(&add<Sprite>({piece.at, piece.order}, piece.item ? "" : piece.image));
        pieces_.back()->setScale(piece.scale);
    }
    desk_ = &add<Sprite>({plan_.deskAt, plan_.deskOrder}, "QXPA_pc.png");
    if (plan_.deskArea)
        deskArea_ = &addTouchArea(*this, *plan_.deskArea);
    for (int number = 1; const GoodPlan& goodPlan : plan_.goods) {
        sources_.push_back(&add<Sprite>({goodPlan.at, goodPlan.order}, formatted(plan_.sourceImage, number++)));
        sources_.back()->setScale(goodPlan.scale);
    }
}

void Level::addMainCharacter() {
    const MainCharacterPlan& her = plan_.mainCharacter;
    mainCharacter_ = &add<Figure>({her.entrance, her.depth.order}, her.views, mainCharacterScale, her.depth);
    mainCharacter_->run(sequence(delay(her.entersAfter),
                                 mainCharacter_->walk(movesOf(her.intro, her.entrance, mainCharacterSpeed)),
                                 call([this] {
                                     // station_ is still the start here, so this poses her and
                                     // clears isWorking_ but finds nothing to pick or match.
                                     CharacterShowHideMethod(PoseMode::Idle);
                                     onIntroEnded();
                                 })));
}

void Level::showUpgrades(const ItemLevels& levels) {
    // Before the first call shownUpgrades_ is empty and equals no levels, so the first call always
    // sets the pictures.
    if (levels == shownUpgrades_)
        return;
    shownUpgrades_ = levels;
    for (std::size_t i = 0; i < pieces_.size(); ++i) {
        if (const Piece& piece = plan_.room[i]; piece.item)
            pieces_[i]->setImage(formatted(piece.image.c_str(), nearestItemLevel(levels.at(piece.item))));
    }
}

std::string Level::iconOf(int good) const {
    return formatted(plan_.iconImage, good);
}

// Taps

Claim Level::onTouchBegan(Point point) {
    // The tray is asked before the stations, so a tap that discards a good does not also send her
    // walking.
    if (isLocked() || discardAt(point))
        return Claim::Follow;
    if (const auto station = stationAt(point)) {
        TapSound(point);
        walkTo(*station);
    }
    return Claim::Follow;
}

bool Level::discardAt(Point point) {
    const bool discarded = tray_->discardAt(point);
    if (discarded)
        touchmanage(discardLock);
    return discarded;
}

bool Level::isHit(Station station, Point point) const {
    if (station.kind == Station::Kind::Good)
        return source(station.number).box().contains(point);
    if (station.kind == Station::Kind::Desk)
        return desk_->box().contains(point) || (deskArea_ && deskArea_->box().contains(point));
    const CustomerSlot& hit = slots_.at(station.number - 1);
    return hit.bodyHolds(point) || hit.bubble().box().contains(point);
}

// The first station hit in tapOrder wins, unless it is a slot hit outside its own open bubble and
// a later slot has an open bubble there. With slots 1 and 2 in that order, a tap on the body of 1
// that also lies in the open bubble of 2 goes to 2.
std::optional<Station> Level::stationAt(Point point) const {
    const Stations& order = plan_.tapOrder;
    const auto hit = std::ranges::find_if(order, [&](Station station) { return isHit(station, point); });
    if (hit == order.end())
        return std::nullopt;
    if (hit->kind != Station::Kind::Slot)
        return *hit;

    // Bubbles hang over the neighbours' bodies, and it is the bubble that the player aims at.
    const auto bubble = std::find_if(hit, order.end(), [&](Station station) {
        const CustomerSlot* owner = station.kind == Station::Kind::Slot ? &slots_.at(station.number - 1) : nullptr;
        return owner && owner->hasOpenBubble() && owner->bubble().box().contains(point);
    });
    return bubble == order.end() ? *hit : *bubble;
}

void Level::TapSound(Point point) {
    audio().play("product_clicked.mp3");
    std::vector<std::string> frames;
    for (int frame = 1; frame <= plan_.rippleFrames; ++frame)
        frames.push_back(formatted("Touch_ani_%02d.png", frame));
    ripple_->setPosition(point);
    ripple_->stopActions();
    ripple_->run(sequence(show(), animate(std::move(frames), 0.05), hide()));
}

// The main character

void Level::walkTo(Station station) {
    // Without a route she is there already, and does her work on the spot.
    const Route* route = findRoute(plan_.routes, station_, station);
    const auto moves = movesOf(route ? route->legs : Legs{}, mainCharacter_->position(), mainCharacterSpeed);
    const Seconds grab = station.kind == Station::Kind::Good ? grabTime : 0;

    // Changed only after the route from the old station has been looked up. Both pose calls below
    // read it as the destination.
    station_ = station;
    isWorking_ = true;
    // For a good reached by 350 timed points at 700 a second, this is 0.5 + 0.5 = 1 second, plus
    // any extra lock of the route.
    touchmanage(durationOf(moves) + grab + (route ? route->extraLock : 0));
    mainCharacter_->run(sequence(mainCharacter_->walk(moves),
                                 call([this] { CharacterShowHideMethod(PoseMode::Arrival); }), delay(grab),
                                 call([this] { CharacterShowHideMethod(PoseMode::Idle); })));
    onWalkStarted(station, durationOf(moves));
}

// Runs twice in a walk: on arrival and, after any grab time, at idle. A good is picked in just one
// of the two, as picksOnArrival says; serving and collecting wait for idle.
void Level::CharacterShowHideMethod(PoseMode mode) {
    const bool isPick = station_.kind == Station::Kind::Good;
    if (mode == PoseMode::Arrival) {
        if (isPick)
            beginGrab();
        onArrived(station_);
        return;
    }

    grabSound_->stop();
    mainCharacter_->stand(true);
    isWorking_ = false;
    if (isPick && !plan_.picksOnArrival)
        ObjectMoveMethod(station_.number);
    else if (!isPick)
        MatchItem(station_);
}

void Level::beginGrab() {
    const GoodPlan& goodPlan = plan_.goods.at(station_.number - 1);
    if (!goodPlan.hasOwnSound)
        grabSound_->start();
    mainCharacter_->reach(goodPlan.grab);
    if (plan_.picksOnArrival)
        ObjectMoveMethod(station_.number);
}

void Level::ObjectMoveMethod(int good) {
    tray_->take(good, iconOf(good), source(good).position());
}

// Customers

void Level::ThinkRandom(int slot) {
    CustomerSlot& seated = customerSlot(slot);
    const std::vector<int>& wishes = seated.plan().wishes;
    // The slot's plan must list at least one wish, or there is no index to draw.
    const int wish = wishes[engine().random().between(0, static_cast<int>(wishes.size()) - 1)];
    seated.order(wish, iconOf(wish), patienceTick());
    onOrder(seated);
}

void Level::MatchItem(Station station) {
    // A collection that is due pays whatever waits when it runs: another arrival must not put it off, or a player
    // who keeps tapping the desk would never be paid.
    if (station.kind == Station::Kind::Desk && !collection_.isArmed())
        collection_.once(0.1);
    if (station.kind != Station::Kind::Slot)
        return;

    CustomerSlot& served = customerSlot(station.number);
    // serve() moves the slot on from Waiting, so a second visit while the good is in flight hands
    // over nothing.
    if (served.state() != SlotState::Waiting || !tray_->holds(served.wish()))
        return;
    if (served.plan().praises)
        hints_->Appriciation();
    tray_->handOver(served.wish(), served.bubble().position());
    // The coins are settled now, as the patience stops, and wait here until collect() reads them.
    game.Ch_Score[served.number()] = served.serve();
    // The slot turns to Paying only after the flight, so a collection that runs before then passes
    // it over.
    after(Tray::flightTime, [this, &served] {
        served.showMoney();
        onMoneyShown(served);
    });
    onHandOver(served);
}

void Level::CoinGet() {
    for (CustomerSlot& slot : slots_) {
        if (slot.state() == SlotState::Paying)
            collect(slot);
    }
}

void Level::collect(CustomerSlot& slot) {
    // Takes the slot out of Paying first, so that another collection cannot pay it twice.
    slot.pay();
    game.CoinPosN[slot.number()] = slot.bubble().position();
    coinPanel_->Coin_Plus(slot.number(), coinPanel_->counterPosition(), game.Ch_Score[slot.number()]);
    onPaid(slot);
}

void Level::ThinkPopupCmplt(int slot) {
    // Nobody is left to go once the slot's customers have set off, and an empty slot has nobody to send.
    if (customerSlot(slot).customers().empty())
        return;
    customerSlot(slot).depart();
    // customers() is already empty when this hook runs, because depart() has let go of the
    // handles.
    onDeparture(customerSlot(slot));
}

} // namespace lumora
