// The shop, pushed over a level: sells the area's upgrades, and offers a rewarded video when the coins fall short.
#pragma once

#include "engine/label.h"
#include "engine/scene.h"
#include "engine/sprite.h"
#include "platform/ad_bridge.h"
#include "shell/areas.h"

#include <array>
#include <chrono>
#include <optional>
#include <vector>

namespace lumora {

class PurchseIteamView final : public Scene, public VendaroRewardListener {
public:
    static ScenePtr createScene() { return std::make_unique<PurchseIteamView>(); }
    PurchseIteamView();
    ~PurchseIteamView() override;

    void onRewardAdLoaded() override {}
    void onRewardAdFailedToLoad() override {}
    void onUserEarnedReward() override;

private:
    enum class OfferAnswer { Watch, Close };

    struct Card {
        Button* button;
        Label* price;
        Sprite* checkMark;
        Timer* justBought; ///< armed while a second tap would buy the next level by accident
    };

    void addBackground();
    void addCard(int item);
    void addOffer();

    void itemtouhcevet(int item, TouchPhase phase);
    void answerWaitingTap();
    void buy(int item);
    void manageIteam();
    void Coin_Reduce(Point target, int count);
    void Coin_value_minus();
    void showOffer();
    void OnButtonClick(OfferAnswer answer);
    void closebutonevet();

    int levelOf(int item) const;
    bool isSoldOut(int item) const;
    int priceOf(int item) const;
    int shownBalance() const;

    Claim onTouchBegan(Point) override { return Claim::Follow; }
    void onTouchEnded(Point point) override;

    const Area& area_ = selectedArea();
    std::vector<Card> cards_; ///< from item 1 up
    std::array<Sprite*, 20> coins_{};
    Label* balance_;
    Layer* offer_;
    Timer& offerGuard_ = addTimer([] {});

    /// A price is paid in full at the tap; the balance on show only catches up as the coins land.
    int coinsInFlight_ = 0;

    /// A tap on an upgrade that waits for what the settings file holds now, until `until` at most.
    struct WaitingTap {
        int item;
        TouchPhase phase;
        std::chrono::steady_clock::time_point until;
    };
    std::optional<WaitingTap> waitingTap_;
};

} // namespace lumora
