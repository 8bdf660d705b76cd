/*
 * Builds the layer of counters and buttons over a level and keeps it in step with the shared
 * `game` state: the labels are rewritten from there once a frame, so other code only has to change
 * the state. Coin flights end in bankCoin, which raises both the player's total and the panel's
 * own points, and progress() turns those points into a percentage. Touches are tested by hand
 * against the button boxes, and the back key takes the same route as the pause button.
 */
#include "overlays/coin_panel.h"

#include "engine/engine.h"
#include "overlays/upgrade_shop.h"
#include "platform/ad_bridge.h"
#include "shell/lettering.h"
#include "shell/pause_popup.h"

#include <algorithm>
#include <utility>

namespace lumora {
namespace {

constexpr const char* tapSound = "tapbutton.mp3";
constexpr int coinWorth = 10;

} // namespace

coin_panal::coin_panal() {
    pause_ = &add<Sprite>({50, 710}, "level_btn_new_fin.png");
    moreGames_ = &add<Sprite>({50, 640}, "more_btn_new_fin.png");
    shop_ = &add<Sprite>({50, 570}, "shop-button.png");
    addCounters();
    addCoinPools();
    failed_ = &add<LevelFailedPopup>({0, 0, 1000});
    complete_ = &add<LevelCompletePopup>({0, 0, 1000});

    // answersBackKey_ starts out false, so the back key does nothing until this timer runs out.
    backKeyGuard_.once(1.5);
    eachFrame([this](Seconds) { CoinValuePrint(); });
}

void coin_panal::addCounters() {
    add<Sprite>({54, 479}, "level_score.png");
    served_ = &add<Label>({28, 460}, "1", roundedFont(30));
    target_ = &add<Label>({75, 460}, std::to_string(game.CustomerTarget), roundedFont(30));
    add<Label>({52, 462}, "/", roundedFont(40));
    counter_ = &add<Sprite>({54, 373}, "score.png");
    levelCoins_ = &add<Label>({55, 365}, "0", roundedFont(25));
    goal_ = &add<Label>({55, 338}, std::to_string(game.Total_Coin), roundedFont(25));
}

void coin_panal::addCoinPools() {
    // Slots count from 1. Each has its own pool, so coins flying from two slots at once never
    // share a sprite.
    for (int slot = 1; slot <= mostSlots; ++slot) {
        Node& pool = add<Node>({0, 0, 100});
        for (Sprite*& coin : coinPools_[slot]) {
            coin = &pool.add<Sprite>({}, "Coins_ani01rest.png");
            coin->setVisible(false);
        }
    }
}

void coin_panal::CoinValuePrint() {
    loadCoins();
    // The level sets its target only after it has made the panel.
    if (std::exchange(isFirstFrame_, false)) {
        target_->setNumber(game.CustomerTarget);
        // Replaces the coin total that addCounters put into this label for want of a target.
        goal_->setNumber(game.CustomerTarget * levelCoinsPerCustomer);
        game.levelCoin = 0;
    }
    levelCoins_->setNumber(game.levelCoin);
    served_->setNumber(game.ShipCustomerServerd);
}

void coin_panal::Coin_Plus(int slot, Point target, int coins) {
    // 2160 degrees are six full turns in the half second of flight, 360 a single one.
    const float spin = slot <= 3 ? 2160 : 360;
    // Coins beyond the pool's 50 are neither flown nor banked.
    for (int i = 0; i < std::min(coins, mostCoinsInFlight); ++i) {
        Sprite& coin = *coinPools_.at(slot)[i];
        coin.setPosition(game.CoinPosN[slot]);
        coin.setVisible(false);
        // Coins leave 0.15 s apart: the third starts at 0.45 s and is banked at 0.95 s, when its
        // jump is over.
        coin.run(sequence(delay(0.15 * (i + 1)), show(), call([] { audio().play("coin1.mp3"); }),
                          together(rotateBy(0.5, spin), jumpTo(0.5, target, 200)), call([this] { bankCoin(); }),
                          hide()));
    }
}

void coin_panal::bankCoin() {
    addCoins(coinWorth);
    points_ += coinWorth;
    logLine("Total_Coin---%f", static_cast<double>(progress()));
}

int coin_panal::progress() const {
    // Whole-number division: 450 points over 6 characters give 75, while over 4 they give 112,
    // which is cut to 100. A count of zero gives 0 instead of a division by zero.
    return game.TotalCharatcerCount > 0 ? std::min(points_ / game.TotalCharatcerCount, 100) : 0;
}

void coin_panal::LevelCompletMethod(LevelResult result) {
    result == LevelResult::Failed ? failed_->open() : complete_->open();
}

Claim coin_panal::onTouchBegan(Point point) {
    if (pause_->box().contains(point)) {
        audio().play(tapSound);
        Replace_Level();
    } else if (moreGames_->box().contains(point)) {
        audio().play(tapSound);
        Vendaro::showMoreApps();
    } else if (shop_->box().contains(point) && !shop_->isBusy()) {
        audio().play(tapSound);
        openShop();
    }
    return Claim::Follow;
}

void coin_panal::onKeyReleased(int key) {
    if (key != backKey || !answersBackKey_)
        return;
    Replace_Level();
    // Deaf again for 2 s, so that quick repeats of the key do not open the pop-up again.
    answersBackKey_ = false;
    backKeyGuard_.once(2);
}

void coin_panal::Replace_Level() {
    Exit_PopUp_Ad_View::open();
}

void coin_panal::openShop() {
    engine().assets().purgePictures();
    const std::filesystem::path file = engine().writableDirectory() / "Merisa1.png";
    // An empty path tells the shop that there is no screenshot, and it falls back to a plain
    // backdrop.
    game.path1 = engine().saveScreenshot(file, canvasSize, Packing::Quick) ? file.string() : "";
    shop_->after(0.1, [] { engine().pushScene(PurchseIteamView::createScene()); });
}

} // namespace lumora
