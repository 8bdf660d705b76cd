/*
 * Checks the praise voices, the pointing hand and the particle bursts of the hint layer. A burst
 * ends up in the same round of voices as direct praise, so both obey the rule that a voice is not
 * interrupted. The tests call the layer directly, advance the clock, and read the result from the
 * recorded sounds and from the hand's place, size and opacity.
 */
#include "overlays/stage.h"

namespace lumora {
namespace {

using testing::ElementsAre;

constexpr const char* hand = "Hand_Indication.png";

class Hints : public StageTest {
protected:
    void SetUp() override { launch(); }
};

TEST_F(Hints, PraiseGoesRoundTenVoicesAcrossScenesAndNeverTalksOverItself) {
    Stage& stage = openStage();
    // A voice blocks the next for 1.6 seconds. The call at 1.55 is therefore dropped without using
    // up a voice, and the next pass comes just in time.
    for (int i = 0; i < 11; ++i) {
        stage.hints.Appriciation();
        play->wait(1.55);
        stage.hints.Appriciation();
        play->wait(0.05);
    }
    stage.hints.Appriciation();
    EXPECT_THAT(events(EventType::Sound),
                ElementsAre("amazing.mp3", "awesome.mp3", "perfect.mp3", "fantastic.mp3", "great.mp3", "welldone.mp3",
                            "wonderful.mp3", "you_are_very_telented.mp3", "you_have_got_skills.mp3", "excellent.mp3",
                            "amazing.mp3", "awesome.mp3"));

    // A new stage goes on with the third voice, so the place in the round outlives the layer.
    openStage().hints.Appriciation();
    EXPECT_THAT(events(EventType::Sound), ElementsAre("perfect.mp3"));
}

TEST_F(Hints, TheHandGrowsAfterItsDelayAndPulsesUntilItIsHidden) {
    Hand_Indication& hints = openStage().hints;
    hints.TapEffect({400, 300}, 1, 0.8f, endlessly, 220);
    EXPECT_NEAR(waitFor(hand), 1, 0.02);
    // A minute on, the pulse must still run between 0.7 and 0.8, with 0.3 seconds from one to the
    // other.
    play->wait(60.3 - frameInterval);
    EXPECT_NEAR(hints.hand().scale().x, 0.7, 0.001);
    play->wait(0.3);
    EXPECT_NEAR(hints.hand().scale().x, 0.8, 0.001);
    EXPECT_THAT(shown(hand).at, IsAt({400, 300}));
    EXPECT_EQ(shown(hand).opacity, 255);

    hints.HideHand();
    play->wait(1);
    EXPECT_FALSE(isShown(hand));
}

TEST_F(Hints, TheHandGlidesAndFadesAsOftenAsItIsTold) {
    openStage().hints.OneWayMove({300, 300}, {500, 400}, 0, 0.5, 1, 3);
    play->wait(0.25);
    EXPECT_EQ(shown(hand).opacity, 0);
    for (int pass = 0; pass < 3; ++pass) {
        // A pass takes 1.5 seconds: a glide of 1, then a fade of 0.5. The samples fall in the
        // middle of the glide and in the middle of the fade, where the opacity is about half of
        // 255.
        play->wait(0.75);
        EXPECT_THAT(shown(hand).at, IsAt({400, 350}));
        EXPECT_EQ(shown(hand).opacity, 255);
        play->wait(0.75);
        EXPECT_THAT(shown(hand).at, IsAt({500, 400}));
        EXPECT_NEAR(shown(hand).opacity, 128, 2);
    }
    play->wait(0.25);
    EXPECT_FALSE(isShown(hand));
}

TEST_F(Hints, ABurstWaitsThenChimesAndPraisesUnlessAVoiceIsSpeaking) {
    Hand_Indication& hints = openStage().hints;
    hints.Particle({500, 400}, 1, 0.5, "torvel_waterFlash.plist");
    play->wait(0.45);
    EXPECT_TRUE(play->events().empty());
    play->wait(0.25);
    EXPECT_THAT(shown("torvel_waterFlash.plist").at, IsAt({500, 400}));

    // The first burst's voice is still speaking, so this one adds its chime but no praise.
    hints.Particle({200, 400}, 1, 0, "torvel_waterFlash.plist");
    play->step();
    EXPECT_THAT(allEvents(), ElementsAre("tool_complete.mp3", "amazing.mp3", "tool_complete.mp3"));
}

} // namespace
} // namespace lumora
