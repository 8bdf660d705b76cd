/*
 * Places the five area pictures away from their goals, slides them in, and turns a tap into the
 * next scene. The constructor reads the area and slide tables side by side, and the touch handler
 * turns a tapped frame's position back into an area number, so frames, slides and areas must share
 * one order.
 */
#include "shell/area_select.h"

#include "engine/engine.h"
#include "platform/ad_bridge.h"
#include "platform/banner_room.h"
#include "shell/areas.h"
#include "shell/level_select.h"
#include "shell/main_menu.h"

#include <algorithm>

namespace lumora {
namespace {

constexpr const char* tapSound = "tapbutton.mp3";

struct Slide {
    Point to;
    Point by;
};

constexpr std::array<Slide, areas.size()> slides{{
    {.to = {200.347717, 480.256378}, .by = {800, 0}},
    {.to = {519.676147, 480.256378}, .by = {0, -800}},
    {.to = {838.237061, 480.256378}, .by = {-800, 0}},
    {.to = {359.244324, 199.680237}, .by = {800, 0}},
    {.to = {675.50238, 199.680237}, .by = {-800, 0}},
}};

} // namespace

LevelScreen::LevelScreen() {
    showTopBanner(*this);
    // The pause pop-up picks its way out by this flag, so levels opened from here lead back to
    // level selection.
    game.demoredirectVar = false;

    add<Sprite>(canvasCentre, "QX_LS_BG-.png");
    for (const Area& area : areas) {
        const Slide& slide = slides[area.number - 1];
        Sprite& frame = add<Sprite>(slide.to - slide.by, formatted("QX_LS_LevelFrame_%d.png", area.number));
        frame.run(moveTo(1, slide.to, Ease::BackInOut));
        frames_.push_back(&frame);
    }
    tutorial_ = &add<Sprite>({934, 69}, "tutorialnewbutton.png");
    tutorial_->run(pulse(0.5, 1, 0.9f));
    back_ = &add<Sprite>({73, 73}, "BackButton.png");
}

Claim LevelScreen::onTouchBegan(Point point) {
    // The slides start together and last one second each, so the last frame speaks for all. Until
    // it rests, the two buttons ignore taps as well.
    const bool stillSliding = frames_.back()->isBusy();
    if (stillSliding)
        return Claim::Follow;

    const auto isHit = [point](const Sprite* sprite) { return sprite->box().contains(point); };
    if (isHit(back_)) {
        audio().play(tapSound);
        engine().replaceScene(MainScreen::createScene());
    } else if (isHit(tutorial_)) {
        audio().play(tapSound);
        engine().replaceScene(levelScenes.tutorial());
    } else if (const auto frame = std::ranges::find_if(frames_, isHit); frame != frames_.end()) {
        audio().play(tapSound);
        Vendaro::showInterstitialAds();
        // Must be set before the scene is made, because SubLevelScreen looks up its area while it
        // is constructed.
        game.LevelTypeSelect = areas[frame - frames_.begin()].number;
        engine().replaceScene(SubLevelScreen::createScene());
    }
    return Claim::Follow;
}

} // namespace lumora
