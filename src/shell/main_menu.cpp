/*
 * Plays the opening of the main menu and leads on from it. The constructor queues the movements of
 * ship, title and buttons with their own delays. A tap on Play starts a splash and a one-second
 * timer, and only when that fires is the next scene chosen, by a flag in the settings store.
 */
#include "shell/main_menu.h"

#include "engine/engine.h"
#include "engine/particles.h"
#include "platform/ad_bridge.h"
#include "platform/banner_room.h"
#include "shell/area_select.h"
#include "shell/areas.h"

namespace lumora {
namespace {
constexpr const char* tapSound = "product_clicked.mp3";
} // namespace

MainScreen::MainScreen() {
    showTopBanner(*this);
    add<Sprite>(canvasCentre, "QX_MS_bg.png");
    addShip();

    play_ = &add<Sprite>({512, -190}, "QX_MS_Play-button.png");
    // The button waits 2.5 seconds and arrives at y = 190 after 3. The pulse is a separate action
    // that runs alongside from the start.
    play_->run(sequence(delay(2.5), moveTo(0.5, {512, 190}, Ease::BackIn)));
    play_->run(pulse(0.5, 1, 0.9f));

    add<WavingSprite>(canvasCentre, "QX_MS_Up-bg-part.png",
                      WavingSprite::Waves{.columns = 15, .rows = 10, .cycle = 10, .perCycle = 10, .amplitude = 10});
    addTitle();

    moreGames_ = &add<Sprite>({687, 77}, "Main_moregames.png");
    moreGames_->run(pulse(0.5, 1, 0.9f));
}

void MainScreen::addShip() {
    const SoundId horn = audio().play("shipsound.mp3");
    Sprite& ship = add<Sprite>({-800, 452}, "QX_MS_ship.png");
    // After two seconds at sea the ship stays near x = 330, swaying to 340 and back without end.
    ship.run(sequence(moveTo(2, {330, 452}), forever(sequence(moveBy(0.5, {10, 0}), moveBy(0.5, {-10, 0})))));
    ship.after(3, [horn] { audio().stop(horn); });
}

void MainScreen::addTitle() {
    Sprite& title = add<Sprite>({667, 1100}, "QX_MS_title.png");
    title.run(forever(sequence(rotateTo(0.5, 4), rotateTo(0.5, -2))));
    title.run(sequence(delay(2), moveTo(0.5, {667, 621}, Ease::BackIn)));
}

Claim MainScreen::onTouchBegan(Point point) {
    // The timer is armed from the tap on Play until the scene changes. Taps in that second are
    // dropped, or a second one would start another splash.
    if (leaving_.isArmed())
        return Claim::Follow;
    if (play_->box().contains(point)) {
        audio().play(tapSound);
        splashAndLeave();
    }
    if (moreGames_->box().contains(point)) {
        audio().play(tapSound);
        Vendaro::showMoreApps();
    }
    return Claim::Follow;
}

void MainScreen::splashAndLeave() {
    play_->run(moveBy(1, {0, -50}));
    add<ParticleSystem>({play_->position(), 4}, "torvel_waterFlash.plist").restart();
    // One second, as long as the button takes to sink by 50.
    leaving_.once(1);
}

void MainScreen::ReplaceScene() {
    if (settings().flag("DemoKey")) {
        engine().replaceScene(LevelScreen::createScene());
    } else {
        // Stored before the tutorial opens, not when it ends, so a player who leaves it halfway
        // goes to area selection next time.
        settings().setFlag("DemoKey", true);
        settings().flush();
        engine().replaceScene(levelScenes.tutorial());
    }
}

} // namespace lumora
