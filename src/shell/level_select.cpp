/*
 * Shows the ten levels of the chosen area and opens the one that is tapped. The constructor first
 * brings the stored stars into the game state, then builds a frame per level from them; the touch
 * handler asks the same isOpen as the drawing, so a frame that looks locked cannot be entered.
 */
#include "shell/level_select.h"

#include "engine/engine.h"
#include "engine/label.h"
#include "platform/banner_room.h"
#include "shell/area_select.h"
#include "shell/lettering.h"

namespace lumora {
namespace {

constexpr const char* tapSound = "product_clicked.mp3";
constexpr Color openTint{220, 251, 71};

// Element 0 is the place of level 1, hence the level - 1 at each use.
constexpr std::array<Point, levelsPerArea> framePlaces{{
    {191, 494},
    {350, 494},
    {514, 494},
    {672, 494},
    {834, 494}, //
    {190, 294},
    {350, 294},
    {514, 294},
    {672, 294},
    {834, 294}, //
}};

constexpr std::array<Point, 3> starPlaces{{{25.239237, 38.400127}, {61.295601, 24.000179}, {101.858994, 36.000187}}};

} // namespace

SubLevelScreen::SubLevelScreen() {
    showTopBanner(*this);
    add<Sprite>(canvasCentre, "SLS_BG_.png");
    add<Sprite>({512, 634, 5}, formatted("Sublevel_title_%d.png", area_.number));
    more_ = &add<Sprite>({200, 69}, "Main_moregames.png");
    more_->run(pulse(0.5, 1, 0.9f));
    back_ = &add<Sprite>({73, 73}, "BackButton.png");

    // Must come before the frames are built, since addFrame and isOpen read the stars from the
    // game state and not from the settings.
    area_.loadStars(area_.logsStars);
    for (int level = 1; level <= levelsPerArea; ++level)
        frames_.push_back(&addFrame(level));
}

Sprite& SubLevelScreen::addFrame(int level) {
    Sprite& frame = add<Sprite>(framePlaces[level - 1], "SLS_button-1.png");
    frame.setTint(openTint);
    // The lock is the same picture again, hiding the tint.
    if (!isOpen(level))
        frame.add<Sprite>({60.394184, 61}, "SLS_button-1.png");
    frame.add<Label>({57, 72}, std::to_string(level), plainFont(50));
    frame.add<Sprite>({62, 60}, "SLS_button-2.png");

    const int stars = (game.*area_.stars)[level];
    // Guards the index into starPlaces, which has room for three. A larger stored number draws no
    // stars, and zero or less leaves the loop at once.
    if (stars <= std::ssize(starPlaces)) {
        for (int star = 0; star < stars; ++star)
            frame.add<Sprite>(starPlaces[star], "SLS_star.png");
    }
    return frame;
}

bool SubLevelScreen::isOpen(int level) const {
    // Level 4 is open when level 3 has at least one star. Level 1 has none before it and is always
    // open; the test for it also keeps the unused element 0 from being read.
    return level == 1 || (game.*area_.stars)[level - 1] > 0;
}

Claim SubLevelScreen::onTouchBegan(Point point) {
    if (back_->box().contains(point)) {
        audio().play(tapSound);
        engine().replaceScene(LevelScreen::createScene());
    }
    if (more_->box().contains(point))
        audio().play(tapSound);
    for (int level = 1; level <= levelsPerArea; ++level) {
        if (isOpen(level) && frames_[level - 1]->box().contains(point)) {
            audio().play(tapSound);
            area_.openLevel(level);
        }
    }
    return Claim::Follow;
}

} // namespace lumora
