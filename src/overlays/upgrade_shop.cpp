/*
 * Sells the selected area's upgrades, with their levels kept in the settings. A tap arrives in
 * itemtouhcevet, which needs settings that match the file; until they do, the tap is set aside and
 * answerWaitingTap replays it on a later frame. buy stores the new level and takes the price at
 * once, then sends off coins whose landings bring the shown balance down to the real one. If the
 * coins fall short, an offer opens instead, and its reward comes back through the Vendaro
 * listener.
 */
#include "overlays/upgrade_shop.h"

#include "shell/lettering.h"
#include "shell/popup.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <utility>

namespace lumora {
namespace {

// What one flying coin stands for. A price of 1000 needs 20 coins, which is all that coins_ holds,
// so a higher price needs a larger array. Prices should also be multiples of 50, or the division
// in buy loses the rest.
constexpr int coinWorth = 50;
constexpr int videoReward = 1000;
constexpr int soldOutOpacity = 150;
constexpr Seconds restAfterPurchase = 2;
constexpr Point balancePlace{512, 700};
/// How long a tap on an upgrade may wait for the settings file to be read: a frame or a few, unless another program
/// holds it locked, and then no longer than a player would wait for an answer. It is a wait for the disk, and so is
/// measured in real time.
constexpr auto tapPatience = std::chrono::milliseconds(750);

struct CardPlace {
    Point button;
    Point frame;
    Point coin;
};

// Two rows of two, read at item - 1, so an area may not have more than mostItems upgrades.
constexpr std::array<CardPlace, mostItems> cardPlaces{{
    {.button = {377, 424}, .frame = {380, 430}, .coin = {346, 385}},
    {.button = {600, 424}, .frame = {600, 430}, .coin = {565, 385}},
    {.button = {377, 265}, .frame = {380, 270}, .coin = {346, 223}},
    {.button = {600, 265}, .frame = {600, 270}, .coin = {565, 223}},
}};

Action squash() {
    return sequence(scaleTo(0.1, 0.8f, 1), scaleTo(0.1, 1, 0.8f), scaleTo(0.1, 1, 1), scaleTo(0.1, 1.1f, 0.9f),
                    scaleTo(0.1, 0.9f, 1), scaleTo(0.1, 1, 1));
}

} // namespace

PurchseIteamView::PurchseIteamView() {
    addBackground();
    add<Button>(canvasCentre, "upgrade_popup.png");
    for (int item = 1; item <= area_.items; ++item)
        addCard(item);
    add<Button>({776, 545}, "purchsebuttonclose.png", when(TouchPhase::Began, [this] { closebutonevet(); }));

    for (Sprite*& coin : coins_) {
        coin = &add<Sprite>({balancePlace, 100}, "Coins_ani01rest.png");
        coin->setVisible(false);
    }
    add<Sprite>(balancePlace, "score_new_fin.png");
    balance_ = &add<Label>({512, 685}, std::to_string(game.Total_Coin), roundedFont(30));
    addOffer();
    // The cards are made without picture or price, and this fills them in.
    manageIteam();
    eachFrame([this](Seconds) { answerWaitingTap(); });
}

PurchseIteamView::~PurchseIteamView() {
    // The bridge keeps a bare pointer to this scene, and a reward that arrives after the shop has
    // closed must not reach it.
    Vendaro::removeVendaroRewardListener();
}

void PurchseIteamView::addBackground() {
    const bool hasScreenshot = !game.path1.empty() && engine().assets().picture(game.path1);
    add<Button>(canvasCentre, hasScreenshot ? game.path1 : "black_transvorb.png");
}

void PurchseIteamView::addCard(int item) {
    const CardPlace& place = cardPlaces[item - 1];
    add<Sprite>({place.frame, 1}, "purchse_fin_button.png");
    add<Sprite>({place.coin, 1}, "purchse_fin_coin.png");
    // The handler gets the phases of a touch, not just its end. Cards must be added from item 1
    // up, as they are later found at item - 1.
    cards_.push_back({
        .button = &add<Button>(place.button, "", [this, item](TouchPhase phase) { itemtouhcevet(item, phase); }),
        .price = &add<Label>({place.coin + Point{50, 0}, 5}, "", roundedFont(30)),
        .checkMark = &add<Sprite>({place.frame, 5}, "LS_right-.png"),
        .justBought = &addTimer([] {}),
    });
}

void PurchseIteamView::addOffer() {
    offer_ = &add<Layer>({0, 0, 1000});
    offer_->setVisible(false);
    offer_->add<Button>(canvasCentre, "black_transvorb.png");
    offer_->add<Sprite>(canvasCentre, "popupvideonew.png");

    const auto addAnswer = [this](Point at, const char* image, OfferAnswer answer) -> Button& {
        Button& button =
            offer_->add<Button>(at, image, when(TouchPhase::Ended, [this, answer] { OnButtonClick(answer); }));
        button.zoomWhenPressed();
        return button;
    };
    addAnswer({514, 160}, "watch-btnvideonew.png", OfferAnswer::Watch).run(pulse(0.5, 0.9f, 1));
    addAnswer({780, 540}, "close-btnvideonew.png", OfferAnswer::Close);
}

int PurchseIteamView::levelOf(int item) const {
    return nearestItemLevel(settings().integer(area_.itemKey(item)));
}

bool PurchseIteamView::isSoldOut(int item) const {
    return levelOf(item) == topItemLevel;
}

// The price of the step to the next level: 500 from level 1, otherwise 1000. It gives 1000 for a
// sold-out item too, so callers check isSoldOut or hide the label.
int PurchseIteamView::priceOf(int item) const {
    return levelOf(item) == 1 ? 500 : 1000;
}

int PurchseIteamView::shownBalance() const {
    // With 1200 coins, a purchase for 500 leaves 700 and sends 10 coins, so 700 + 500 still shows
    // 1200, and 1150 after the first landing. The minimum below keeps the sum within an int.
    const int stillShown = coinsInFlight_ * coinWorth;
    return std::min(game.Total_Coin, INT_MAX - stillShown) + stillShown;
}

void PurchseIteamView::manageIteam() {
    for (int item = 1; item <= area_.items; ++item) {
        const Card& card = cards_[item - 1];
        const bool soldOut = isSoldOut(item);
        card.button->setImage(area_.itemImage(item, levelOf(item)));
        card.price->setNumber(priceOf(item));
        card.price->setVisible(!soldOut);
        card.checkMark->setVisible(soldOut);
        if (soldOut)
            card.button->setOpacity(soldOutOpacity);
    }
}

void PurchseIteamView::itemtouhcevet(int item, TouchPhase phase) {
    // The price and the balance are those of the file as it is now, which a restore may have put in place. Until that
    // is known the tap waits, and the end of a tap does not take the place of its start.
    if (!settings().catchUp()) {
        // A waiting start also keeps its place against a second start, so the first tap retains
        // its item and its deadline.
        if (!waitingTap_ || waitingTap_->phase != TouchPhase::Began)
            waitingTap_ = WaitingTap{item, phase, std::chrono::steady_clock::now() + tapPatience};
        return;
    }
    loadCoins();
    manageIteam();
    balance_->setNumber(shownBalance());
    // The timer also turns away the end of the tap that bought. With 500 coins spent on level 2,
    // that end would find 0 coins against a price of 1000 and bring up the offer.
    const Card& card = cards_[item - 1];
    if (isSoldOut(item) || card.justBought->isArmed())
        return;
    if (game.Total_Coin < priceOf(item)) {
        showOffer();
        return;
    }
    audio().play("tapbutton.mp3");
    card.button->run(squash());
    if (phase == TouchPhase::Began)
        buy(item);
}

void PurchseIteamView::answerWaitingTap() {
    if (!waitingTap_)
        return;
    if (settings().catchUp()) {
        // Taken out before the replay, so that the slot is free if itemtouhcevet has to set the
        // tap aside again.
        const WaitingTap tap = *std::exchange(waitingTap_, std::nullopt);
        return itemtouhcevet(tap.item, tap.phase);
    }
    // A tap that has waited too long is dropped without a purchase.
    if (std::chrono::steady_clock::now() > waitingTap_->until)
        waitingTap_.reset();
}

// Expects an item that is not sold out and that the player can afford; itemtouhcevet has checked
// both.
void PurchseIteamView::buy(int item) {
    // Read before the new level is stored, since priceOf goes by the stored level: after a step
    // from 1 to 2 it would answer 1000 instead of 500.
    const int price = priceOf(item);
    game.purchasePass[item] = levelOf(item) + 1;
    // One flush stores both, so that nothing can leave an upgrade unpaid or a payment without its upgrade.
    settings().setInteger(area_.itemKey(item), game.purchasePass[item]);
    addCoins(-price);

    const Card& card = cards_[item - 1];
    // This already sees the new level. At the top level no rest is needed, as isSoldOut refuses
    // further taps.
    if (!isSoldOut(item)) {
        card.justBought->once(restAfterPurchase);
        card.button->setOpacity(item == 1 ? 250 : 254);
        card.button->run(fadeTo(restAfterPurchase, 255));
    }
    manageIteam();
    Coin_Reduce(card.button->position(), price / coinWorth);
}

void PurchseIteamView::Coin_Reduce(Point target, int count) {
    // Counted all at once, before the first coin lands, so that the balance goes down in steps of
    // 50 from its old value.
    coinsInFlight_ += count;
    for (int i = 0; i < count; ++i) {
        coins_.at(i)->run(sequence(delay(0.1 * (i + 1)), place(balancePlace), show(),
                                   call([] { audio().play("coin1.mp3"); }), moveTo(0.1, target),
                                   call([this] { Coin_value_minus(); }), hide()));
    }
}

void PurchseIteamView::Coin_value_minus() {
    --coinsInFlight_;
    balance_->setNumber(shownBalance());
    logLine("Total_Coin---%d", shownBalance());
}

void PurchseIteamView::showOffer() {
    // A closing offer still has a hide() to come, which would otherwise take away the offer just
    // reopened.
    offer_->stopActions();
    offer_->setVisible(true);
    offer_->run(scaleTo(0.3, 1));
}

void PurchseIteamView::OnButtonClick(OfferAnswer answer) {
    // Lets one answer through per second, which covers the 0.3 s in which the offer shrinks and
    // its buttons are still there.
    if (offerGuard_.isArmed())
        return;
    offerGuard_.once(1);
    audio().play("button_touch123k.mp3");
    offer_->run(sequence(scaleTo(0.3, 0), hide()));
    if (answer == OfferAnswer::Watch) {
        // Registered before the video is requested, so that there is a listener by the time a
        // result comes.
        Vendaro::setVendaroRewardListener(this);
        Vendaro::showRewardAds();
    }
}

void PurchseIteamView::onUserEarnedReward() {
    addCoins(videoReward);
    balance_->setNumber(shownBalance());
    // Further results are not credited until the player accepts another offer.
    Vendaro::removeVendaroRewardListener();
}

void PurchseIteamView::closebutonevet() {
    engine().popScene();
}

void PurchseIteamView::onTouchEnded(Point point) {
    logTouch(point);
}

} // namespace lumora
