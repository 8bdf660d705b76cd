/*
 * Checks the upgrade shop: its picture of the level, its prices and purchases, and the offer of a
 * video when coins run short. A purchase changes the stored total and item level at once, while
 * the balance on screen follows coin by coin, so the tests compare the two separately. The video's
 * outcome is delivered by hand through the ad bridge. Several tests damage the picture file or
 * store extreme numbers to see what the shop falls back on.
 */
#include "overlays/stage.h"
#include "platform/ad_bridge.h"
#include "support/size_limit.h"

#include <climits>

namespace lumora {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr Point firstItem{377, 424};
constexpr Point secondItem{600, 424};
constexpr Point closeButton{776, 545};
constexpr Point watchButton{514, 160};
constexpr const char* offer = "popupvideonew.png";
constexpr const char* checkMark = "LS_right-.png";

class Shop : public StageTest {
protected:
    // Launches anew, so a test can call this repeatedly and start from fresh settings each time.
    // The levels are those of the two pool items: an item at level 1 costs 500 and at level 2
    // costs 1000, and level 3 is sold out.
    void startPool(int coins, int firstLevel = 1, int secondLevel = 1) {
        launch({{"OnceCoinboolset", 1},
                {"TotalGameCoin", coins},
                {"PoolpurchaseIteam1", firstLevel},
                {"PoolpurchaseIteam2", secondLevel}});
        startLevel(poolArea, 1);
    }

    void openShop() {
        tapOn("shop-button.png");
        // The shop has to be up within 0.11 seconds. The record is then cleared, so tests see only
        // what happens inside it.
        waitUntil([this] { return play->scene() == "PurchseIteamView"; }, 0.11);
        forget();
    }

    void shopInPool(int coins, int firstLevel = 1, int secondLevel = 1) {
        startPool(coins, firstLevel, secondLevel);
        openShop();
    }

    Names prices() {
        // Height tells the two kinds of label apart: prices lie below 600, the balance above.
        // Sold-out items have no price label, so the list may be shorter than the number of cards.
        return labels([](Point at) { return at.y < 600; });
    }
    std::string balance() {
        return labels([](Point at) { return at.y > 600; }).at(0);
    }

    // Plays the ad service's part by delivering one result, a reward unless told otherwise, and
    // gives the game a frame to act on it.
    void reward(Vendaro::RewardResult result = &VendaroRewardListener::onUserEarnedReward) {
        Vendaro::deliver(result);
        play->step();
    }

    std::filesystem::path screenshot() const { return data.path() / "Merisa1.png"; }

private:
    Names labels(bool (*isWanted)(Point)) {
        Names texts;
        for (const Seen& seen : play->look()) {
            if (seen.kind == "label" && isWanted(seen.at))
                texts.push_back(seen.content);
        }
        return texts;
    }
};

TEST_F(Shop, TwoQuickTapsOpenItOnceOverAPictureOfTheLevelWhichWaitsBeneath) {
    startPool(500);
    tapOn("shop-button.png");
    // The second tap comes three frames later, while the shop is still on its way.
    play->step(3);
    tapOn("shop-button.png");
    play->wait(120);
    EXPECT_EQ(play->look().front().content, screenshot());
    EXPECT_EQ(play->look().front().box.size().width, 1024);

    // Pressing alone closes the shop; no release is needed. The two minutes spent inside must not
    // have cost the waiting level a customer's patience.
    play->engine().touchDown(closeButton);
    play->wait(1);
    EXPECT_EQ(play->scene(), "PlayArea");
    EXPECT_EQ(timesHeard("customer_becomes_angry.mp3"), 0);
}

TEST_F(Shop, IfThePictureCannotBeWrittenOrReadTheBackgroundIsDarkAndNeverAnOlderPicture) {
    shopInPool(500);
    play->tap(closeButton);
    std::filesystem::remove(screenshot());
    // A folder that is not empty now occupies the picture's name, so no file can be written there.
    std::filesystem::create_directories(screenshot() / "in the way");
    openShop();
    EXPECT_EQ(play->look().front().content, "black_transvorb.png");

    play->tap(closeButton);
    std::filesystem::remove_all(screenshot());
    tapOn("shop-button.png");
    // Cuts the file short after it was written and before the shop reads it. That is why openShop,
    // which waits for the shop to appear, is not used here.
    std::filesystem::resize_file(screenshot(), 20);
    play->wait(0.1);
    EXPECT_EQ(play->look().front().content, "black_transvorb.png");
    EXPECT_THAT(events(EventType::Missing), ElementsAre(screenshot()));
    play->takeEvents();
}

TEST_F(Shop, APictureThatCannotBeWrittenWholeLeavesNothingUnderItsName) {
    shopInPool(500);
    play->tap(closeButton);
    std::filesystem::remove(screenshot());
    {
        // Writing past 4096 bytes fails while this limit is in force, so the picture breaks off
        // partway. The inner block lifts the limit before the results are checked.
        const SizeLimit full(4096, SIG_IGN);
        openShop();
    }
    EXPECT_EQ(play->look().front().content, "black_transvorb.png");
    // Lists the whole folder, so a leftover under a temporary name would be noticed too.
    Names files;
    for (const auto& entry : std::filesystem::directory_iterator(data.path()))
        files.push_back(entry.path().filename());
    EXPECT_THAT(files, testing::UnorderedElementsAre("lock", "settings.db"));
}

TEST_F(Shop, EachAreaSellsItsOwnItems) {
    const struct {
        const Area& area;
        std::size_t cards;
        Point lastItem;
        const char* key;
        const char* picture;
    } cases[]{
        {poolArea, 2, secondItem, "PoolpurchaseIteam2", "playareaview_purchse_2_2.png"},
        {snackBarArea, 4, {600, 265}, "Food1purchaseIteam4", "Foodview1view_purchse_4_2.png"},
        {clinicArea, 4, {600, 265}, "TreatmentpurchaseIteam4", "Tretmentview_purchse_4_2.png"},
        {mallArea, 4, {600, 265}, "ShoppingpurchaseIteam4", "FinShopingview_purchse_4_2.png"},
        {cafeArea, 4, {600, 265}, "Food2purchaseIteam4", "foodview2_purchse_4_2.png"},
    };
    // Exactly enough for one purchase of 500 in each of the five areas. The stages below are
    // opened without a new launch, so the total runs down to 0.
    launch({{"OnceCoinboolset", 1}, {"TotalGameCoin", 2500}});
    for (const auto& shop : cases) {
        openStage(shop.area);
        openShop();
        EXPECT_EQ(prices(), Names(shop.cards, "500"));
        play->tap(shop.lastItem);
        EXPECT_EQ(flushed(shop.key), 2) << shop.key;
        EXPECT_THAT(shown(shop.picture).at, IsAt(shop.lastItem));
        play->tap(closeButton);
    }
    EXPECT_EQ(flushed("TotalGameCoin"), 0);
}

TEST_F(Shop, ThePriceIsStoredWithTheUpgradeAtOnceWhileTheBalanceCountsDown) {
    shopInPool(500);
    // Only pressed so far, and the purchase is already stored. The release over the same item,
    // which now costs 1000, must not count as a second attempt and bring up the offer.
    play->engine().touchDown(firstItem);
    EXPECT_EQ(flushed("TotalGameCoin"), 0);
    EXPECT_EQ(flushed("PoolpurchaseIteam1"), 2);
    EXPECT_THAT(prices(), ElementsAre("1000", "500"));
    EXPECT_EQ(balance(), "500");
    play->engine().touchUp(firstItem);
    EXPECT_FALSE(isShown(offer));

    play->wait(1.05);
    EXPECT_EQ(balance(), "50");
    play->wait(0.05);
    EXPECT_EQ(balance(), "0");
    Names countdown;
    // The price leaves in ten coins of 50, so the log runs from 450 down to 0.
    for (int left = 450; left >= 0; left -= 50)
        countdown.push_back("Total_Coin---" + std::to_string(left));
    EXPECT_EQ(events(EventType::Log), countdown);
    EXPECT_EQ(timesHeard("tapbutton.mp3"), 1);
    EXPECT_EQ(timesHeard("coin1.mp3"), 10);
}

TEST_F(Shop, QuickPurchasesNeverOverdrawAndClosingEarlyGivesNothingFree) {
    shopInPool(1400, 2, 1);
    play->tap(firstItem);
    play->step();
    // The screen still shows nearly 1400, but only 400 are stored after the first price of 1000.
    // The stored amount decides, so an item for 500 brings the offer.
    play->tap(secondItem);
    EXPECT_TRUE(isShown(offer));
    EXPECT_EQ(flushed("PoolpurchaseIteam2"), 1);

    shopInPool(1600, 2, 1);
    play->tap(firstItem);
    play->wait(0.25);
    play->tap(secondItem);
    play->wait(2);
    EXPECT_EQ(balance(), "100");
    // Two purchases overlap: 1000 and 500 make 20 and 10 coins of 50, and 1600 ends at 100.
    EXPECT_EQ(timesHeard("coin1.mp3"), 30);

    shopInPool(600);
    play->tap(secondItem);
    // Closes while the coins are still flying. The whole price is gone nevertheless, and the
    // item's new level has reached the room.
    play->tap(closeButton);
    play->wait(2);
    EXPECT_EQ(flushed("TotalGameCoin"), 100);
    EXPECT_EQ(game.purchasePass[2], 2);
}

TEST_F(Shop, AnItemRestsForTwoSecondsAfterAPurchaseAndStaysDimmedOnceSoldOut) {
    shopInPool(5000);
    play->tap(secondItem);
    play->wait(1.95);
    // Too early by 0.05 seconds, so it buys nothing. The next tap pays 1000 for level 3, which
    // makes 1500 in all and leaves 3500.
    play->tap(secondItem);
    EXPECT_EQ(flushed("PoolpurchaseIteam2"), 2);
    play->wait(0.05);
    play->tap(secondItem);
    EXPECT_THAT(prices(), ElementsAre("500"));
    EXPECT_THAT(shown(checkMark).at, IsAt({600, 430}));

    play->wait(3);
    EXPECT_EQ(shown("playareaview_purchse_2_3.png").opacity, 150);
    forget();
    play->tap(secondItem);
    EXPECT_THAT(allEvents(), IsEmpty());
    EXPECT_EQ(flushed("PoolpurchaseIteam2"), 3);
    EXPECT_EQ(flushed("TotalGameCoin"), 3500);
}

TEST_F(Shop, TooFewCoinsBringTheOfferWhoseButtonsRestForASecond) {
    shopInPool(499);
    play->tap(firstItem);
    EXPECT_THAT(allEvents(), IsEmpty());
    EXPECT_EQ(flushed("TotalGameCoin"), 499);

    tapOn("close-btnvideonew.png");
    EXPECT_NEAR(waitUntil([this] { return !isShown(offer); }), 0.3, 0.02);
    play->tap(firstItem);
    // The rest runs from the last button pressed, not from the offer's return: 0.3 seconds to
    // close and 0.65 here make 0.95, so this tap is ignored. After another 0.05 it counts.
    play->wait(0.65);
    play->tap(watchButton);
    EXPECT_THAT(allEvents(), ElementsAre("button_touch123k.mp3"));
    reward();
    EXPECT_EQ(balance(), "499") << "no video was asked for";

    play->wait(0.05);
    play->tap(watchButton);
    EXPECT_THAT(allEvents(), ElementsAre("button_touch123k.mp3", "button_touch123k.mp3", "RewardVideoAD"));
}

TEST_F(Shop, AVideoPaysOnceAndInFullEvenWhileCoinsFly) {
    shopInPool(600, 1, 2);
    play->tap(secondItem);
    play->tap(watchButton);
    // The two other results arrive while a video is awaited. They pay nothing and do not use up
    // the reward.
    reward(&VendaroRewardListener::onRewardAdLoaded);
    reward(&VendaroRewardListener::onRewardAdFailedToLoad);
    play->wait(0.3);
    play->tap(firstItem);
    play->wait(0.45);
    // Three of the ten coins have left: 600 - 150 = 450. The stored total is already 100.
    EXPECT_EQ(balance(), "450");

    reward();
    // The reward of 1000 is added to both figures at once. The seven coins still to go then take
    // 350 from the 1450 on screen, which meets the stored 1100.
    EXPECT_EQ(balance(), "1450");
    EXPECT_EQ(flushed("TotalGameCoin"), 1100);
    reward();
    play->wait(1);
    EXPECT_EQ(balance(), "1100");
}

TEST_F(Shop, ARewardThatComesAfterItHasClosedPaysNothing) {
    shopInPool(0);
    play->tap(firstItem);
    play->tap(watchButton);
    play->wait(0.3);
    play->tap(closeButton);
    openShop();
    // The shop that asked for the video is gone, and the one now open has not asked for any.
    reward();
    EXPECT_EQ(flushed("TotalGameCoin"), 0);
}

TEST_F(Shop, AnItemLevelOutOfRangeCountsAsTheNearestInTheRoomAndOnItsCard) {
    // The low value counts as level 1 and can be bought up to 2. The high one counts as level 3,
    // sold out, and its odd stored number is left as it is.
    for (const auto& [low, high] : {std::pair(-1, 4), std::pair(INT_MIN, INT_MAX)}) {
        shopInPool(INT_MAX, low, high);
        EXPECT_THAT(prices(), ElementsAre("500"));
        EXPECT_EQ(shown("playareaview_purchse_2_3.png").opacity, 150);
        play->tap(secondItem);
        play->tap(firstItem);
        EXPECT_EQ(balance(), "2147483647");
        EXPECT_EQ(flushed("TotalGameCoin"), INT_MAX - 500);
        EXPECT_EQ(flushed("PoolpurchaseIteam1"), 2);
        EXPECT_EQ(flushed("PoolpurchaseIteam2"), high);
    }
}

TEST_F(Shop, ATotalBelowZeroBuysNothingButStillEarnsItsReward) {
    // The lowest int there is: taking a price from it would overflow, whereas adding the reward of
    // 1000 does not.
    shopInPool(INT_MIN);
    EXPECT_EQ(balance(), "-2147483648");
    play->tap(firstItem);
    play->tap(watchButton);
    reward();
    EXPECT_EQ(flushed("TotalGameCoin"), INT_MIN + 1000);
    EXPECT_EQ(flushed("PoolpurchaseIteam1"), 1);
}

} // namespace
} // namespace lumora
