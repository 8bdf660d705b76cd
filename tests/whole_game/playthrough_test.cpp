// The whole game from an empty data directory, by touches alone.
#include "support/game_fixture.h"

namespace lumora {
namespace {

// Keeps its own account of coins and stars while it plays, and compares it with what the screen
// shows. The account runs on from area to area and across relaunches, so the steps depend on their
// order.
class Playthrough : public GameTest {
protected:
    void launchAndPressPlay() {
        launch();
        play->wait(9);
        tapOn("Loading_Screen_play_button.png");
        play->wait(3.5);
        tapOn("QX_MS_Play-button.png");
        play->wait(1.1);
    }

    void chooseArea(const Area& area) {
        play->wait(1.1);
        tapOn(formatted("QX_LS_LevelFrame_%d.png", area.number));
    }

    void winEveryLevel(const Area& area) {
        chooseArea(area);
        tapOn("1");
        for (int level = 1; level <= levelsPerArea; ++level) {
            SCOPED_TRACE(testing::Message() << play->scene() << " level " << level);
            buyWhatCanBeAfforded(area);
            // Empties the event list so that timesHeard() below counts this level's coins alone;
            // each sound is worth 10, so 12 of them add 120.
            forget();
            ASSERT_EQ(AutomaticPlayer(*play).playLevel(), AutomaticPlayer::Outcome::Won);
            coins += 10 * timesHeard("coin1.mp3");
            EXPECT_TRUE(isShown(std::to_string(coins)));
            play->wait(1.5);
            stars[area.number] += std::ssize(allShown("FW_star_1.png"));
            tapOn("LF_next.png");
        }
        ASSERT_EQ(play->scene(), "SubLevelScreen");
        tapOn("BackButton.png");
    }

    void buyWhatCanBeAfforded(const Area& area) {
        openShop();
        for (int item = 1; item <= area.items; ++item) {
            // Both levels of an item can be bought in one pass: 1600 coins pay 500, then 1000, and
            // leave 100. With 700 only a first level is bought, leaving 200.
            for (const auto& [itemLevel, price] : {std::pair{1, 500}, {2, 1000}}) {
                if (coins >= price && isShown(area.itemImage(item, itemLevel))) {
                    tapOn(area.itemImage(item, itemLevel));
                    coins -= price;
                    play->wait(2.2);
                }
            }
        }
        EXPECT_TRUE(isShown(std::to_string(coins)));
        tapOn("purchsebuttonclose.png");
    }

    void openShop() {
        tapOn("shop-button.png");
        waitFor("upgrade_popup.png");
    }

    void expectEverythingKept(const Area& area) {
        SCOPED_TRACE(area.number);
        chooseArea(area);
        EXPECT_EQ(std::ssize(allShown("SLS_star.png")), stars[area.number]);
        tapOn("10");
        openShop();
        // One mark per item is expected, so the coins won must have paid for all the upgrades by
        // now.
        EXPECT_EQ(std::ssize(allShown("LS_right-.png")), area.items);
        EXPECT_TRUE(isShown(std::to_string(coins)));
        tapOn("purchsebuttonclose.png");
        tapOn("level_btn_new_fin.png");
        tapOn("Exit_PopUp_YES.png");
        tapOn("BackButton.png");
    }

    int coins = 700;
    std::map<int, std::ptrdiff_t> stars; ///< by area
};

TEST_F(Playthrough, TakesTheTutorialWinsFiftyLevelsAndBuysEveryUpgrade) {
    launchAndPressPlay();
    ASSERT_EQ(play->scene(), "DemoScreen");
    ASSERT_TRUE(AutomaticPlayer(*play).takeTutorial());

    for (const Area& area : areas) {
        ASSERT_EQ(play->scene(), "LevelScreen");
        // A failed ASSERT inside winEveryLevel() only returns from that method; this macro makes
        // it end the test as well.
        ASSERT_NO_FATAL_FAILURE(winEveryLevel(area));
        // Relaunches partway on the same data directory, so the remaining areas are played on
        // reloaded progress. The tutorial must not come again: the next round expects LevelScreen.
        if (area.number == clinicArea.number)
            launchAndPressPlay();
    }

    // A fresh launch, so that the final checks see what was stored rather than what was in memory.
    launchAndPressPlay();
    for (const Area& area : areas)
        expectEverythingKept(area);
}

} // namespace
} // namespace lumora
