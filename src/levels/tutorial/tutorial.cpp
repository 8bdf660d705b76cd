/*
 * Plays the tutorial as a chain of events on a normal level. Each step opens a line, points at a
 * station and stores it in allowed_; the hook that fires when the player has done it starts the
 * next step. Answers to the narrator go through goOnAfter(), walks and picks through onArrived()
 * and ObjectMoveMethod(). The count in game.TotalCharatcer falls at each serve and tells
 * CustmorRandom() which part comes next.
 */
#include "levels/tutorial/tutorial.h"

#include "engine/engine.h"
#include "levels/pool/pool_plan.h"
#include "levels/tutorial/tutorial_plan.h"
#include "shell/area_select.h"
#include "shell/areas.h"

#include <algorithm>

namespace lumora {
namespace {

using Line = Narrator::Line;
using Answer = Narrator::Answer;

constexpr int coconutSlot = 1;
constexpr int burgerSlot = 2;

/// From an answer to the next line.
constexpr Seconds betweenLines = Narrator::cardTime + 0.5;

// The pointer leaves the player time to find a good alone, but is prompt about everything else.
constexpr Seconds timeToSearch = 1.5;
constexpr Seconds timeToRead = 0.5;

/// Where the script sends her next, once she has arrived at a good.
struct Errand {
    Station after;
    pool::Good next;
    Seconds pointerWait;
};

// Burger leads to GreenLeaf for the second order. The other rows chain the last lesson: cookies,
// candy, cupcake, red book. The coconut has no row, since its next step waits for the flight to
// the tray.
constexpr Errand errands[]{
    {good(pool::Burger), pool::GreenLeaf, timeToSearch},
    {good(pool::Cookies), pool::Candy, 0},
    {good(pool::Candy), pool::Cupcake, timeToSearch},
    {good(pool::Cupcake), pool::RedBook, timeToSearch},
};

void leave() {
    engine().replaceScene(LevelScreen::createScene());
}

} // namespace

DemoScreen::DemoScreen() : Level(tutorial::plan()) {
    game.demoredirectVar = true;
    game.TotalCharatcer = 3;
    game.TotalCharatcerCount = 10;
    showUpgrades(plainItems);
    coinPanel().hideShopButton();
}

// Taps

Claim DemoScreen::onTouchBegan(Point point) {
    // Buttons are asked first, so an answer counts even while the deck is locked.
    if (const auto answer = narrator_.answerAt(point))
        takeAnswer(*answer, point);
    else if (!isLocked())
        takeTapOnDeck(point);
    return Claim::Follow;
}

void DemoScreen::takeTapOnDeck(Point point) {
    // Taps elsewhere are dropped without a sound. Only after askForDiscard() can a tap discard a
    // good, and that ends the tutorial.
    if (allowed_ && isHit(*allowed_, point)) {
        TapSound(point);
        walkTo(*allowed_);
    } else if (allowsDiscard_ && discardAt(point)) {
        finish();
    }
}

void DemoScreen::takeAnswer(Answer answer, Point point) {
    // Continue sounds at the button's fixed place, Yes and No where the tap fell.
    TapSound(answer == Answer::Continue ? Narrator::continuePlace : point);
    narrator_.close();
    if (answer == Answer::No) {
        game.LevelTypeSelect = poolArea.number;
        leave();
    } else {
        // close() leaves lastLine() as it was, so it still names the line just answered.
        goOnAfter(narrator_.lastLine());
    }
}

void DemoScreen::onWalkStarted(Station station, Seconds) {
    machine_.onWalkStarted(station);
    // The pointer stays on the burger machine during the walk there; askForPick() moves it on when
    // she arrives.
    if (station != good(pool::Burger))
        pointer_.withdraw();
    if (station == good(pool::Coconut) || station == desk)
        narrator_.close();

    // The coconut and the customers go on taking taps until the next line begins.
    if (station != good(pool::Coconut) && station.kind != Station::Kind::Slot)
        allowed_.reset();
}

// The script

void DemoScreen::onIntroEnded() {
    narrator_.TutorialPopupOpen(Line::Offer);
}

void DemoScreen::goOnAfter(Line answered) {
    // The lines run Offer, Listen, Smile, then the first customer; Greeting recurs with each
    // payment. After Smile the chime comes at 0.2 + 0.5 = 0.7 seconds and the customer at 1.7.
    if (answered == Line::Greeting) {
        // Open at once, before the reminder, so that a quick player can go to the desk straight
        // away.
        allowed_ = desk;
        after(betweenLines, [this] { askForPayment(); });
    } else if (answered == Line::Smile) {
        after(betweenLines, [this] { narrator_.TutorialPopupOpen(Line::Silence); });
        spawner_.once(betweenLines + 1);
    } else {
        const Line next = answered == Line::Offer ? Line::Listen : Line::Smile;
        after(betweenLines, [this, next] { narrator_.TutorialPopupOpen(next); });
    }
}

/// The count falls at each serve, and the last of the three never comes: the lesson of the full tray begins instead.
void DemoScreen::CustmorRandom() {
    if (game.TotalCharatcer < 2) {
        askForPick(pool::Cookies, timeToSearch);
        return;
    }
    Random& random = engine().random();
    // A count of 3 sends the first customer to slot 1, a count of 2 the second to slot 2.
    CustomerSlot& slot = customerSlot(game.TotalCharatcer == 3 ? coconutSlot : burgerSlot);
    if (slot.state() != SlotState::Free) {
        // The slot may still be clearing, so the same step is tried again shortly.
        spawner_.once(0.1);
        return;
    }
    slot.reserve(1);
    slot.admit({random.between(1, Look::count), random.bit()});
}

void DemoScreen::onOrder(CustomerSlot& slot) {
    const bool isFirst = slot.number() == coconutSlot;
    after(isFirst ? 1.5 : 0.5, [this, isFirst] {
        narrator_.TutorialPopupOpen(Line::TakeTheOrder);
        askForPick(isFirst ? pool::Coconut : pool::Burger, timeToSearch);
    });
}

void DemoScreen::askForPick(int good, Seconds pointerWait) {
    // Replaces the previous station, so that one alone takes taps. The pointer may follow later,
    // but the tap counts from now.
    allowed_ = lumora::good(good);
    pointer_.pointAt(source(good).position(), pointerWait);
}

void DemoScreen::onArrived(Station station) {
    // The machine hears of every arrival, whether or not the script has a next step for it.
    machine_.onArrived(station);
    if (const auto errand = std::ranges::find(errands, station, &Errand::after); errand != std::end(errands))
        askForPick(errand->next, errand->pointerWait);
    else if (station == good(pool::GreenLeaf))
        askForHandOver(burgerSlot);
    else if (station == good(pool::RedBook))
        askForDiscard();
}

void DemoScreen::ObjectMoveMethod(int good) {
    if (BurgerMachine::handles(good))
        machine_.pick(good, iconOf(good), tray());
    else
        Level::ObjectMoveMethod(good);

    if (good == pool::Coconut) {
        // A quick player may have fetched a second one, which must not start the line again.
        after(Tray::flightTime, [this] {
            // The first coconut opens HandItOver, so a later one finds another last line here and
            // does nothing.
            if (narrator_.lastLine() == Line::TakeTheOrder)
                askForHandOver(coconutSlot);
        });
    }
}

void DemoScreen::askForHandOver(int slot) {
    // Slot taps stay allowed while she walks, because onWalkStarted() does not reset them;
    // onMoneyShown() does.
    allowed_ = lumora::slot(slot);
    narrator_.TutorialPopupOpen(Line::HandItOver);
    pointer_.pointAt(customerSlot(slot).bubble().position(), timeToRead);
}

void DemoScreen::onHandOver(CustomerSlot& slot) {
    // Must fall before the customer departs, as the spawner started in onDeparture() reads it to
    // choose the next part.
    --game.TotalCharatcer;
    if (slot.number() == coconutSlot)
        narrator_.close();
}

void DemoScreen::onMoneyShown(CustomerSlot&) {
    after(0.5, [this] {
        allowed_.reset();
        narrator_.TutorialPopupOpen(Line::Greeting);
    });
}

void DemoScreen::askForPayment() {
    // A player who has sent her to the desk already needs no reminder.
    const bool isDue = allowed_ == desk;
    narrator_.TutorialPopupOpen(isDue ? Line::Payment : Line::Silence);
    if (isDue)
        pointer_.pointAt(cashDesk().position(), timeToRead, 45);
}

void DemoScreen::onDeparture(CustomerSlot&) {
    // After the first customer this brings the second, and after the second the lesson of the full
    // tray.
    spawner_.once(1);
}

void DemoScreen::onGone(int slot) {
    if (slot == coconutSlot)
        game.LevelTypeSelect = poolArea.number;
}

void DemoScreen::askForDiscard() {
    // Separate from allowed_, since the bucket is not a station to walk to.
    allowsDiscard_ = true;
    narrator_.TutorialPopupOpen(Line::TrayIsFull);
    pointer_.bringToFront();
    pointer_.pointAt(Tray::bucketPlace + Point{0, 80}, timeToRead);
}

void DemoScreen::finish() {
    // Cleared first, so that a second tap on the bucket cannot call this again.
    allowsDiscard_ = false;
    pointer_.withdraw();
    narrator_.clearCaption();
    narrator_.close();
    // The card needs 0.2 seconds to close, so the scene changes after 1.2.
    after(Narrator::cardTime + 1, leave);
}

} // namespace lumora
