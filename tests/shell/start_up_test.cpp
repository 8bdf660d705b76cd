#include "support/game_fixture.h"

#include <sqlite3.h>

#include <climits>

namespace lumora {
namespace {

using testing::ElementsAre;

using StartUp = GameTest;

TEST_F(StartUp, TheFirstRunGrants500Coins) {
    launch();
    EXPECT_EQ(flushed("TotalGameCoin"), 500);
    EXPECT_EQ(events(EventType::Log).back(), "energy_store=500");
    EXPECT_THAT(events(EventType::Music), ElementsAre("MM_Bg.mp3"));
    EXPECT_EQ(play->scene(), "lodingscreen");

    launch();
    EXPECT_EQ(events(EventType::Log).back(), "Total_Coin=500");
}

TEST_F(StartUp, AStoredCoinTotalIsKeptWhenTheFirstRunMarkerIsMissingOrUnreadable) {
    const std::filesystem::path file = data.path() / "settings.db";
    for (const char* marker : {"('OnceCoinboolset', 'yes')", "('OnceCoinboolset', NULL)", "('DemoKey', 1)"}) {
        for (const int coins : {1234, 0}) {
            SCOPED_TRACE(formatted("%s and %d coins", marker, coins));
            play.reset();
            std::filesystem::remove(file);
            sqlite3* connection = nullptr;
            sqlite3_open(file.c_str(), &connection);
            const std::string rows = formatted("CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER);"
                                               "INSERT INTO settings VALUES %s, ('TotalGameCoin', %d)",
                                               marker, coins);
            EXPECT_EQ(sqlite3_exec(connection, rows.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(connection);

            launch();
            EXPECT_EQ(game.Total_Coin, coins);
            EXPECT_EQ(flushed("TotalGameCoin"), coins);
            EXPECT_EQ(flushed("OnceCoinboolset"), 1);
            EXPECT_EQ(events(EventType::Log).back(),
                      formatted("Total_Coin=%d kept, though OnceCoinboolset was not set", coins));
        }
    }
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
