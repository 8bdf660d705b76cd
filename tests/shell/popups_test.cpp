/*
 * Checks the two pop-ups that can hold a level: the target shown before it starts and the pause
 * pop-up with Yes, No and More. Each holds the level by itself, so closing one while the other is
 * open does not set it going. The tests send touches down without lifting them where the moment of
 * reaction matters, and tell a held level from a running one by whether pictures move. Yes is also
 * followed into the next scene, to see that nothing of the level or of the choice stays behind.
 */
#include "shell/pause_popup.h"
#include "support/game_fixture.h"

namespace lumora {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr Point startButton{512, 300};
constexpr Point pauseButton{50, 710};
constexpr Point yes{791, 606};
constexpr Point no{791, 476};
constexpr Point more{791, 346};

class Popups : public GameTest {
protected:
    /// Everything that a touch sets off as it goes down, in order.
    Names press(Point point) {
        forget();
        play->engine().touchDown(point);
        return allEvents();
    }

    /// Whether anything on the screen moves within ten seconds.
    bool levelRuns() {
        // Compares the places of all pictures in drawing order, so one that appears or vanishes
        // counts as movement too. Asking costs ten seconds of game time, which a running level
        // really spends.
        const auto places = [this] {
            std::vector<Point> points;
            for (const Seen& seen : play->look())
                points.push_back(seen.at);
            return points;
        };
        const std::vector<Point> before = places();
        play->wait(10);
        return places() != before;
    }

    void openTargetPopup() {
        openLevel(poolArea, 10);
        waitFor("target_start_btn.png");
    }
};

TEST_F(Popups, TheTargetHoldsTheLevelButNotTheMusicUntilATouchGoesDownOnStart) {
    openTargetPopup();
    EXPECT_THAT(shown("21").at, IsAt({530, 520}));
    EXPECT_THAT(shown("630").at, IsAt({530, 415}));
    EXPECT_TRUE(audio().isMusicPlaying());

    EXPECT_THAT(press(pauseButton), IsEmpty());
    // Lifting a finger on Start without having put it down there must not start the level.
    play->engine().touchUp(startButton);
    EXPECT_FALSE(levelRuns());

    EXPECT_THAT(press(startButton), IsEmpty());
    EXPECT_FALSE(isShown("Exit_Black_Screen.png"));
    EXPECT_TRUE(levelRuns());

    forget();
    play->tap({1000, 20});
    // The logged place is the touch less 20000 on both axes: 1000 - 20000 = -19000 and 20 - 20000
    // = -19980.
    EXPECT_THAT(events(EventType::Log), ElementsAre("x==>-19000.000000,y==>-19980.000000"));
}

TEST_F(Popups, PausingHoldsTheLevelAndItsSoundUntilNo) {
    startLevel(poolArea, 10);
    // The second round shows that No leaves the pop-up fit to be opened again.
    for (int round = 0; round < 2; ++round) {
        EXPECT_THAT(press(pauseButton),
                    ElementsAre("tapbutton.mp3", "showIconAd", "hideBanner", "showRectangleBanner"));
        // The back key must not stack a second panel on the open one.
        play->engine().keyReleased(backKey);
        EXPECT_EQ(allShown("Exit_panel.png").size(), 1u);

        EXPECT_THAT(press({50, 570}), IsEmpty()) << "the shop button lies beneath";
        EXPECT_THAT(press(more), ElementsAre("tapbutton.mp3", "moreApps"));
        EXPECT_FALSE(levelRuns());
        EXPECT_FALSE(audio().isMusicPlaying());

        EXPECT_THAT(press(no), ElementsAre("rectangleBannerHide", "bannerAdTop", "tapbutton.mp3"));
        EXPECT_FALSE(isShown("Exit_Black_Screen.png"));
        EXPECT_TRUE(audio().isMusicPlaying());
        EXPECT_TRUE(levelRuns());
    }
}

TEST_F(Popups, NoOverTheTargetLeavesTheLevelPausedUntilStart) {
    openTargetPopup();
    play->engine().keyReleased(backKey);
    play->tap(startButton);
    EXPECT_FALSE(levelRuns()) << "Start lies beneath the pause pop-up";

    // No brings the music back, since the target does not hold it, but the level stays held until
    // Start is touched.
    play->tap(no);
    EXPECT_TRUE(audio().isMusicPlaying());
    EXPECT_FALSE(levelRuns());
    play->tap(startButton);
    EXPECT_TRUE(levelRuns());
}

TEST_F(Popups, YesLeadsToLevelSelectionWithTheMusicPlayingOn) {
    startLevel(poolArea, 1);
    play->tap(pauseButton);
    Names leaving = press(yes);
    // The new scene records more events after these seven, and they are not compared.
    leaving.resize(7);
    EXPECT_THAT(leaving, ElementsAre("rectangleBannerHide", "bannerAdTop", "showIconAd", "tapbutton.mp3",
                                     "rectangleBannerHide", "bannerAdTop", "bannerHeight"));
    EXPECT_TRUE(isShown("Sublevel_title_1.png"));
    EXPECT_TRUE(audio().isMusicPlaying());
    EXPECT_FALSE(play->engine().isPaused());

    // Pausing must work again in the next level, so no trace of the first pop-up may block it.
    startLevel(poolArea, 1);
    play->tap(pauseButton);
    EXPECT_TRUE(isShown("Exit_panel.png"));
}

TEST_F(Popups, YesInTheTutorialLeadsToTheAreasAndIsForgottenByTheNextLevel) {
    launch();
    openScene(levelScenes.tutorial);
    Exit_PopUp_Ad_View::open();
    play->tap(yes);
    EXPECT_EQ(play->scene(), "LevelScreen");

    // In an ordinary level Yes leads to the level selection; ending up at the areas here would
    // mean that the tutorial's destination had stuck.
    startLevel(poolArea, 1);
    play->tap(pauseButton);
    play->tap(yes);
    EXPECT_EQ(play->scene(), "SubLevelScreen");
}

TEST_F(Popups, YesFromAPushedSceneAlsoRemovesTheLevelBeneath) {
    const auto nodesAfterYes = [this] {
        Exit_PopUp_Ad_View::open();
        play->tap(yes);
        return Node::liveCount();
    };
    startLevel(poolArea, 1);
    // The plain case gives the number of nodes that the level selection needs. A level left alive
    // beneath the pushed scene would push the second count above it.
    const int nodesOfLevelSelection = nodesAfterYes();

    startLevel(poolArea, 1);
    play->engine().pushScene(std::make_unique<Scene>());
    play->step();
    EXPECT_EQ(nodesAfterYes(), nodesOfLevelSelection);
}

} // namespace
} // namespace lumora
