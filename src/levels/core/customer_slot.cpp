/*
 * Takes one place through a visit. reserve() sets the party size, admit() lets the members in, and
 * when the last has sat down the host is asked for an order. order() opens the bubble and starts
 * the patience ticks, which recolour it until serve() stops them or timeOut() gives up. Payment
 * and time-out both end in leaveAfter(), whose timer goes through the host to depart(). walking_
 * counts the party down twice, on the way in and on the way out.
 */
#include "levels/core/customer_slot.h"

#include "engine/engine.h"

#include <algorithm>

namespace lumora {
namespace {

constexpr const char* orderSound = "customer_orders.mp3";
constexpr int impatiencePerTick = 2;

struct Mood {
    int upTo; ///< of impatience
    const char* bubble;
    int coins;
    const char* cue = nullptr;
    Seconds pulseStep = 0;
};

// Must stay sorted by upTo for the search in moodAt(). At 2 a tick, the 21st tick (42) brings
// yellow, the 41st (82) red, and the 51st (102) ends the wait.
constexpr std::array moods{
    Mood{.upTo = 40, .bubble = "item_popup_square_green.png", .coins = 10},
    Mood{.upTo = 80,
         .bubble = "item_popup_square_yellow.png",
         .coins = 5,
         .cue = "customer_becomes_annoyed.mp3",
         .pulseStep = 0.25},
    Mood{.upTo = 100,
         .bubble = "item_popup_square_red.png",
         .coins = 3,
         .cue = "customer_becomes_angry.mp3",
         .pulseStep = 0.18},
};

constexpr const Mood& calm = moods.front();

// Takes the first mood whose upTo is not below the value, so 40 is still green and 42 is yellow.
// Above 100 there is no mood to return, so the caller has to rule that out first.
const Mood& moodAt(int impatience) {
    return *std::ranges::lower_bound(moods, impatience, {}, &Mood::upTo);
}

} // namespace

Node& addTouchArea(Node& parent, const TouchArea& area) {
    Node* node = nullptr;
    if (area.animation.empty()) {
        node = &parent.add<Sprite>(area.at, area.file);
    } else {
        Skeleton& figure = parent.add<Skeleton>(area.at, customerScale);
        figure.play(area.file, area.animation);
        node = &figure;
    }
    node->setScale(area.scaleX, 1);
    node->setVisible(false);
    return *node;
}

CustomerSlot::CustomerSlot(Node& floor, Host& host, int number, const SlotPlan& plan)
    : floor_(floor), host_(host), number_(number), plan_(plan), touchArea_(addTouchArea(floor, plan.touchArea)),
      bubble_(floor.add<Sprite>({plan.bubble, plan.bubbleOrder}, calm.bubble)), icon_(bubble_.add<Sprite>({42, 55})),
      patienceTimer_(floor.addTimer([this] { Thinking_Popup(); })),
      departure_(floor.addTimer([this] { host_.ThinkPopupCmplt(number_); })) {
    bubble_.setScale(0);
}

void CustomerSlot::reserve(int partySize) {
    state_ = SlotState::WalkingIn;
    partySize_ = walking_ = partySize;
}

void CustomerSlot::admit(Look look) {
    customers_.emplace_back(floor_, plan_.seats.at(customers_.size()), plan_.depth, look, [this] { countSeated(); });
}

void CustomerSlot::countSeated() {
    if (--walking_ == 0)
        host_.ThinkRandom(number_);
}

void CustomerSlot::order(int good, std::string_view icon, std::optional<Seconds> patienceTick) {
    audio().play(orderSound);
    state_ = SlotState::Waiting;
    wish_ = good;
    impatience_ = 0;
    takesTaps_ = true;
    icon_.setImage(icon);
    bubble_.stopActions();
    bubble_.setScale(0);
    bubble_.run(sequence(scaleTo(0.5, 1), call([this, patienceTick] {
                             if (patienceTick)
                                 patienceTimer_.every(*patienceTick);
                         })));
}

void CustomerSlot::Thinking_Popup() {
    const Mood& before = moodAt(impatience_);
    impatience_ += impatiencePerTick;
    if (impatience_ > moods.back().upTo) {
        timeOut();
    } else if (const Mood& mood = moodAt(impatience_); &mood != &before) {
        bubble_.setImage(mood.bubble);
        // Impatience only grows during a wait, so the mood entered here is never the first, which
        // has no cue.
        audio().play(mood.cue);
        bubble_.run(pulse(mood.pulseStep, 0.9f, 1));
    }
}

void CustomerSlot::timeOut() {
    patienceTimer_.cancel();
    audio().play(orderSound);
    state_ = SlotState::Finished;
    takesTaps_ = false;
    bubble_.setImage(calm.bubble);
    closeBubble(0.2);
    leaveAfter(1);
}

int CustomerSlot::serve() {
    patienceTimer_.cancel();
    state_ = SlotState::Served;
    // This also drops an opening still under way, whose last step would start the patience timer
    // after the cancel above.
    bubble_.stopActions();
    bubble_.setScale(1);
    return moodAt(impatience_).coins;
}

void CustomerSlot::showMoney() {
    state_ = SlotState::Paying;
    icon_.setImage("QXPA_Money.png");
}

void CustomerSlot::pay() {
    state_ = SlotState::Finished;
    closeBubble(0.2);
    leaveAfter(1);
}

void CustomerSlot::depart() {
    state_ = SlotState::Leaving;
    takesTaps_ = false;
    // order() does not set this picture, so a bubble that was red at payment would otherwise open
    // red for the next customer.
    bubble_.setImage(calm.bubble);
    closeBubble(0.5);

    walking_ = partySize_;
    for (int member = 0; Customer & customer : customers_) {
        customer.leave(
            waitBeforeLeaving(member++), plan_.leavingOrder, [this] { host_.onSetOff(number_); },
            [this] { countGone(); });
    }
    // Only the handles go. The empty list tells Level::ThinkPopupCmplt() that nobody is left to
    // send, and makes admit() begin again at the first seat.
    customers_.clear();
}

/// A group leaves in the opposite order to the one it came in.
Seconds CustomerSlot::waitBeforeLeaving(int member) const {
    // Indexed by party size less two, so it covers parties of two to four. In a party of three the
    // first member waits 3 seconds, the second 2 and the last none.
    static const std::vector<Seconds> byPartySize[]{{1, 0}, {3, 2, 0}, {3, 2, 1, 0}};
    return partySize_ == 1 ? plan_.lingers : byPartySize[partySize_ - 2][member];
}

void CustomerSlot::countGone() {
    if (--walking_ > 0)
        return;
    state_ = plan_.usedOnce ? SlotState::Closed : SlotState::Free;
    host_.onGone(number_);
}

void CustomerSlot::closeBubble(Seconds duration) {
    bubble_.stopActions();
    bubble_.run(scaleTo(duration, 0));
}

bool CustomerSlot::hasOpenBubble() const {
    return state_ == SlotState::Waiting || state_ == SlotState::Served || state_ == SlotState::Paying;
}

} // namespace lumora
