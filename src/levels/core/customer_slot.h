// A place where one customer, or one group, waits: who is there, what they wish, their bubble and their patience. It
// has one timer for the patience and one for the departure, so nothing of one customer can act on the next.
#pragma once

#include "engine/sprite.h"
#include "levels/core/customer.h"
#include "levels/core/plan.h"

#include <optional>
#include <vector>

namespace lumora {

enum class SlotState {
    Free,
    WalkingIn,
    Waiting,  ///< the bubble shows the wish
    Served,   ///< the good is on its way to the bubble
    Paying,   ///< the bubble shows money
    Finished, ///< paid or out of patience, and about to go
    Leaving,
    Closed, ///< takes no more customers in this level
};

/// Adds the hidden node of a touch area to `parent`.
Node& addTouchArea(Node& parent, const TouchArea& area);

class CustomerSlot {
public:
    /// The moments at which the level takes over.
    class Host {
    public:
        /// Everyone has sat down.
        virtual void ThinkRandom(int slot) = 0;

        /// It is time to go.
        virtual void ThinkPopupCmplt(int slot) = 0;

        /// Someone has got up and begins to walk out.
        virtual void onSetOff(int slot) = 0;

        /// Everyone has gone.
        virtual void onGone(int slot) = 0;

    protected:
        ~Host() = default;
    };

    CustomerSlot(Node& floor, Host& host, int number, const SlotPlan& plan);
    CustomerSlot(const CustomerSlot&) = delete;
    CustomerSlot& operator=(const CustomerSlot&) = delete;

    int number() const { return number_; }
    const SlotPlan& plan() const { return plan_; }
    SlotState state() const { return state_; }
    int wish() const { return wish_; }
    const std::vector<Customer>& customers() const { return customers_; }
    const Sprite& bubble() const { return bubble_; }

    /// Takes the slot for a party of this many, who are then let in one by one.
    void reserve(int partySize);
    void admit(Look look);
    bool expectsMore() const { return state_ == SlotState::WalkingIn && std::ssize(customers_) < partySize_; }

    /// Opens the bubble. Without a tick the customer's patience never runs out.
    void order(int good, std::string_view icon, std::optional<Seconds> patienceTick);

    /// Ends the wait, and returns the number of coins that the patience left has earned.
    int serve();
    void showMoney();
    void pay();

    /// Replaces any departure that is pending.
    void leaveAfter(Seconds wait) { departure_.once(wait); }
    void depart();

    bool hasOpenBubble() const;
    bool bodyHolds(Point point) const { return takesTaps_ && touchArea_.box().contains(point); }
    void ignoreTapsOnBody() { takesTaps_ = false; }

private:
    void Thinking_Popup();
    void timeOut();
    void closeBubble(Seconds duration);
    void countSeated();
    void countGone();
    Seconds waitBeforeLeaving(int member) const;

    Node& floor_;
    Host& host_;
    int number_;
    const SlotPlan& plan_;
    Node& touchArea_;
    Sprite& bubble_;
    Sprite& icon_;
    Timer& patienceTimer_;
    Timer& departure_;

    SlotState state_ = SlotState::Free;
    std::vector<Customer> customers_; ///< until they are told to go
    int partySize_ = 0;
    int walking_ = 0;
    int wish_ = 0;
    int impatience_ = 0;
    bool takesTaps_ = false;
};

} // namespace lumora
