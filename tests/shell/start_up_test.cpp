#include "support/game_fixture.h"

#include <climits>

namespace lumora {
namespace {

using testing::ElementsAre;

using StartUp = GameTest;

TEST_F(StartUp, TheFirstRunGrants500CoinsWhateverTotalWasStored) {
    launch({{"TotalGameCoin", 70}});
    EXPECT_EQ(flushed("TotalGameCoin"), 500);
    EXPECT_EQ(events(EventType::Log).back(), "energy_store=500");
    EXPECT_THAT(events(EventType::Music), ElementsAre("MM_Bg.mp3"));
    EXPECT_EQ(play->scene(), "lodingscreen");

    launch();
    EXPECT_EQ(events(EventType::Log).back(), "Total_Coin=500");
}

TEST_F(StartUp, AReturningPlayersValuesAreLoadedUnchangedAndOnlyThePoolsStarsAreLogged) {
    for (const int value : {0, 1234, -7, INT_MIN, INT_MAX}) {
        launch({{"OnceCoinboolset", 1}, {"TotalGameCoin", value}, {"ShipTotalStar2", value}, {"Doctor_TotalStar7", 2}});
        Names expected(10, "ShipTotalStar=0");
        expected[1] = "ShipTotalStar=" + std::to_string(value);
        expected.push_back("Total_Coin=" + std::to_string(value));
        EXPECT_EQ(events(EventType::Log), expected);
        EXPECT_EQ(game.Doctor_TotalStar[7], 2);
        EXPECT_EQ(flushed("TotalGameCoin"), value);
    }
}

TEST_F(StartUp, TimeStandsStillInTheBackgroundAndTheMusicIsLeftAlone) {
    launch();
    play->wait(1);
    forget();
    play->application().onBackground();
    play->wait(20);
    play->application().onForeground();
    EXPECT_NEAR(waitFor("Loading_Screen_Portrait_Pic.png"), 1.6, 0.02);
    EXPECT_TRUE(play->events().empty());
}

} // namespace
} // namespace lumora
