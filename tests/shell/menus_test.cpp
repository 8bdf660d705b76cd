/*
 * Drives the loading screen, the main screen, the area selection and the level selection by taps
 * at fixed points, and checks what each tap sets off and which scene follows. Most tests open a
 * scene directly, let its entrance animation run for a known time and then tap; the recorded
 * events are cleared just before, so a result holds only what that tap caused. Star counts are
 * written to the settings before the level selection is made, because it decides then what is
 * locked.
 */
#include "shell/area_select.h"
#include "shell/level_select.h"
#include "shell/main_menu.h"
#include "support/game_fixture.h"

#include <climits>

namespace lumora {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr Point backButton{73, 73};

class Menus : public GameTest {
protected:
    /// Everything that a tap sets off, of whatever type, in order.
    Names tap(Point point) {
        forget();
        play->tap(point);
        return allEvents();
    }

    // Skips the area screen by setting the area that a tap there would choose. It has to be set
    // before the scene is made, since the new scene takes its title and stars from it.
    void openLevelSelect(int area) {
        game.LevelTypeSelect = area;
        forget();
        openScene(SubLevelScreen::createScene);
    }
};

TEST_F(Menus, TheLoadingScreenTurnsItsTitleFillsUpAndOnlyThenOffersItsButtons) {
    launch();
    const auto titleIsOpen = [this] { return isShown("Loading_Screen_Portrait_Tittle.png"); };
    EXPECT_NEAR(waitUntil(titleIsOpen), 1, 0.02);
    EXPECT_NEAR(waitFor("Loading_Screen_Portrait_Pic.png"), 1.6, 0.04);
    // The title took about 1 second and the picture 1.6, so this reaches about 7.5 seconds: still
    // too early for the buttons, and a tap where Play will be must do nothing. They settle about
    // 1.1 seconds later.
    play->wait(4.9);
    EXPECT_THAT(tap({674, 136}), IsEmpty());
    EXPECT_FALSE(isShown("Loading_Screen_More_Games_Button.png"));

    play->wait(1);
    EXPECT_GT(shown("Loading_Screen_play_button.png").at.y, 136) << "it overshoots";
    play->wait(0.1);
    EXPECT_THAT(shown("Loading_Screen_play_button.png").at, IsAt({674, 136}));
    EXPECT_THAT(shown("Loading_Screen_More_Games_Button.png").at, IsAt({900, 136}));

    EXPECT_THAT(tap({900, 136}), ElementsAre("particals sound 2_FINAL.mp3", "moreApps"));
    EXPECT_THAT(tap({674, 136}), ElementsAre("ShowAlertAD", "particals sound 2_FINAL.mp3", "rectangleBannerHide",
                                             "bannerAdTop", "bannerHeight", "shipsound.mp3"));
    EXPECT_EQ(play->scene(), "MainScreen");
}

TEST_F(Menus, TheShipTheTitleAndPlayArriveInTurn) {
    openScene(MainScreen::createScene);
    play->wait(2);
    EXPECT_THAT(shown("QX_MS_ship.png").at, IsAt({330, 452}, 0.5));
    EXPECT_FALSE(isShown("QX_MS_title.png"));
    play->wait(0.5);
    // The ship is still drifting, 10 points in this half second, hence the tolerance of half a
    // point.
    EXPECT_THAT(shown("QX_MS_ship.png").at, IsAt({340, 452}, 0.5));
    EXPECT_THAT(shown("QX_MS_title.png").at, IsAt({667, 621}));
    EXPECT_FALSE(isShown("QX_MS_Play-button.png"));
    play->wait(0.5);
    EXPECT_THAT(shown("QX_MS_Play-button.png").at, IsAt({512, 190}));
}

TEST_F(Menus, PlaySplashesForASecondAndOffersTheTutorialOnlyOnce) {
    // The second round launches on the settings that the first one left, where DemoKey is already
    // 1, and so goes past the tutorial to the areas.
    for (const char* next : {"DemoScreen", "LevelScreen"}) {
        launch();
        openScene(MainScreen::createScene);
        play->wait(3);
        EXPECT_THAT(tap({687, 77}), ElementsAre("product_clicked.mp3", "moreApps"));
        EXPECT_THAT(tap({512, 190}), ElementsAre("product_clicked.mp3"));
        // Once Play is accepted, neither it nor the other button reacts again during the splash,
        // so the scene cannot change twice.
        EXPECT_THAT(tap({512, 190}), IsEmpty());
        EXPECT_THAT(tap({687, 77}), IsEmpty());

        play->wait(0.5);
        EXPECT_THAT(shown("torvel_waterFlash.plist").at, IsAt({512, 190}));
        EXPECT_THAT(shown("QX_MS_Play-button.png").at, IsAt({512, 165}));
        EXPECT_NEAR(waitUntil([this] { return play->scene() != "MainScreen"; }), 0.5, 0.02);
        EXPECT_EQ(play->scene(), next);
        EXPECT_EQ(flushed("DemoKey"), 1);
    }
}

TEST_F(Menus, AreaSelectionTakesNoTapWhileItsFramesSlideIn) {
    // An accepted tap leaves the scene, so each button needs a freshly opened one. At 0.95 seconds
    // taps are still ignored; at 1 second they count.
    for (const auto& [button, next] : {std::pair(backButton, "MainScreen"), std::pair(Point{934, 69}, "DemoScreen")}) {
        openScene(LevelScreen::createScene);
        play->wait(0.95);
        EXPECT_THAT(tap(button), IsEmpty());
        EXPECT_THAT(tap({200, 480}), IsEmpty());
        play->wait(0.05);
        EXPECT_EQ(tap(button).at(0), "tapbutton.mp3");
        EXPECT_EQ(play->scene(), next);
    }
}

TEST_F(Menus, EachAreasFrameLeadsToItsOwnStarsAndItsOwnLevels) {
    const struct {
        Point frame;
        const char* starsOfLevelSix;
        const char* scene;
        int GameState::*levelNumber;
        std::size_t logLines;
    } cases[]{
        {{200.35, 480.26}, "ShipTotalStar6", "PlayArea", &GameState::ShipLevelNo, 10},
        {{519.68, 480.26}, "FV_1_TotalStar6", "FoodView1", &GameState::FV_1_LevelNo, 10},
        {{838.24, 480.26}, "Doctor_TotalStar6", "Treatment_View", &GameState::Doctor_LevelNo, 10},
        {{359.24, 199.68}, "Shopping_TotalStar6", "ShopingMall_View", &GameState::Shopping_LevelNo, 0},
        {{675.50, 199.68}, "FV_2_TotalStar6", "FoodView2", &GameState::FV_2_LevelNo, 10},
    };
    for (int number = 1; const auto& area : cases) {
        SCOPED_TRACE(area.scene);
        openScene(LevelScreen::createScene);
        // Two stars for level six must show up as two star pictures and also unlock level seven,
        // which is tapped below.
        settings().setInteger(area.starsOfLevelSix, 2);
        play->wait(1);
        EXPECT_THAT(shown(formatted("QX_LS_LevelFrame_%d.png", number)).at, IsAt(area.frame));

        Names opening = tap(area.frame);
        EXPECT_EQ(events(EventType::Log).size(), area.logLines);
        // Opening the next scene adds further events, log lines among them; just the first five
        // have their order checked here.
        opening.resize(5);
        EXPECT_THAT(opening, ElementsAre("tapbutton.mp3", "interstitialAd", "rectangleBannerHide", "bannerAdTop",
                                         "bannerHeight"));
        EXPECT_TRUE(isShown(formatted("Sublevel_title_%d.png", number++)));
        EXPECT_EQ(allShown("SLS_star.png").size(), 2u);

        EXPECT_EQ(tap({350, 294}).at(0), "product_clicked.mp3");
        EXPECT_EQ(play->scene(), area.scene);
        EXPECT_EQ(game.*area.levelNumber, 7);
        // Cleared so that the next area cannot pass by reading this area's stars.
        settings().setInteger(area.starsOfLevelSix, 0);
    }
}

TEST_F(Menus, ALevelOpensOnAnyPositiveCountOfTheOneBeforeButOnlyOneToThreeStarsShow) {
    const struct {
        int stored;
        std::size_t stars;
        // Opening and drawing follow different rules: any count above 0 opens the next level, but
        // stars are drawn just for 1 to 3. A stored 4 therefore shows none and still opens level
        // five.
        bool opensNext;
    } cases[]{{0, 0, false},  {1, 1, true},       {3, 3, true},       {4, 0, true},
              {-1, 0, false}, {INT_MAX, 0, true}, {INT_MIN, 0, false}};
    for (const auto& [stored, stars, opensNext] : cases) {
        SCOPED_TRACE(stored);
        launch({{"ShipTotalStar4", stored}});
        openLevelSelect(1);
        EXPECT_EQ(allShown("SLS_star.png").size(), stars);
        // Frames and locks share a picture. With no stars, levels two to ten are locked, making 10
        // + 9 = 19; stars on level four free level five and leave 18.
        EXPECT_EQ(allShown("SLS_button-1.png").size(), 10u + (opensNext ? 8 : 9)) << "ten frames and their locks";

        // Level four stays locked because level three has no stars, and level six because level
        // five has none.
        EXPECT_THAT(tap({672, 494}), IsEmpty()) << "its own stars do not open a level";
        EXPECT_THAT(tap({190, 294}), IsEmpty());
        play->tap({834, 494});
        EXPECT_EQ(play->scene(), opensNext ? "PlayArea" : "SubLevelScreen");
    }
}

TEST_F(Menus, InLevelSelectionMoreOnlyClicksAndBackLeadsToTheAreas) {
    launch();
    openLevelSelect(3);
    // The exact match matters: unlike the similar button on the main screen, this one must not ask
    // for moreApps.
    EXPECT_THAT(tap({200, 69}), ElementsAre("product_clicked.mp3"));
    EXPECT_EQ(tap(backButton).at(0), "product_clicked.mp3");
    EXPECT_EQ(play->scene(), "LevelScreen");
}

TEST_F(Menus, TheBackKeyDoesNothing) {
    launch();
    game.LevelTypeSelect = 1;
    for (const SceneMaker menu : {MainScreen::createScene, LevelScreen::createScene, SubLevelScreen::createScene}) {
        openScene(menu);
        play->wait(3);
        // Clears what opening the menu recorded, so that anything left afterwards comes from the
        // key.
        forget();
        play->engine().keyReleased(backKey);
        EXPECT_TRUE(play->events().empty()) << play->scene();
    }
}

} // namespace
} // namespace lumora
