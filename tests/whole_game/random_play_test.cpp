// A player who does anything at any moment, and what must hold all the same. For a long run:
//
//     LUMORA_RANDOM_MINUTES=150 build-sanitize/lumora-tests --gtest_filter='RandomPlay.*'
#include "platform/ad_bridge.h"
#include "shell/main_menu.h"
#include "support/game_fixture.h"
#include "whole_game/spending.h"

namespace lumora {
namespace {

// Feeds the whole game a random stream of taps, keys, rewards, pauses and stalls, and audits it
// after each action. A round enters a scene, acts at random, then lets the level run on to prove
// that it ends. The audit reads the game's events and keeps a ledger beside the game: coins
// received, loops sounding, endings heard and whether a video runs. These totals carry over from
// round to round, as one launch serves all the rounds of a seed.
constexpr const char* shopScene = "PurchseIteamView";

class RandomPlay : public GameTest, public testing::WithParamInterface<int> {
protected:
    /// Of game time, for each seed.
    static Seconds length() {
        const char* minutes = std::getenv("LUMORA_RANDOM_MINUTES");
        // Text that atof cannot read gives 0, and the test's loop then ends before its first
        // round.
        return 60 * (minutes ? std::atof(minutes) : 8);
    }

    void enterScene(int number) {
        if (number < std::ssize(areas))
            openLevel(areas[number], chance.between(1, levelsPerArea));
        else
            openScene(number == std::ssize(areas) ? levelScenes.tutorial : MainScreen::createScene);
    }

    void doAnything() {
        Engine& engine = play->engine();
        // The bounds are running totals out of a thousand: 401 to 650 is one action in four, 999
        // and 1000 a bare draw. Touch down, move and up are rolled apart, so a finger can stay
        // down across other actions or lift without having landed.
        const int roll = chance.between(1, 1000);
        if (roll <= 300)
            pass(chance.between(1, 30));
        else if (roll <= 400)
            playSensibly(chance.between(30, 240));
        else if (roll <= 650)
            play->tap(someTarget());
        else if (roll <= 800)
            play->tap(anywhere());
        else if (roll <= 850)
            engine.touchDown(someTarget());
        else if (roll <= 900)
            engine.touchMove(anywhere());
        else if (roll <= 940)
            engine.touchUp(someTarget());
        else if (roll <= 955)
            engine.keyReleased(chance.bit() ? backKey : otherKey);
        else if (roll <= 975)
            sendReward();
        else if (roll <= 985)
            visitBackground();
        else if (roll <= 998)
            closeWhatIsOpen();
        else
            engine.draw();
        audit();
    }

    /// Lets the level be, and sees that it still takes taps, falls silent and ends.
    void seeLevelThrough() {
        for (int second = 0; second < 600 && isInLevel() && !isOver(); ++second) {
            // Counts rounds of 60 frames in which nothing had to be closed. The check comes at
            // exactly 10, so its own tap is made once in a quiet stretch and not in each later
            // round.
            if (closeWhatIsOpen() || !isInLevel())
                quietSeconds = 0;
            else if (++quietSeconds == 10)
                expectQuietAndUnlocked();
            pass(60);
            audit();
        }
        ASSERT_TRUE(!isInLevel() || isOver()) << play->scene() << " does not end";
    }

    Random chance{static_cast<std::uint32_t>(GetParam())};
    Seconds played = 0;
    int quietSeconds = 0;

private:
    Point anywhere() { return {chance.around(512, 520), chance.around(384, 390)}; }

    /// The middle of something that is shown, rarely one of the buttons that lead out of the level.
    Point someTarget() {
        const std::vector<Seen> screen = play->look();
        const Seen& seen = screen.at(chance.between(0, static_cast<int>(screen.size()) - 1));
        // Four picks in five of the button that leaves the level become a random point, so that
        // levels are not cut short too often.
        return seen.content == "Exit_PopUp_YES.png" && chance.between(1, 5) > 1 ? anywhere() : seen.box.centre();
    }

    /// Frames of uneven length, with the odd stall.
    void pass(int frames) {
        for (int i = 0; i < frames; ++i) {
            const Seconds length =
                chance.between(1, 20) > 1 ? chance.around(0.017f, 0.012f) : chance.around(0.15f, 0.15f);
            play->step(1, length);
            // A frame above a quarter of a second counts as one frameInterval: a stall of 0.3 s
            // adds frameInterval, one of 0.2 s adds 0.2. Paused frames add nothing.
            played += play->engine().isPaused() ? 0 : length > 0.25 ? frameInterval : length;
        }
    }

    void playSensibly(int frames) {
        AutomaticPlayer player(*play);
        for (int i = 0; i < frames && play->scene() != shopScene && !player.takeTurn(); ++i) {
            pass(1);
            audit();
        }
    }

    void sendReward() {
        Vendaro::deliver(&VendaroRewardListener::onRewardAdLoaded);
        Vendaro::deliver(chance.bit() ? &VendaroRewardListener::onRewardAdFailedToLoad
                                      : &VendaroRewardListener::onRewardAdLoaded);
        Vendaro::deliver(&VendaroRewardListener::onUserEarnedReward);
        // A reward is worth 1000 coins only while a video runs, and the exchange clears the flag,
        // so a second reward for the same video adds nothing.
        received_ += std::exchange(isVideoRunning_, false) ? 1000 : 0;
        pass(1);
    }

    void visitBackground() {
        play->application().onBackground();
        play->tap(anywhere());
        play->step(chance.between(0, 30));
        play->application().onForeground();
    }

    bool closeWhatIsOpen() {
        for (const char* button :
             {"Exit_PopUp_NO.png", "target_start_btn.png", "close-btnvideonew.png", "purchsebuttonclose.png"}) {
            if (isShown(button)) {
                tapOn(button);
                return true;
            }
        }
        const bool isFitting = play->scene() == "ShoesFixview";
        if (isFitting)
            playSensibly(60);
        return isFitting;
    }

    bool isOver() { return isShown("level_failed.png") || isShown("level_complete_use.png"); }

    /// The tutorial waits for its taps for ever, and has a test of its own for that.
    bool isInLevel() {
        return play->scene() == shopScene || play->scene() == "ShoesFixview" || isShown("shop-button.png");
    }

    void expectQuietAndUnlocked() {
        EXPECT_EQ(loops_, 0) << "a looping sound was left on in " << play->scene();
        tapOn("QXPA_pc.png");
        EXPECT_EQ(timesHeard("product_clicked.mp3"), 1) << "the touch lock was left on in " << play->scene();
    }

    void audit() {
        for (const Event& event : play->takeEvents()) {
            EXPECT_NE(event.type, EventType::Missing) << event.name;
            loops_ += event.type == EventType::Loop ? 1 : event.type == EventType::Stop ? -1 : 0;
            received_ += event.name.starts_with("Total_Coin---") && event.name.ends_with(".000000") ? 10 : 0;
            isVideoRunning_ |= event.name == "RewardVideoAD";
            endings_ += event.name == "WInGAme.mp3" || event.name == "level fail.mp3" ? 1 : 0;
        }
        const std::string scene = play->scene();
        // A video left behind with the shop earns nothing later.
        isVideoRunning_ &= scene == shopScene;
        // Buying moves coins into upgrades and leaves the sum alone: 500 at the start and 1000
        // from a video make 1500, and after a purchase for 500 there are 1000 in hand and 500
        // spent.
        ASSERT_EQ(coinsReceived(settings()), received_);
        ASSERT_GE(settings().integer("TotalGameCoin"), 0);
        ASSERT_LE(endings_, 1) << scene << " ended twice";
        // The count is cleared once the result is off the screen, except in the shop, so a second
        // ending sound before that fails the check above.
        if (endings_ == 1 && scene != shopScene && !isOver())
            endings_ = 0;
        if (loops_ != 0) {
            ASSERT_TRUE(isShown("stock_bucket.png")) << "a looping sound is heard in " << scene;
        }
    }

    int received_ = 500;
    int loops_ = 0;
    int endings_ = 0;
    bool isVideoRunning_ = false;
};

TEST_P(RandomPlay, BreaksNothing) {
    constexpr int startingScenes = 7;
    options.seed = GetParam();
    options.bannerHeight = GetParam() % 2 ? "0" : "90";
    launch();
    // Starts at the seed, so seeds 0 to 6 begin with different scene numbers and seed 7 begins
    // with 0 again.
    for (int round = GetParam(); played < length() && !HasFailure(); ++round) {
        enterScene(round % startingScenes);
        for (int left = chance.between(20, 600); left > 0 && !HasFailure(); --left)
            doAnything();
        quietSeconds = 0;
        seeLevelThrough();
        if (isShown("Exit_PopUp_NO.png"))
            tapOn("Exit_PopUp_NO.png");
    }
}

INSTANTIATE_TEST_SUITE_P(, RandomPlay, testing::Range(0, 8));

} // namespace
} // namespace lumora
