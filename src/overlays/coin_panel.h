// The layer over every level: its counters, the pause, more-games and shop buttons, the coins that fly to the counter,
// and the pop-ups with the level's result.
#pragma once

#include "engine/label.h"
#include "engine/sprite.h"
#include "overlays/result_popup.h"
#include "shell/game_state.h"

#include <array>

namespace lumora {

enum class LevelResult { Failed = 1, Complete = 2 };

class coin_panal final : public Layer {
public:
    coin_panal();

    /// Flies coins from the slot's CoinPosN to `target`. Each is banked as it lands.
    void Coin_Plus(int slot, Point target, int coins);

    void LevelCompletMethod(LevelResult result);

    Point counterPosition() const { return counter_->position(); }

    /// The level progress meter, from 0 to 100. It is never shown: the level's stars are read from it.
    int progress() const;

    void hideShopButton() { shop_->setPosition({2000, 2000}); }

private:
    static constexpr int mostCoinsInFlight = 50;

    void addCounters();
    void addCoinPools();
    void CoinValuePrint();
    void bankCoin();
    void EnabledKeyBack() { answersBackKey_ = true; }
    void Replace_Level();
    void openShop();

    Claim onTouchBegan(Point point) override;
    void onKeyReleased(int key) override;

    Sprite* pause_;
    Sprite* moreGames_;
    Sprite* shop_;
    Sprite* counter_;
    Label* served_;
    Label* target_;
    Label* levelCoins_;
    Label* goal_;
    PerSlot<std::array<Sprite*, mostCoinsInFlight>> coinPools_{};
    LevelFailedPopup* failed_;
    LevelCompletePopup* complete_;

    Timer& backKeyGuard_ = addTimer([this] { EnabledKeyBack(); });
    bool answersBackKey_ = false;
    bool isFirstFrame_ = true;
    int points_ = 0;
};

} // namespace lumora
