// The tutorial's script: what is said and pointed at and when, which taps count, and how it ends.
#include "levels/tutorial/tutorial.h"
#include "support/game_fixture.h"

#include <random>

namespace lumora {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Scene positions that serve twice: the tests tap them, and they are compared with the point the
// tutorial is asking for. A layout change must therefore be carried over here.
constexpr Point yes{622, 564}, no{702, 564}, continueButton{638, 530};
constexpr Point coconut{987.04, 210}, cookies{988.85, 142.8}, redBook{1000.97, 320.51};
constexpr Point leaf{793.72, 27.65}, bun{648.64, 35.84}, cupcake{492.17, 32.4}, candy{563.38, 30};
constexpr Point bubble{619, 362}, body{617, 200}, cashDesk{805.23, 206.85}, topOfTray{55, 248};
// Goods that the script does not ask for. They are tapped as distractions.
constexpr Point otherGoods[]{{998, 371}, {993, 67}, {948, 26}, {875, 26}, {717, 27}};

constexpr const char* click = "product_clicked.mp3";
constexpr const char* listen = "OK,listen carefully.";
constexpr const char* takeOrder = "First we take the order...";
constexpr const char* handOver = "...next we hand it over.";
constexpr const char* greeting = "Good day, how are you?";
constexpr const char* payment = "Don't dorget payment...";
constexpr const char* trayIsFull = "You Can't Add More Items. Please Delete";

/// A time is known to a frame for each of the waits that add up to it.
auto IsAbout(Seconds time) {
    return testing::DoubleNear(time, 3 * frameInterval);
}

// SetUp has already opened the tutorial when a test body begins. A test that needs other stored
// settings must launch the game and open the scene again.
class Tutorial : public GameTest {
protected:
    void SetUp() override { openScene(DemoScreen::createScene); }

    // Looks at the screen afresh on each call, so two calls with play in between may differ. Empty
    // while nothing is being asked for.
    std::optional<Point> invitation() { return invitationOn(play->look()); }

    /// Does as the tutorial says until the condition holds.
    void followUntil(const std::function<bool()>& condition) {
        // The condition is checked before the tap, so a step that fulfils it is left untapped for
        // the test to deal with. It is checked again afterwards because the tap itself may have
        // fulfilled it.
        waitUntil([&] {
            if (const auto point = invitation(); point && !condition())
                play->tap(*point);
            return condition();
        });
    }

    // Returns with the target asked for but not yet tapped. The optional is tested before it is
    // dereferenced, as there are moments without an invitation.
    void followUntilAskedFor(Point target) {
        followUntil([&] { return invitation() && testing::Value(*invitation(), IsAt(target)); });
    }

    /// The caption on a card, or nothing if both are closed.
    std::string caption() {
        // Labels at x 500 or less are passed over, and the first one beyond that wins.
        for (const Seen& seen : play->look()) {
            if (seen.kind == "label" && seen.at.x > 500)
                return seen.content;
        }
        return "";
    }

    // The numbers keep the tray's order. In the script 1 is the coconut, 8 the bun with its leaf,
    // 2 the cookies, 12 the candy and 11 the cupcake.
    std::vector<int> carried() {
        std::vector<int> numbers;
        for (const LevelView::Good& good : view().tray)
            numbers.push_back(good.number);
        return numbers;
    }

    /// The numbers of the voice lines that have been heard, in order.
    std::string linesHeard() {
        std::string numbers;
        for (const std::string& file : events(EventType::Sound)) {
            // Takes the one character after the first underscore, so a name starting with
            // DemoSound_5 adds "5". A line number of two digits would lose its second.
            if (file.starts_with("DemoSound_"))
                numbers += file[file.find('_') + 1];
        }
        return numbers;
    }

    // Every skeleton on screen except those with "main" in their name, which leaves out the girl
    // who serves.
    std::vector<Seen> customers() {
        std::vector<Seen> screen = play->look();
        std::erase_if(screen, [](const Seen& seen) {
            return seen.kind != "skeleton" || seen.content.find("main") != std::string::npos;
        });
        return screen;
    }
};

TEST_F(Tutorial, AFirstRunTakenAsInvitedEndsInAreaSelectionWith700Coins) {
    launch({{"PoolpurchaseIteam1", 3}, {"PoolpurchaseIteam2", 3}});
    openScene(DemoScreen::createScene);
    EXPECT_TRUE(isShown("FoodTable_1_09.png") && isShown("QXPA_WaterMachine_01.png"));
    EXPECT_FALSE(isShown("shop-button.png"));

    ASSERT_TRUE(AutomaticPlayer(*play).takeTutorial());
    EXPECT_EQ(play->scene(), "LevelScreen");
    EXPECT_EQ(linesHeard(), "123456745678");
    EXPECT_EQ(timesHeard("customer_orders.mp3"), 12 + 1 + 2); // each line, the silent one, each order
    EXPECT_EQ(timesHeard("no_Stock.mp3"), 1);
    // The 500 coins at the start plus 100 from each of the two customers. The second run below
    // adds another 200 and ends at 900.
    EXPECT_EQ(flushed("TotalGameCoin"), 700);
    EXPECT_EQ(flushed("ShipTotalStar1"), 0);
    EXPECT_EQ(game.LevelTypeSelect, 1);

    play->wait(1.1);
    tapOn("tutorialnewbutton.png");
    ASSERT_TRUE(AutomaticPlayer(*play).takeTutorial());
    EXPECT_EQ(flushed("TotalGameCoin"), 900);
}

// Walks through the script row by row. For each row it waits for the invitation, checks the time
// since the last tap, idles, compares the whole situation, makes all the wrong taps and finally
// the right one.
TEST_F(Tutorial, EachStepComesOnTimeAndTakesOnlyItsOwnTap) {
    struct Beat {
        Seconds after; ///< the last tap
        // The spot being asked for. The other fields describe the scene while it is asked for, so
        // they show the effect of the previous row's tap: the first bubble row has {1} on the tray
        // because the coconut was tapped just before.
        Point target;
        std::string caption;
        Point herPlace;
        std::vector<int> tray;
        // How far the hand's position lies above the target; it is also 20 to the left. The cash
        // desk needs 45.
        float handHeight = 25;
    };
    // The terms of a sum are the waits and walks that follow one another. The first coconut, for
    // instance, is due 0.7 + 1 + 3.333 + 1.5 + 1.5 = 8.033 seconds after the tap on the continue
    // button.
    const Beat beats[]{
        {2.7, continueButton, listen, {633, 293}},
        {2.7, continueButton, "When people come into the ship so serve them with a smile.", {633, 293}},
        {0.7 + 1 + 3.333 + 1.5 + 1.5, coconut, takeOrder, {633, 293}},
        {1.141 + 0.5 + 0.5, bubble, handOver, {913, 124}, {1}},
        {0.487 + 1 + 2, continueButton, greeting, {618, 78}},
        {0.7 + 0.5, cashDesk, payment, {618, 78}, {}, 45},
        {0.283 + 0.1 + 1 + 1 + 3.667 + 0.5 + 1.5, bun, takeOrder, {816, 63}},
        {0.33 + 1.5, leaf, takeOrder, {648, 0}},
        {0.197 + 0.5, bubble, handOver, {786, 0}, {8}},
        {0.094 + 1 + 2, continueButton, greeting, {720, 79.2}},
        {0.7 + 0.5, cashDesk, payment, {720, 79.2}, {}, 45},
        {0.137 + 0.1 + 1 + 1 + 1.5, cookies, "", {816, 63}},
        {0.157, candy, "", {913, 50}, {2}},
        {0.559 + 1.5, cupcake, "", {564, 0}, {2, 12}},
        {0.114 + 1.5, redBook, "", {484, 0}, {2, 12, 11}},
        {0.991 + 0.5, topOfTray, trayIsFull, {940, 254}, {2, 12, 11}},
    };
    // The customer's body is missing on purpose from the wrong taps: a tap there serves the order
    // as the bubble does, so it would count.
    std::vector<Point> everywhere{yes,  no,  continueButton, coconut, cookies,  redBook,
                                  leaf, bun, cupcake,        candy,   cashDesk, topOfTray};
    everywhere.insert(everywhere.end(), std::begin(otherGoods), std::end(otherGoods));
    everywhere.push_back(bubble);

    play->wait(3.5);
    play->tap(yes);
    play->wait(0.25);
    // Starts at 0.25 because the wait just above already belongs to the first row's 2.7 seconds.
    for (Seconds waited = 0.25; const Beat& beat : beats) {
        SCOPED_TRACE(&beat - beats);
        waited += waitUntil([&] { return invitation() && testing::Value(*invitation(), IsAt(beat.target)); });
        // Resets the count for the next row. The 40 idle seconds below come before this row's
        // closing tap, so they are not part of any measured time.
        EXPECT_THAT(std::exchange(waited, 0), IsAbout(beat.after));

        play->wait(40); // nobody loses patience, and no money is lost
        EXPECT_EQ(caption(), beat.caption);
        EXPECT_THAT(*view().idleAt, IsAt(beat.herPlace));
        EXPECT_EQ(carried(), beat.tray);
        if (beat.target == continueButton)
            EXPECT_FALSE(isShown("Hand_Indication.png"));
        else
            EXPECT_THAT(shown("Hand_Indication.png").at, IsAt(beat.target + Point{-20, beat.handHeight}));

        // Clears the record so that a sound found after the wrong taps can only come from them.
        // Silence is the sign that none of them counted.
        forget();
        for (const Point point : everywhere) {
            if (point != beat.target)
                play->tap(point);
        }
        EXPECT_THAT(events(EventType::Sound), IsEmpty());
        play->tap(beat.target);
    }
    EXPECT_THAT(events(EventType::Sound), ElementsAre("remove_item_from_tray.mp3"));
    EXPECT_THAT(waitFor("tutorialnewbutton.png"), IsAbout(1.2));
}

TEST_F(Tutorial, ButtonsTakeOneTapAndOnlyOnceTheyAreFullyThere) {
    // The question is up after 3 seconds, but its buttons do not answer until 0.2 seconds later,
    // so these first two taps must stay without a click.
    EXPECT_THAT(waitFor("I could give you a quick tutorial"), IsAbout(3));
    play->tap(yes);
    play->tap(no);
    EXPECT_EQ(timesHeard(click), 0);

    play->wait(0.2);
    EXPECT_THAT(shown("DS_yes.png").at, IsAt(yes, 40));
    // Slightly off the centre of "yes" but still on it. The "no" that follows comes too late, as
    // the question has been answered.
    play->tap({610, 570});
    play->tap(no);
    play->step();
    EXPECT_THAT(shown("Touch_ani_01.png").at, IsAt({610, 570}));
    play->wait(0.15);
    EXPECT_FALSE(isShown("Touch_ani_03.png") || isShown("Touch_ani_04.png"));

    waitFor(listen);
    play->wait(1.9);
    play->tap(continueButton);
    // This one click is still that of "yes". The continue button answers 2 seconds after its text
    // appears, and only 1.9 have passed.
    EXPECT_EQ(timesHeard(click), 1);
    play->wait(0.1);
    play->tap({680, 535});
    play->tap({680, 535});
    play->step();
    EXPECT_EQ(timesHeard(click), 2);
    // The tap was 42 to the right of the centre, yet the touch effect sits on the button's own
    // position. For "yes" above it was at the finger.
    EXPECT_THAT(shown("Touch_ani_01.png").at, IsAt(continueButton));
}

TEST_F(Tutorial, NoAndThePausePopupLeadToAreaSelection) {
    // Just past the 3.2 seconds after which the question takes an answer.
    play->wait(3.3);
    play->tap(no);
    EXPECT_EQ(play->scene(), "LevelScreen");
    EXPECT_EQ(game.LevelTypeSelect, 1);

    openScene(DemoScreen::createScene);
    followUntilAskedFor(coconut);
    play->engine().keyReleased(otherKey);
    EXPECT_FALSE(play->engine().isPaused());
    play->engine().keyReleased(backKey);
    tapOn("Exit_PopUp_YES.png");
    EXPECT_EQ(play->scene(), "LevelScreen");
    // Nobody has paid by the time the coconut is asked for, so the starting 500 are unchanged.
    EXPECT_EQ(flushed("TotalGameCoin"), 500);
}

TEST_F(Tutorial, BothCustomersStandOnOneSpotAndOnlyTheFirstServeClosesTheCard) {
    // The second pass carries on in the same run of the tutorial, and so meets the second
    // customer.
    for (const bool isFirst : {true, false}) {
        followUntilAskedFor(bubble);
        play->wait(1);
        ASSERT_EQ(customers().size(), 1);
        EXPECT_THAT(customers().front().at, IsAt({618, 129}));
        EXPECT_EQ(view().bubbles.at(0).wish, isFirst ? 1 : 8);

        // Serves by way of the body instead of the bubble that is being asked for.
        send(body);
        play->wait(0.6);
        EXPECT_TRUE(isShown("QXPA_Money.png"));
        EXPECT_EQ(caption(), isFirst ? "" : handOver);

        followUntilAskedFor(cashDesk);
        send(cashDesk);
        const auto hasReachedStairs = [this] {
            return std::ranges::any_of(customers(), [](const Seen& seen) { return seen.animation == "Back_walk_ani"; });
        };
        // The first customer takes 0.1 + 1 + 1.667 = 2.767 seconds to turn up the stairs, the
        // second 2.1.
        EXPECT_THAT(waitUntil(hasReachedStairs), IsAbout(0.1 + 1 + (isFirst ? 1.667 : 1)));
        // Customers of the tutorial are not entered in the level's own counts, although their
        // coins do reach the total.
        EXPECT_EQ(game.ShipCustomerServerd + game.levelCoin, 0);
    }
}

TEST_F(Tutorial, SheGoesRoundTheCornerToTheBunWhileTheRingStaysOnIt) {
    followUntilAskedFor(bun);
    play->tap(bun);
    play->wait(0.2);
    const Seen her = shown("Side_walk_main_girl_Making1.json");
    EXPECT_TRUE(her.isMirrored);
    // She stands at {816, 63} and moves at 700 a second. Going down 63 takes 0.09 seconds, which
    // leaves 0.11 of the 0.2 for the way left: 816 - 77 = 739. The whole way to {648, 0} takes the
    // 0.33 seconds listed for the leaf above.
    EXPECT_THAT(her.at, IsAt({816 - 0.11 * 700, 0}, 1));
    EXPECT_THAT(invitation(), testing::Optional(IsAt(bun)));

    play->wait(0.7);
    EXPECT_TRUE(isShown("ThinkingPopup_Burger.png"));
    // Only 0.9 seconds after the tap on the bun, while the ring is due on the leaf after 1.83. The
    // leaf must be accepted all the same.
    send(leaf); // before the ring has come
    play->step();
    EXPECT_TRUE(isShown("ThinkingPopup_Leaf .png"));
}

TEST_F(Tutorial, ASecondCoconutGoesOnTheTrayWithoutRepeatingTheLine) {
    followUntilAskedFor(coconut);
    forget();
    send(coconut);
    play->wait(0.2);
    send(coconut);
    play->wait(1);
    EXPECT_THAT(carried(), ElementsAre(1, 1));
    // The record was cleared before the first coconut, so this single 5 covers both of them.
    EXPECT_EQ(linesHeard(), "5");
}

TEST_F(Tutorial, PayingBeforeBeingAskedSparesTheReminder) {
    followUntil([this] { return caption() == greeting && invitation(); });
    play->tap(continueButton);
    play->tap(cashDesk);
    forget();
    // The reminder would come 0.7 + 0.5 = 1.2 seconds after the continue button, and the next
    // request about 8 seconds after the payment. Three seconds thus show that the first is dropped
    // without running into the second.
    play->wait(3);
    EXPECT_EQ(caption(), "");
    EXPECT_EQ(invitation(), std::nullopt);
    EXPECT_EQ(linesHeard(), "");
    EXPECT_EQ(flushed("TotalGameCoin"), 600);
}

TEST_F(Tutorial, FranticTappingNeitherStallsNorSkipsAStepNorChangesTheCoins) {
    // "No" is left out because it would end the tutorial at once.
    std::vector<Point> targets{yes,     continueButton, coconut, cookies, redBook,  leaf,      bun,
                               cupcake, candy,          bubble,  body,    cashDesk, topOfTray, {55, 100}};
    targets.insert(targets.end(), std::begin(otherGoods), std::end(otherGoods));

    for (unsigned seed = 1; seed <= 14; ++seed) {
        SCOPED_TRACE(seed);
        options.seed = seed;
        launch({{"TotalGameCoin", 500}});
        openScene(DemoScreen::createScene);

        // From a tap every other frame to dozens in each, at an even or a stuttering frame rate.
        std::mt19937 dice(seed);
        // The limit doubles from seed to seed, from 1 up to 64, and each limit gets two seeds.
        // With a limit of 1 a frame has no tap or one, hence a tap every other frame on average.
        const unsigned mostTaps = 1u << (seed % 7);
        // Every third seed stretches each step to between 1 and 15 frame intervals.
        const unsigned longestFrame = seed % 3 == 0 ? 15 : 1;
        const auto isOver = [this] { return play->scene() != "DemoScreen"; };
        // The cap turns a stalled tutorial into a failed assertion below instead of an endless
        // loop.
        for (int frame = 0; frame < 20000 && !isOver(); ++frame) {
            for (auto taps = dice() % (mostTaps + 1); taps > 0; --taps)
                play->tap(targets[dice() % targets.size()]);
            play->step(1, frameInterval * static_cast<double>(1 + dice() % longestFrame));
        }

        ASSERT_EQ(play->scene(), "LevelScreen");
        // Either 7 may be missing, since paying before the reminder suppresses it.
        EXPECT_THAT(linesHeard(), testing::MatchesRegex("1234567?4567?8"));
        EXPECT_EQ(timesHeard("remove_item_from_tray.mp3"), 1);
        EXPECT_GE(timesHeard("Grab Newspaper.mp3"), 7);
        EXPECT_EQ(flushed("TotalGameCoin"), 700);
        EXPECT_EQ(std::ranges::count(events(EventType::Ad), "bannerAdTop"), 2) << "the tutorial ends once";
    }
}

} // namespace
} // namespace lumora
