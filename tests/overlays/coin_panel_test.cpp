/*
 * Checks the panel's counters, its back key and the coins that fly to it, on a stage that holds
 * nothing but overlays. Each test opens the stage, sets the shared game state the panel reads, and
 * lets time pass in exact steps. The panel's work shows in its labels, in the stored coin total
 * and in the frames at which events were recorded.
 */
#include "overlays/stage.h"

#include <climits>

namespace lumora {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr const char* coin = "Coins_ani01rest.png";
constexpr Point counter{54, 373};

class CoinPanel : public StageTest {
protected:
    std::string labelAt(Point at) {
        // Finds a label by its position, and gives an empty text if none is there.
        for (const Seen& seen : play->look()) {
            if (seen.kind == "label" && testing::Value(seen.at, IsAt(at)))
                return seen.content;
        }
        return "";
    }

    // In order: customers served, customer target, coins of the level, and the figure fixed
    // together with the target.
    Names counters() { return {labelAt({28, 460}), labelAt({75, 460}), labelAt({55, 365}), labelAt({55, 338})}; }

    // Frames are counted from the given one, so that timings do not depend on how long the stage
    // had been open.
    std::vector<int> framesOf(EventType type, int since) const {
        std::vector<int> frames;
        for (const Event& event : play->events()) {
            if (event.type == type)
                frames.push_back(event.frame - since);
        }
        return frames;
    }

    // Really presses the key: after a true result the game stays paused until the popup is
    // answered.
    bool backKeyPauses() {
        play->engine().keyReleased(backKey);
        return isShown("Exit_panel.png");
    }
};

TEST_F(CoinPanel, TheFirstFrameFixesTheTargetsAndClearsTheLevelsCoins) {
    launch();
    game.levelCoin = 90;
    openStage();
    // Set after the stage has opened but before its first frame, and still picked up. The fourth
    // counter is then 30 times 21, and both stay as they are when the target later drops to 5.
    game.CustomerTarget = 21;
    play->step();
    EXPECT_THAT(counters(), ElementsAre("0", "21", "0", "630"));

    game.CustomerTarget = 5;
    game.ShipCustomerServerd = 2;
    game.levelCoin = 60;
    play->step();
    EXPECT_THAT(counters(), ElementsAre("2", "21", "60", "630"));
}

TEST_F(CoinPanel, TheBackKeyPausesFromASecondAndAHalfOnAndThenRestsForTwoSecondsOfPlay) {
    launch();
    openStage();
    play->wait(1.45);
    EXPECT_FALSE(backKeyPauses());
    play->wait(0.05);
    play->engine().keyReleased(otherKey);
    EXPECT_FALSE(isShown("Exit_panel.png"));
    EXPECT_TRUE(backKeyPauses());
    EXPECT_THAT(events(EventType::Sound), IsEmpty());

    // Five seconds in the popup do not shorten the two-second rest, which has to pass in play.
    play->wait(5);
    tapOn("Exit_PopUp_NO.png");
    play->wait(1.95);
    EXPECT_FALSE(backKeyPauses());
    play->wait(0.05);
    EXPECT_TRUE(backKeyPauses());
}

TEST_F(CoinPanel, MoreGamesClicksAndOpensItsPage) {
    launch();
    openStage();
    play->tap({50, 640});
    EXPECT_THAT(allEvents(), ElementsAre("tapbutton.mp3", "moreApps"));
}

TEST_F(CoinPanel, CoinsSetOffOneAfterAnotherAndEachIsBankedAsItLands) {
    launch();
    Stage& stage = openStage();
    game.TotalCharatcerCount = 3;
    game.CoinPosN[2] = {654, 373};
    const int start = play->frame();
    stage.panel.Coin_Plus(2, stage.panel.counterPosition(), 3);

    // Coins leave at 0.15, 0.3 and 0.45 seconds and fly for 0.5. The first is now halfway, at x
    // (654 + 54) / 2 = 354 and 200 above its path, and the third has not left.
    play->wait(0.4);
    EXPECT_THAT(allShown(coin).at(0).at, IsAt({354, 573}, 0.5)) << "the top of the first coin's jump";
    EXPECT_EQ(allShown(coin).size(), 2u);
    play->wait(0.25);
    EXPECT_EQ(flushed("TotalGameCoin"), 510);
    play->wait(1);
    EXPECT_EQ(flushed("TotalGameCoin"), 530);
    EXPECT_FALSE(isShown(coin));
    EXPECT_THAT(framesOf(EventType::Sound, start), ElementsAre(9, 18, 27));
    EXPECT_THAT(framesOf(EventType::Log, start), ElementsAre(39, 48, 57));
    // The meter counts 100 coins for each customer of the target. With a target of 3, the 10, 20
    // and 30 coins landed give 3.33, 6.67 and 10 percent, rounded down.
    EXPECT_THAT(events(EventType::Log),
                ElementsAre("Total_Coin---3.000000", "Total_Coin---6.000000", "Total_Coin---10.000000"));
}

TEST_F(CoinPanel, TheCoinsOfTheFirstThreeSlotsSpinSixTimesAndTheOthersOnce) {
    launch();
    for (const auto& [slot, isUpright] : {std::pair(3, true), std::pair(4, false)}) {
        game.CoinPosN[slot] = {600, 300};
        openStage().panel.Coin_Plus(slot, counter, 1);
        // One sixth of the flight after the first coin sets off. With six spins it has made
        // exactly one turn and is upright again; with one spin it is tilted by 60 degrees, and its
        // box is wider.
        play->wait(0.15 + 0.5 / 6);
        EXPECT_EQ(shown(coin).box.size().width < 45, isUpright) << "a sixth of the way from slot " << slot;
    }
}

TEST_F(CoinPanel, AFlightHasUpTo50CoinsAndTheMeterAndTheTotalKeepToTheirLimits) {
    const struct {
        int total, target, coins;
        // Each coin is worth 10, so 51 coins are cut to 50 and add 500. Five coins at a target of
        // 3 fill 50 of 300, which is 16 percent; a target of 0 leaves the meter at 0.
        int totalAfter, progress;
    } cases[]{
        {500, 4, 0, 500, 0},
        {500, 4, -3, 500, 0},
        {500, 3, 5, 550, 16},
        {500, 0, 5, 550, 0},
        {500, 1, 51, 1000, 100},
        {-25, 4, 10, 75, 25},
        {INT_MAX - 15, 4, 10, INT_MAX, 25},
    };
    for (const auto& flight : cases) {
        SCOPED_TRACE(testing::Message() << flight.coins << " coins onto " << flight.total);
        launch({{"OnceCoinboolset", 1}, {"TotalGameCoin", flight.total}});
        Stage& stage = openStage();
        game.TotalCharatcerCount = flight.target;
        stage.panel.Coin_Plus(9, counter, flight.coins);
        // The last of 50 coins leaves at 7.5 seconds and lands at 8.
        play->wait(9);
        EXPECT_EQ(flushed("TotalGameCoin"), flight.totalAfter);
        EXPECT_EQ(stage.panel.progress(), flight.progress);
    }
}

TEST_F(CoinPanel, CoinsHangInTheAirDuringAPauseAndAreLostIfThePlayerLeaves) {
    for (const auto& [answer, total] : {std::pair("Exit_PopUp_NO.png", 600), std::pair("Exit_PopUp_YES.png", 530)}) {
        launch({{"OnceCoinboolset", 1}, {"TotalGameCoin", 500}});
        openStage().panel.Coin_Plus(1, counter, 10);
        // Three of the ten coins have landed by now, at 0.65, 0.8 and 0.95 seconds. The other
        // seven bring the total to 600 only if play resumes.
        play->wait(1);
        tapOn("level_btn_new_fin.png");
        play->wait(3);
        EXPECT_EQ(flushed("TotalGameCoin"), 530);
        tapOn(answer);
        play->wait(3);
        EXPECT_EQ(flushed("TotalGameCoin"), total);
    }
}

} // namespace
} // namespace lumora
