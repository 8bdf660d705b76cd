/*
 * Starts the game on settings prepared in different ways and checks what it loads, grants, logs
 * and writes back. Launches within a test share one data folder, so a later launch sees what an
 * earlier one stored. Several tests read the last log line, which tells which path the coin total
 * took: granted, loaded, or kept despite a missing marker. The rest concern the loading screen's
 * clock, which has to withstand a locked database, odd frame times and time spent in the
 * background.
 */
#include "platform/ad_bridge.h"
#include "support/game_fixture.h"
#include "support/lock_holder.h"

#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <limits>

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

    // The second launch finds the stored marker, so it loads the 500 coins instead of granting
    // them again.
    launch();
    EXPECT_EQ(events(EventType::Log).back(), "Total_Coin=500");
}

TEST_F(StartUp, AStoredCoinTotalIsKeptWhenTheFirstRunMarkerIsMissingOrUnreadable) {
    const std::filesystem::path file = data.path() / "settings.db";
    // The marker is in turn a text, NULL and absent; the DemoKey row merely fills its place in the
    // statement.
    for (const char* marker : {"('OnceCoinboolset', 'yes')", "('OnceCoinboolset', NULL)", "('DemoKey', 1)"}) {
        // A stored 0 is a total like any other and must not be mistaken for a first run.
        for (const int coins : {1234, 0}) {
            SCOPED_TRACE(formatted("%s and %d coins", marker, coins));
            // The running game has to let go of the database before its file is deleted and built
            // anew.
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
        // Levels count from one and the log from zero, so the stars of level two stand in the
        // second line.
        expected[1] = "ShipTotalStar=" + std::to_string(value);
        expected.push_back("Total_Coin=" + std::to_string(value));
        EXPECT_EQ(events(EventType::Log), expected);
        EXPECT_EQ(game.Doctor_TotalStar[7], 2);
        EXPECT_EQ(flushed("TotalGameCoin"), value);
    }
}

TEST_F(StartUp, ALockHeldAtTheStartIsWaitedForOnTheLoadingScreenAndTheReturningPlayerKeepsAll) {
    const std::filesystem::path file = data.path() / "settings.db";
    launch({{"OnceCoinboolset", 1}, {"DemoKey", 1}, {"TotalGameCoin", 1234}, {"PoolpurchaseIteam1", 1}});
    // The game must close its connection first, so that the lock holder can change the journal
    // mode.
    play.reset();
    forget();
    // In SQLite's WAL mode an exclusive transaction still lets others read. With the rollback
    // journal it shuts out readers too, so the game cannot load anything until the lock is
    // released.
    LockHolder lock(file, "PRAGMA journal_mode = DELETE; BEGIN EXCLUSIVE");
    launch();
    play->wait(20);
    EXPECT_FALSE(isShown("Loading_Screen_play_button.png"));
    EXPECT_THAT(events(EventType::Log), testing::IsEmpty());
    lock.letGo();
    waitFor("Loading_Screen_play_button.png");
    EXPECT_EQ(events(EventType::Log).back(), "Total_Coin=1234");

    // A 500-coin upgrade, then a paying video.
    tapOn("Loading_Screen_play_button.png");
    startLevel(poolArea, 1);
    tapOn("shop-button.png");
    waitUntil([this] { return play->scene() == "PurchseIteamView"; });
    play->tap({377, 424});
    play->wait(2.5);
    play->tap({377, 424});
    play->wait(0.5);
    play->tap({514, 160});
    Vendaro::deliver(&VendaroRewardListener::onUserEarnedReward);
    play->step();
    // 1234 - 500 for the upgrade leaves 734, and the video adds 1000. Had the wait ended in a
    // first run, the sum would have started from 500.
    EXPECT_EQ(flushed("TotalGameCoin"), 1734);
    EXPECT_EQ(flushed("PoolpurchaseIteam1"), 2);
}

TEST_F(StartUp, AFrameTimeThatRunsBackOrIsNoNumberIsTakenAsNone) {
    launch();
    // The undisturbed wait is the measure for the launches below. It is compared exactly, because
    // the odd frame must add no time at all: an hour backwards would delay the button, an infinite
    // step would bring it at once.
    const Seconds usual = waitFor("Loading_Screen_play_button.png");
    for (const Seconds frameTime : {-3600.0, std::nan(""), std::numeric_limits<Seconds>::infinity()}) {
        SCOPED_TRACE(frameTime);
        launch();
        play->step(1, frameTime);
        EXPECT_EQ(waitFor("Loading_Screen_play_button.png"), usual);
        play->wait(1);
        tapOn("Loading_Screen_play_button.png");
        play->step();
        EXPECT_EQ(play->scene(), "MainScreen");
        EXPECT_THAT(events(EventType::Ad), testing::Not(testing::Contains("moreApps")));
    }
}

TEST_F(StartUp, TimeStandsStillInTheBackgroundAndTheMusicIsLeftAlone) {
    launch();
    play->wait(1);
    forget();
    play->application().onBackground();
    play->wait(20);
    play->application().onForeground();
    // One second before the background and 1.6 after it make the usual 2.6; the 20 seconds between
    // do not count.
    EXPECT_NEAR(waitFor("Loading_Screen_Portrait_Pic.png"), 1.6, 0.02);
    EXPECT_TRUE(play->events().empty());
}

} // namespace
} // namespace lumora
