/*
 * Builds both end-of-level pop-ups from one backdrop and button helper, and turns a press into a
 * change of scene. A button carries only its Choice; the static handlers look up the area and the
 * level at the press, not when the pop-up is built. Opening the pop-up for a completed level also
 * writes its stars to the settings before they are animated.
 */
#include "overlays/result_popup.h"

#include "shell/areas.h"
#include "shell/lettering.h"
#include "shell/level_select.h"
#include "shell/popup.h"

namespace lumora {
namespace {

int currentLevel() {
    // levelNumber is a pointer to member: the area names the field of `game` that holds its
    // current level.
    return game.*selectedArea().levelNumber;
}

} // namespace

ResultPopup::ResultPopup(std::string_view picture) {
    setVisible(false);
    add<Button>(canvasCentre, "exit_popup_bgk.png");
    add<Sprite>(canvasCentre, picture);
}

void ResultPopup::addButton(Point at, Choice choice, void (*onClick)(Choice)) {
    // Indexed by the value of Choice, so the order must match the enum.
    constexpr std::array images{"LF_level.png", "LF_retry.png", "LF_next.png"};
    const auto click = [choice, onClick] {
        audio().play("button_touch123k.mp3");
        onClick(choice);
    };
    add<Button>(at, images[static_cast<int>(choice)], when(TouchPhase::Ended, click)).zoomWhenPressed();
}

LevelFailedPopup::LevelFailedPopup() : ResultPopup("level_failed.png") {
    addButton({430, 330}, Choice::Levels, F_OnButtonClick);
    addButton({570, 330}, Choice::Retry, F_OnButtonClick);
}

void LevelFailedPopup::open() {
    audio().play("level fail.mp3");
    setVisible(true);
}

void LevelFailedPopup::F_OnButtonClick(Choice choice) {
    if (choice == Choice::Retry)
        selectedArea().openLevel(currentLevel());
    else
        engine().replaceScene(SubLevelScreen::createScene());
}

LevelCompletePopup::LevelCompletePopup() : ResultPopup("level_complete_use.png") {
    constexpr std::array<Point, 3> starPlaces{{{400, 435}, {512, 450}, {622, 435}}};
    for (std::size_t star = 0; star < stars_.size(); ++star) {
        stars_[star] = &add<Sprite>(starPlaces[star], "FW_star_1.png");
        // Stars start at no size, and open() lets the earned ones grow.
        stars_[star]->setScale(0);
    }
    addButton({350, 160}, Choice::Levels, W_OnButtonClick);
    addButton({500, 160}, Choice::Retry, W_OnButtonClick);
    addButton({650, 160}, Choice::Next, W_OnButtonClick);
    coinTotal_ = &add<Label>({500, 268}, std::to_string(game.Total_Coin), roundedFont(40));
}

void LevelCompletePopup::open() {
    audio().play("WInGAme.mp3");
    setVisible(true);
    // The label was filled when the level was built, and coins have been banked since.
    coinTotal_->setNumber(game.Total_Coin);

    settings().setInteger(selectedArea().starKey(currentLevel()), game.StarCount_Ship);
    settings().flush();

    // Three stars keep the player waiting for a second; fewer appear at once. The count indexes
    // stars_ below, so it must not exceed 3.
    const Seconds suspense = game.StarCount_Ship == 3 ? 1 : 0;
    for (int star = 0; star < game.StarCount_Ship; ++star)
        stars_[star]->run(sequence(delay(suspense), scaleTo(0.2, 1)));
}

// Next on the area's last level leads to the level list, as Levels does.
void LevelCompletePopup::W_OnButtonClick(Choice choice) {
    if (choice == Choice::Retry)
        selectedArea().openLevel(currentLevel());
    else if (choice == Choice::Next && currentLevel() < levelsPerArea)
        selectedArea().openLevel(currentLevel() + 1);
    else
        engine().replaceScene(SubLevelScreen::createScene());
}

} // namespace lumora
