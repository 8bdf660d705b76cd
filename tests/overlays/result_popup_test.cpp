/*
 * Checks the popup that ends a level: the stars it stores, the coin total it shows and where its
 * buttons lead. Each test opens a stage for an area and level, sets the star count and reports the
 * result through the panel, as a level would. The outcome is read from the settings, the screen
 * and the running scene.
 */
#include "overlays/stage.h"

namespace lumora {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

class Results : public StageTest {
protected:
    // The stars are set after the stage has opened and before the result is reported, since that
    // is when they are stored.
    void finish(const Area& area, int level, LevelResult result, int stars = 1) {
        Stage& stage = openStage(area, level);
        game.StarCount_Ship = stars;
        stage.panel.LevelCompletMethod(result);
    }
};

TEST_F(Results, AFailedLevelKeepsItsEarlierStarsAndBlocksThePanel) {
    launch({{"Doctor_TotalStar4", 2}});
    finish(clinicArea, 4, LevelResult::Failed);
    // These two taps fall on the panel beneath. The failure sound must remain the only event.
    play->tap({50, 710});
    play->tap({50, 570});
    play->wait(1);
    EXPECT_THAT(allEvents(), ElementsAre("level fail.mp3"));
    EXPECT_TRUE(isShown("level_failed.png"));
    EXPECT_FALSE(isShown("LF_next.png"));
    EXPECT_EQ(settings().integer("Doctor_TotalStar4"), 2);
}

TEST_F(Results, ACompletedLevelStoresItsStarsEvenIfFewerAndOnlyThreeKeepThePlayerWaiting) {
    launch();
    // The settings are kept between the passes, so 2 replaces the stored 3 and 1 replaces the 2:
    // the latest result counts, not the best.
    for (const auto& [stars, wait] : {std::pair(3, 1.0), std::pair(2, 0.0), std::pair(1, 0.0)}) {
        finish(cafeArea, 3, LevelResult::Complete, stars);
        EXPECT_THAT(allEvents(), ElementsAre("WInGAme.mp3"));
        EXPECT_EQ(flushed("FV_2_TotalStar3"), stars);
        EXPECT_NEAR(waitFor("FW_star_1.png"), wait, 0.02);
        EXPECT_EQ(std::ssize(allShown("FW_star_1.png")), stars);
        EXPECT_THAT(allShown("FW_star_1.png").front().at, IsAt({400, 435}));
    }
}

TEST_F(Results, TheTotalOnShowIsThatOfTheMomentWhileCoinsGoOnLanding) {
    launch();
    Stage& stage = openStage();
    stage.panel.Coin_Plus(1, {54, 373}, 10);
    // Three of the ten coins have landed, so the popup opens with 530 and keeps that figure while
    // the stored total climbs to 600.
    play->wait(1);
    stage.panel.LevelCompletMethod(LevelResult::Complete);
    play->wait(2);
    EXPECT_THAT(shown("530").at, IsAt({500, 268}));
    EXPECT_EQ(flushed("TotalGameCoin"), 600);
}

TEST_F(Results, EachButtonActsWhenReleasedOnItAndNextStopsAtTheTenthLevel) {
    const struct {
        LevelResult result;
        int level;
        Point button;
        const char* scene;
        // The level number after the press. Only the right-hand button of a completed level raises
        // it, from 9 to 10; at 10 it leads back to the level list instead.
        int levelAfter;
    } cases[]{
        {LevelResult::Failed, 4, {430, 330}, "SubLevelScreen", 4},
        {LevelResult::Failed, 4, {570, 330}, "PlayArea", 4},
        {LevelResult::Complete, 4, {350, 160}, "SubLevelScreen", 4},
        {LevelResult::Complete, 10, {500, 160}, "PlayArea", 10},
        {LevelResult::Complete, 9, {650, 160}, "PlayArea", 10},
        {LevelResult::Complete, 10, {650, 160}, "SubLevelScreen", 10},
    };
    launch();
    for (const auto& press : cases) {
        SCOPED_TRACE(testing::Message() << "level " << press.level << ", x " << press.button.x);
        finish(poolArea, press.level, press.result);
        forget();
        // Pressed on the button but released far away, which must have no effect at all.
        play->drag(press.button, {900, 700});
        EXPECT_THAT(allEvents(), IsEmpty());

        play->tap(press.button);
        EXPECT_THAT(events(EventType::Sound), ElementsAre("button_touch123k.mp3"));
        EXPECT_EQ(play->scene(), press.scene);
        EXPECT_EQ(game.ShipLevelNo, press.levelAfter);
    }
}

TEST_F(Results, TheBackKeyStillOpensThePausePopupOnTop) {
    launch();
    finish(poolArea, 1, LevelResult::Complete);
    // The back key does not answer during the first second and a half of a stage.
    play->wait(1.5);
    play->engine().keyReleased(backKey);
    // The pause popup lies on top and swallows this tap, so the level number stays at 1. Once it
    // is closed the same tap moves on to level 2.
    tapOn("LF_next.png");
    EXPECT_EQ(game.ShipLevelNo, 1);
    tapOn("Exit_PopUp_NO.png");
    tapOn("LF_next.png");
    EXPECT_EQ(game.ShipLevelNo, 2);
}

} // namespace
} // namespace lumora
