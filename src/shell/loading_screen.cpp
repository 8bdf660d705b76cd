/*
 * Runs a title animation, then a timer that fills the picture, and at last brings in the two
 * buttons. The title's sequence starts the timer, whose ticks both advance the bar and ask whether
 * the player's progress has been loaded; the buttons move in only when both are finished.
 */
#include "shell/loading_screen.h"

#include "engine/engine.h"
#include "platform/ad_bridge.h"
#include "shell/lumora_application.h"
#include "shell/main_menu.h"

namespace lumora {
namespace {
constexpr const char* tapSound = "particals sound 2_FINAL.mp3";
} // namespace

lodingscreen::lodingscreen() {
    add<Sprite>(canvasCentre, "Loding_Screen_Landscape_Bg.png");

    bar_ = &add<ProgressBar>({1, 319}, "Loading_Screen_Portrait_Pic.png");
    bar_->setAnchor({0, 0.5});
    bar_->setVisible(false);

    Sprite& title = add<Sprite>({763, 446}, "Loading_Screen_Portrait_Tittle.png");
    title.setScale(0, 1);
    // The timer starts after 1 + 3 x 0.5 = 2.5 seconds, once the title has come to rest at full
    // width.
    title.run(sequence(delay(1), scaleTo(0.5, 1, 1), scaleTo(0.5, 0, 1), scaleTo(0.5, 1, 1),
                       call([this] { progressbar_fill_start(); })));

    moreGames_ = &add<Sprite>({900, -120}, "Loading_Screen_More_Games_Button.png");
    moreGames_->run(pulse(0.5, 1.02f, 1));
    play_ = &add<Sprite>({674, -200}, "Loading_Screen_play_button.png");
}

void lodingscreen::progressbar_fill_start() {
    tick_.every(0.1);
}

void lodingscreen::progress_done() {
    bar_->setVisible(true);
    // Asked on every tick, even while the bar is filling, because the call itself does the loading
    // as soon as the settings file allows it.
    const bool isLoaded = progressIsLoaded();
    // Steps of 2 take an empty bar to 100 in 50 ticks of 0.1 seconds. The tick after that goes on
    // to the buttons.
    if (bar_->percentage() < 100) {
        bar_->setPercentage(bar_->percentage() + 2);
        return;
    }
    if (!isLoaded)
        return; // the buttons lead to the player's progress, which is not known yet
    // Until this point the timer keeps running with a full bar, so that a late settings file is
    // still noticed. Without the cancel, each further tick would start the buttons' moves again.
    tick_.cancel();
    moreGames_->run(moveTo(1, {900, 136}, Ease::BackOut));
    play_->run(moveTo(1, {674, 136}, Ease::BackOut));
}

Claim lodingscreen::onTouchBegan(Point point) {
    if (play_->box().contains(point)) {
        Vendaro::ShowOverlayAD();
        audio().play(tapSound);
        engine().replaceScene(MainScreen::createScene());
    }
    if (moreGames_->box().contains(point)) {
        audio().play(tapSound);
        Vendaro::showMoreApps();
    }
    return Claim::Follow;
}

} // namespace lumora
