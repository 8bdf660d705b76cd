#include "overlays/result_popup.h"

#include "shell/areas.h"
#include "shell/lettering.h"
#include "shell/level_select.h"
#include "shell/popup.h"

namespace lumora {

ResultPopup::ResultPopup(std::string_view picture) {
    setVisible(false);
    add<Button>(canvasCentre, "exit_popup_bgk.png");
    add<Sprite>(canvasCentre, picture);
}

void ResultPopup::addButton(Point at, Choice choice) {
    constexpr std::array images{"LF_level.png", "LF_retry.png", "LF_next.png"};
    const auto choose = [choice] { OnButtonClick(choice); };
    add<Button>(at, images[static_cast<int>(choice)], when(TouchPhase::Ended, choose)).zoomWhenPressed();
}

void ResultPopup::OnButtonClick(Choice choice) {
    audio().play("button_touch123k.mp3");
    const Area& area = selectedArea();
    const int level = game.*area.levelNumber + (choice == Choice::Next ? 1 : 0);
    if (choice == Choice::Levels || level > levelsPerArea)
        engine().replaceScene(SubLevelScreen::createScene());
    else
        area.openLevel(level);
}

LevelFailedPopup::LevelFailedPopup() : ResultPopup("level_failed.png") {
    addButton({430, 330}, Choice::Levels);
    addButton({570, 330}, Choice::Retry);
}

void LevelFailedPopup::open() {
    audio().play("level fail.mp3");
    setVisible(true);
}

LevelCompletePopup::LevelCompletePopup() : ResultPopup("level_complete_use.png") {
    constexpr std::array<Point, 3> starPlaces{{{400, 435}, {512, 450}, {622, 435}}};
    for (std::size_t star = 0; star < stars_.size(); ++star) {
        stars_[star] = &add<Sprite>(starPlaces[star], "FW_star_1.png");
        stars_[star]->setScale(0);
    }
    addButton({350, 160}, Choice::Levels);
    addButton({500, 160}, Choice::Retry);
    addButton({650, 160}, Choice::Next);
    coinTotal_ = &add<Label>({500, 268}, std::to_string(game.Total_Coin), roundedFont(40));
}

void LevelCompletePopup::open() {
    audio().play("WInGAme.mp3");
    setVisible(true);
    coinTotal_->setNumber(game.Total_Coin);

    const Area& area = selectedArea();
    settings().setInteger(area.starKey(game.*area.levelNumber), game.StarCount_Ship);
    settings().flush();

    const Seconds suspense = game.StarCount_Ship == 3 ? 1 : 0;
    for (int star = 0; star < game.StarCount_Ship; ++star)
        stars_[star]->run(sequence(delay(suspense), scaleTo(0.2, 1)));
}

} // namespace lumora
