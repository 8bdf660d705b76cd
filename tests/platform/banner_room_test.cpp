/*
 * Checks how the game makes room for an advertising banner: the height comes from the Java side as
 * text, and the area screen squeezes its picture by the matching share of the surface. The tests
 * set the height, let game time run past the screen's repeated checks, then measure the background
 * or tap on it.
 */
#include "platform/ad_bridge.h"
#include "shell/area_select.h"
#include "support/game_fixture.h"

#include <climits>

namespace lumora {
namespace {

using testing::ElementsAre;

class BannerRoom : public GameTest {
protected:
    BannerRoom() { options.surface = {1920, 1080}; }

    float top() { return shown("QX_LS_BG-.png").box.top; }
    auto timesAsked() { return std::ranges::count(events(EventType::Ad), "bannerHeight"); }
};

TEST_F(BannerRoom, TheHeightIsTheNumberAtTheStartOfJavasText) {
    // Blanks and a sign may lead, reading stops at the first character that is no decimal digit,
    // text without a number gives 0, and overflow sticks at the int limits.
    const std::map<std::string, int> heights{
        {"90", 90},
        {" \t120", 120},
        {"50dp", 50},
        {"+7", 7},
        {"-5", -5},
        {"090", 90},
        {"0x10", 0},
        {"12.9", 12},
        {"", 0},
        {"-", 0},
        {"px50", 0},
        {"12345678901", INT_MAX},
        {"-123456789012345678901234567890", INT_MIN},
    };
    launch();
    for (const auto& [text, height] : heights) {
        play->setBannerHeight(text);
        EXPECT_EQ(Vendaro::getBannerHeight(), height) << '"' << text << '"';
    }
}

TEST_F(BannerRoom, IsMadeOncePerSceneAtTheFirstCheckThatFindsABanner) {
    openScene(LevelScreen::createScene);
    play->wait(2.1);
    play->setBannerHeight("135");
    play->wait(0.8);
    EXPECT_FLOAT_EQ(top(), 768);

    play->wait(0.2);
    const Rect box = shown("QX_LS_BG-.png").box;
    EXPECT_THAT((Point{box.left, box.bottom}), IsAt({0, 0}));
    EXPECT_THAT((Point{box.right, box.top}), IsAt({1024, 672}));

    // Had the height been read again, -270 / 1080 * 768 = -192 would have raised the top to 960,
    // as it does for the next scene.
    play->setBannerHeight("-270");
    play->wait(3);
    EXPECT_FLOAT_EQ(top(), 672);
    EXPECT_EQ(timesAsked(), 4);

    openScene(LevelScreen::createScene);
    EXPECT_FLOAT_EQ(top(), 960);
}

TEST_F(BannerRoom, TouchesFollowTheSqueezedPicture) {
    options.bannerHeight = "540";
    openScene(LevelScreen::createScene);
    play->wait(1.1);
    // Half the surface is banner, so the frame usually at y = 480 now lies at 240, and its old
    // place is empty.
    play->tap({200, 480});
    EXPECT_EQ(play->scene(), "LevelScreen");

    play->tap({200, 240});
    EXPECT_TRUE(isShown("Sublevel_title_1.png"));
}

TEST_F(BannerRoom, TheCheckRestartsStoppedMusicUnlessTheGameIsPaused) {
    options.bannerHeight = "135";
    openScene(LevelScreen::createScene);
    forget();
    play->wait(2);
    play->engine().audio().pause();
    play->engine().pause();
    play->wait(2);
    EXPECT_THAT(events(EventType::Music), ElementsAre());

    // The height was there from the opening, yet the check still looks after the music.
    play->engine().resume();
    play->wait(1);
    EXPECT_THAT(events(EventType::Music), ElementsAre("MM_Bg.mp3"));
}

} // namespace
} // namespace lumora
