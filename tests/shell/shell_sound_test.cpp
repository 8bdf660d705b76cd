// What the shell asks of the sound device beyond playing files, which the game's events do not show.
#include "shell/main_menu.h"
#include "support/game_fixture.h"

namespace lumora {
namespace {

using testing::_;
using testing::Property;

struct MockSpeaker : SoundOutput {
    MOCK_METHOD(void, loadEffect, (const std::filesystem::path&), (override));
    MOCK_METHOD(void, playEffect, (SoundId, const std::filesystem::path&, bool), (override));
    MOCK_METHOD(void, stopEffect, (SoundId), (override));
    MOCK_METHOD(void, stopEffects, (), (override));
    MOCK_METHOD(void, setMusicVolume, (float), (override));
};

auto IsFile(const char* name) {
    // Only the file's name is compared, so the folder that the sounds are loaded from does not
    // matter.
    return Property(&std::filesystem::path::filename, name);
}

class ShellSound : public GameTest {
protected:
    void launchOnSpeaker() {
        play.emplace(options, sdl::openOffscreen(options.surface, options.quality), std::move(owned_));
    }

private:
    std::unique_ptr<MockSpeaker> owned_ = std::make_unique<testing::NiceMock<MockSpeaker>>();

protected:
    // Declared after owned_, which must exist before this is bound. Moving the pointer into the
    // game leaves the mock where it is, so expectations can be set before and after the launch;
    // owned_ is then empty, which allows one launch per test.
    MockSpeaker& speaker = *owned_;
};

TEST_F(ShellSound, TheLaunchTurnsTheMusicDownAndPreloadsThreeEffects) {
    EXPECT_CALL(speaker, setMusicVolume(0.3f));
    for (const char* file : {"food_thrown_into_the_air_(towards_tray).mp3", "level fail.mp3", "WInGAme.mp3"})
        EXPECT_CALL(speaker, loadEffect(IsFile(file)));
    launchOnSpeaker();
}

TEST_F(ShellSound, TheShipsHornIsCutOffAfterThreeSeconds) {
    launchOnSpeaker();
    SoundId horn = 0;
    EXPECT_CALL(speaker, playEffect(_, IsFile("shipsound.mp3"), false)).WillOnce(testing::SaveArg<0>(&horn));
    openScene(MainScreen::createScene);
    // The matcher copies the value of horn when it is set up, so this must come after the scene
    // has played the horn. Three seconds at 60 frames each make frame 180.
    EXPECT_CALL(speaker, stopEffect(horn)).WillOnce([this] { EXPECT_EQ(play->frame(), 180); });
    play->wait(10);
}

TEST_F(ShellSound, LeavingALevelStopsItsEffectsButNotTheClickOfYes) {
    launchOnSpeaker();
    startLevel(poolArea, 1);
    tapOn("level_btn_new_fin.png");
    // The order is the point: stopping the effects after the click would silence the click as
    // well. With expectations set, any other effect played here fails the test.
    const testing::InSequence inOrder;
    EXPECT_CALL(speaker, stopEffects());
    EXPECT_CALL(speaker, playEffect(_, IsFile("tapbutton.mp3"), false));
    tapOn("Exit_PopUp_YES.png");
}

} // namespace
} // namespace lumora
