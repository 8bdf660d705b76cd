/*
 * Stops the sounds and the engine, lays the pop-up over the running scene, and undoes this
 * according to the button chosen. The flag open_check in the game state is set by the constructor
 * and cleared by Yes and No, and keeps a second pop-up from opening meanwhile. More leaves the
 * pop-up open.
 */
#include "shell/pause_popup.h"

#include "platform/ad_bridge.h"
#include "shell/area_select.h"
#include "shell/game_state.h"
#include "shell/level_select.h"

namespace lumora {
namespace {
constexpr const char* tapSound = "tapbutton.mp3";
} // namespace

void Exit_PopUp_Ad_View::open() {
    if (game.open_check)
        return;
    // Has to be read before the pause below. Over the level-target pop-up the engine is already
    // paused, so this is false and No leaves it paused.
    const bool levelWasRunning = !engine().isPaused();
    audio().pause();
    engine().pause();
    // Whoever asked for it, it belongs to the scene itself, or it would lie beneath the level-target pop-up.
    engine().runningScene()->add<Exit_PopUp_Ad_View>({0, 0, drawingOrder}, levelWasRunning);
}

Exit_PopUp_Ad_View::Exit_PopUp_Ad_View(bool levelWasRunning) : levelWasRunning_(levelWasRunning) {
    game.open_check = true;
    Vendaro::hideIconAd();
    Vendaro::hideBannerAds();
    Vendaro::showRectangleBanner(Vendaro::rectangleBannerPostion::BesidePauseButtons);

    addOnTop<Button>(canvasCentre, "Exit_Black_Screen.png").setScale(1.3f);
    addOnTop<Button>({512, 150}, "Exit_panel.png");
    addOnTop<Button>({791, 606}, "Exit_PopUp_YES.png", when(TouchPhase::Began, [this] { Yes_touchEvent(); }));
    addOnTop<Button>({791, 476}, "Exit_PopUp_NO.png", when(TouchPhase::Began, [this] { No_touchEvent(); }));
    addOnTop<Button>({791, 346}, "Exit_PopUp_More.png", when(TouchPhase::Began, [this] { More_touchEvent(); }));
}

void Exit_PopUp_Ad_View::Yes_touchEvent() {
    Vendaro::hideRectangleBanner();
    Vendaro::showBannerAdsTop();
    Vendaro::hideIconAd();
    game.open_check = false;
    // The effects are stopped before the tap sound is played, or it would be cut off with them.
    audio().stopEffects();
    audio().resume();
    audio().play(tapSound);
    // The tutorial can run before any area has been chosen. LevelTypeSelect may then still be 0,
    // for which SubLevelScreen finds no area, so the way out of the tutorial leads to area
    // selection.
    engine().replaceAllScenes(game.demoredirectVar ? LevelScreen::createScene() : SubLevelScreen::createScene());
}

void Exit_PopUp_Ad_View::No_touchEvent() {
    Vendaro::hideRectangleBanner();
    Vendaro::showBannerAdsTop();
    game.open_check = false;
    audio().resume();
    if (levelWasRunning_)
        engine().resume();
    audio().play(tapSound);
    // The pop-up itself stays, and goes on logging touches; only its pieces go.
    removeChildren();
}

void Exit_PopUp_Ad_View::More_touchEvent() {
    audio().play(tapSound);
    Vendaro::showMoreApps();
}

} // namespace lumora
