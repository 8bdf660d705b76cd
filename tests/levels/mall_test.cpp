// What is the shopping mall's own: its walks and wishes, the fitting room's curtain and the shoe fitting.
#include "levels/mall/shoe_fitting.h"
#include "support/game_fixture.h"

#include <set>
#include <stdexcept>

namespace lumora {
namespace {

using testing::Contains;
using testing::ElementsAre;
using testing::IsEmpty;

// Timed checks allow two and a half frames either way, because a wait can notice a change only at
// a frame.
constexpr Seconds slack = 2.5 * frameInterval;

// Bubble positions double as the names of places: they are compared with ==, so they must match
// the level's coordinates exactly.
constexpr Point fittingRoomBubble{961, 627};
constexpr Point shoeSeatBubble{172, 266};
constexpr Point cashDesk{888, 179};

constexpr const char* throwSound = "food_thrown_into_the_air_(towards_tray).mp3";
constexpr const char* downArrow = "down_aerrowSVD.png";
constexpr const char* leftArrow = "left_aerrowSVD.png";

// The helpers build on one another: starting a level, awaiting a customer at a wanted place,
// serving there, and repeating that until a shoe has to be fitted. Places come up by chance, so a
// helper may open the level many times, and whatever a test has set up in an earlier level is gone
// afterwards.
class Mall : public GameTest {
protected:
    // Both counters are overwritten after the level has opened and before start is tapped. A count
    // of 0 gives an empty mall for tests of her walks, and 1000 a supply that outlasts a long
    // watch.
    void startWithCustomers(int count) {
        openLevel(mallArea, 1);
        game.TotalCustmerEnter = game.TotalCharatcer = count;
        waitFor("target_start_btn.png");
        tapOn("target_start_btn.png");
        // Taps are ignored for the first half second after start, so callers may tap as soon as
        // this returns.
        play->wait(0.5);
    }

    /// Starts levels of one customer until that one orders at `bubble`. Returns how long the walk there took.
    Seconds awaitCustomerAt(Point bubble) {
        for (int attempt = 0; attempt < 200; ++attempt) {
            startWithCustomers(1);
            // With a single customer the first bubble is the only one. The time starts after the
            // half second in startWithCustomers, so expected walks leave that half second out.
            const Seconds walk = waitUntil([this] { return !view().bubbles.empty(); });
            if (view().bubbles.front().at == bubble)
                return walk;
        }
        throw std::runtime_error("nobody orders at " + testing::PrintToString(bubble));
    }

    /// Fetches the wish, and returns in the frame in which it is handed over.
    void serveCustomerAt(Point bubble) {
        awaitCustomerAt(bubble);
        send(view().sourceOf(*view().bubbles.front().wish));
        play->wait(0.1);
        // Fetching the good has already played the throw sound. Without forgetting it, the wait
        // below would end at once instead of at the hand-over.
        forget();
        play->tap(bubble);
        waitUntil([this] { return timesHeard(throwSound) == 1; });
    }

    void enterShoeFitting() {
        // About half of the shoes served lead to a fitting, so twenty failures in a row mean a
        // real fault rather than bad luck.
        for (int attempt = 0; attempt < 20; ++attempt) {
            serveCustomerAt(shoeSeatBubble);
            if (play->scene() == "ShoesFixview")
                return;
        }
        throw std::runtime_error("no shoe is ever fitted");
    }

    static bool isAssistant(const Seen& seen) { return seen.content.starts_with("shoping_"); }
    // Any skeleton that isn't the assistant counts as a customer, so a new kind of animated figure
    // in the mall would need excluding here.
    static bool isCustomer(const Seen& seen) { return seen.kind == "skeleton" && !isAssistant(seen); }

    Seen first(bool (*matches)(const Seen&)) {
        const std::vector<Seen> screen = play->look();
        // If nothing matches, the index equals the size of the list and at() throws, so a missing
        // figure fails the test instead of reading past the end.
        return screen.at(std::ranges::find_if(screen, matches) - screen.begin());
    }

    // Relies on look() listing things from back to front: the earlier one is behind. The file has
    // to be on screen, since a missing one is taken as the end of the list, behind which any
    // customer would seem to stand.
    bool customerIsBehind(std::string_view file) {
        const std::vector<Seen> screen = play->look();
        return std::ranges::find_if(screen, isCustomer) < std::ranges::find(screen, file, &Seen::content);
    }

    /// Taps, and spells the poses she strikes until she is done: Front, Back, Side, Mirrored, in lower case for a grab.
    std::string posesOnTheWayTo(Point point) {
        // A pose outside this table makes at() throw, so an unexpected animation fails the test.
        // Mirrored poses are not looked up; they are all spelled M.
        static const std::map<std::string, char> letters{{"Front_walk_ani", 'F'},
                                                         {"Back_walk_ani", 'B'},
                                                         {"Side_walk_ani", 'S'},
                                                         {"Front_hand_ani", 'f'},
                                                         {"Side_hand_ani", 's'}};
        std::string poses;
        play->tap(point);
        // Steps once before the first check, so that the tap has taken effect and idleAt no longer
        // holds her old standing place. It stays empty while she walks or grabs.
        for (play->step(); !view().idleAt; play->step()) {
            const Seen her = first(isAssistant);
            const char pose = her.isMirrored ? 'M' : letters.at(her.animation);
            // Notes changes of pose rather than frames: twenty frames of side walk and ten of side
            // grab give "Ss".
            if (!poses.ends_with(pose))
                poses += pose;
        }
        return poses;
    }
};

TEST_F(Mall, SheWalksInForThreeSecondsAndTapsCountFromHalfASecondAfterStart) {
    openLevel(mallArea, 1);
    EXPECT_NEAR(waitFor("target_start_btn.png"), 3, slack);
    EXPECT_THAT(*view().idleAt, IsAt({610, 69}));

    tapOn("target_start_btn.png");
    // The tap at 0.45 seconds must go unheard and the one at 0.5 must count, which pins the limit
    // to within 0.05 seconds.
    play->wait(0.45);
    play->tap(cashDesk);
    EXPECT_EQ(timesHeard("product_clicked.mp3"), 0);
    play->wait(0.05);
    play->tap(cashDesk);
    EXPECT_EQ(timesHeard("product_clicked.mp3"), 1);
}

TEST_F(Mall, CustomersWalkToTheirPlacesAndOutToTheRight) {
    const struct {
        Point bubble;
        Seconds walkIn;
        Point rest;
        const char* animation;
        // The legs of the way out added up, in points. From the fitting room they are 55 + 260 +
        // 305 = 620.
        double wayOut;
    } places[]{
        {fittingRoomBubble, 4.933, {954, 570}, "Front_normal_ani", 55 + 260 + 305},
        {shoeSeatBubble, 5.870, {186, 87}, "Side_Sit_ani", 424 + 168 + 590},
        {{307, 449}, 5.422, {310, 253}, "Front_sit_ani", 80 + 300 + 82 + 590},
        {{415, 449}, 5.033, {415, 253}, "Front_sit_ani", 80 + 195 + 82 + 590},
        {{520, 449}, 4.626, {525, 253}, "Front_sit_ani", 80 + 85 + 82 + 590},
        {{680, 350}, 4.407, {685, 142}, "Front_normal_ani", 515},
        {{785, 350}, 4.722, {770, 142}, "Front_normal_ani", 430},
    };
    for (const auto& place : places) {
        SCOPED_TRACE(testing::PrintToString(place.bubble));
        EXPECT_NEAR(awaitCustomerAt(place.bubble), place.walkIn, slack);
        EXPECT_THAT(first(isCustomer).at, IsAt(place.rest));
        EXPECT_EQ(first(isCustomer).animation, place.animation);

        // Drops the sounds heard up to the order, so that the count below starts from zero.
        forget();
        waitUntil([this] { return timesHeard("customer_orders.mp3") == 1; }); // out of patience
        // The way out is walked at 270 points a second after a fixed 2 seconds. For the fitting
        // room that is 2 + 620 / 270, about 4.3 seconds. The level fails once its one customer has
        // gone.
        EXPECT_NEAR(waitUntil([this] { return timesHeard("level fail.mp3") == 1; }), 2 + place.wayOut / 270, slack);
    }
}

TEST_F(Mall, WishesGoByThePlaceAndOnlyGirlsTryThingsOn) {
    // The seven places differ in x, so x alone serves as the key, for bubbles as well as for
    // resting customers.
    std::map<float, std::set<int>> wishesByBubbleX;
    std::map<float, std::set<bool>> isGirlByRestX;
    startWithCustomers(1000);
    // Wishes are drawn by chance and the sets are compared exactly, so the watch must be long
    // enough for each permitted wish to turn up. Shortening it makes the test fail now and then.
    for (int look = 0; look < 1000; ++look) {
        play->step(12, 0.25);
        for (const LevelView::Bubble& bubble : view().bubbles)
            wishesByBubbleX[bubble.at.x].insert(*bubble.wish);
        for (const Seen& seen : play->look()) {
            // Walkers are left out because their x belongs to no place.
            if (isCustomer(seen) && !seen.animation.ends_with("walk_ani"))
                isGirlByRestX[seen.at.x].insert(seen.content.find("girl") != std::string::npos);
        }
    }

    const std::set seated{1, 2, 3, 4, 5, 6};
    const std::set standing{7, 8, 9, 10, 11, 12, 13, 14, 15};
    EXPECT_EQ(
        wishesByBubbleX,
        (decltype(wishesByBubbleX){
            {961, {17}}, {172, {16}}, {307, seated}, {415, seated}, {520, seated}, {680, standing}, {785, standing}}));
    // 954 and 186 are where customers rest in the fitting room and on the shoe seat. Elsewhere
    // both boys and girls must have been seen.
    for (const auto& [x, isGirl] : isGirlByRestX)
        EXPECT_EQ(isGirl, (x == 954 || x == 186 ? std::set{true} : std::set{false, true})) << x;
}

TEST_F(Mall, SheWalksRowsAndColumnsAndKeepsHerHeightAlongTheBottom) {
    // Each stop starts where the one before it ended, so the order matters, and a changed stop
    // changes the distance of the next. For good 16 she goes from {847, 69} left to the column at
    // x = 610 (237), up to y = 338 (269) and right to x = 887 (277). Once she has come down to y =
    // 36 she keeps that height, so the desk and good 6 end at 36 later in the tour and at 69
    // earlier.
    const struct {
        int good; ///< 0 for the desk
        const char* poses;
        double distance;
        Point end;
    } tour[]{
        {6, "Ss", 293, {903, 69}},
        {6, "s", 0, {903, 69}},
        {13, "Mf", 498, {405, 69}},
        {5, "Ss", 498, {903, 69}},
        {0, "M", 56, {847, 69}},
        {16, "MBSs", 237 + 269 + 277, {887, 338}},
        {17, "MBMB", 277 + 137 + 71, {539, 475}},
        {2, "MB", 130, {409, 475}},
        {15, "SFMf", 201 + 439 + 330, {280, 36}},
        {11, "Sf", 314, {594, 36}},
        {3, "BMB", 439 + 185, {409, 475}},
        {0, "SFS", 201 + 439 + 237, {847, 36}},
        {9, "Sf", 89, {758, 36}},
        {6, "Ss", 145, {903, 36}},
    };
    startWithCustomers(0);
    for (const auto& stop : tour) {
        SCOPED_TRACE(&stop - tour);
        const int setOff = play->frame();
        EXPECT_EQ(posesOnTheWayTo(stop.good ? view().sourceOf(stop.good) : cashDesk), stop.poses);
        // She walks 700 points a second, and a grab adds half a second. Good 16 takes 783 / 700 +
        // 0.5, about 1.62 seconds; the desk needs no grab, and good 6 picked twice costs the grab
        // alone.
        EXPECT_NEAR((play->frame() - setOff) * frameInterval, stop.distance / 700 + (stop.good ? 0.5 : 0), slack);
        EXPECT_THAT(*view().idleAt, IsAt(stop.end));
        play->step();
    }
}

TEST_F(Mall, APickedGoodFliesWhileSheIsStillGrabbing) {
    startWithCustomers(0);
    play->tap(view().sourceOf(7));
    // The throw is heard on arrival, after 286 points or about 0.41 seconds, when the half second
    // of grabbing has just begun.
    EXPECT_NEAR(waitUntil([this] { return timesHeard(throwSound) == 1; }), 286.0 / 700, slack);
    EXPECT_EQ(first(isAssistant).animation, "Front_hand_ani");
    play->wait(1);
    EXPECT_EQ(view().tray.size(), 1);
}

TEST_F(Mall, AllOfTheRegisterAndTheSpaceAboveItLeadToTheDesk) {
    startWithCustomers(0);
    const Rect box = shown("QXPA_pc.png").box;
    for (const Point point : {Point{box.left, box.bottom}, Point{box.right, box.top}, Point{880, 240}}) {
        // Takes her away from the desk before each point; otherwise she would already stand at the
        // expected place and the check would prove nothing.
        send(view().sourceOf(10));
        play->step();
        send(point);
        play->step();
        EXPECT_THAT(*view().idleAt, IsAt({847, 69})) << testing::PrintToString(point);
    }
}

TEST_F(Mall, SheIsDrawnOverCustomersAndTheDeskButUnderTheFrontCountersBubblesAndTray) {
    awaitCustomerAt({680, 350});
    const std::vector<Seen> screen = play->look();
    // Gives the place in the drawing order, where a higher number is drawn later and so lies on
    // top. Something not on screen gets the size of the list.
    const auto drawn = [&](const auto& matches) { return std::ranges::find_if(screen, matches) - screen.begin(); };
    const auto drawnAs = [&](std::string_view file) {
        return drawn([&](const Seen& seen) { return seen.content == file; });
    };
    const auto her = drawn(isAssistant);

    EXPECT_LT(drawn(isCustomer), her);
    for (const char* under : {"QXPA_pc.png", "svd_table_part.png"})
        EXPECT_LT(drawnAs(under), her) << under;
    std::vector<std::string> over{"svd_table_lshape.png", "svdnew_table_1.png", "item_popup_square_green.png",
                                  "QXPA_side_panel.png"};
    for (int good = 5; good <= 15; ++good)
        over.push_back(formatted("SVD_ThumbObject_%d.png", good));
    for (const std::string& file : over) {
        EXPECT_LT(her, drawnAs(file)) << file;
        // A missing picture would pass the check above, as its place is then past the last one, so
        // its presence is checked separately.
        EXPECT_LT(drawnAs(file), std::ssize(screen)) << file;
    }
}

TEST_F(Mall, TheFittingRoomsCurtainClosesForAServeAndHerCustomerLeavesInFrontOfIt) {
    serveCustomerAt(fittingRoomBubble);
    EXPECT_TRUE(customerIsBehind("curtain_open_1_frontSVD.png"));
    // The position is part of the condition: the picture counts as closed at exactly this point.
    const auto isClosed = [this] { return shown("cirtain_front_full_1.png").at == Point{956, 657}; };
    EXPECT_LE(waitUntil(isClosed), slack);
    EXPECT_NEAR(waitUntil(std::not_fn(isClosed)), 0.5, slack);

    // Measured while she is still inside, to be compared below with her height outside. She is
    // drawn at about 0.8 of full size there, and the tolerance of 0.04 leaves room for the two
    // poses.
    const float heightInside = first(isCustomer).box.size().height;
    waitUntil([this] { return first(isCustomer).animation == "Front_walk_ani"; });
    EXPECT_FALSE(customerIsBehind("curtain_open_1_frontSVD.png"));
    EXPECT_NEAR(heightInside / first(isCustomer).box.size().height, 0.8, 0.04);
}

TEST_F(Mall, AServeAtTheRightmostSeatGetsNoPraise) {
    serveCustomerAt({520, 449});
    // The hand-over forgets earlier sounds, so these lists hold just the tap on the bubble, the
    // praise if there is one, and the throw, in that order.
    EXPECT_THAT(events(EventType::Sound), ElementsAre("product_clicked.mp3", throwSound));
    serveCustomerAt({415, 449});
    EXPECT_THAT(events(EventType::Sound), ElementsAre("product_clicked.mp3", "amazing.mp3", throwSound));
}

TEST_F(Mall, AboutHalfOfTheShoesServedHaveToBeFitted) {
    int fittings = 0;
    for (int serve = 0; serve < 20; ++serve) {
        serveCustomerAt(shoeSeatBubble);
        fittings += play->scene() == "ShoesFixview";
    }
    // Accepts 4 to 16 fittings out of 20. A fair coin falls outside that about once in 390 runs.
    EXPECT_NEAR(fittings, 10, 6);
}

TEST_F(Mall, StandsStillUnderTheFittingAndIsNotPausedByAKeyThere) {
    enterShoeFitting();
    play->engine().keyReleased(backKey);
    tapOn("Exit_PopUp_NO.png");
    // Thirty seconds under the fitting would show in the mall if its time ran on.
    play->wait(30);
    AutomaticPlayer player(*play);
    waitUntil([&] {
        player.takeTurn();
        return play->scene() == "ShopingMall_View";
    });

    // The money comes half a second after the return, as it would straight after a hand-over, so
    // neither the 30 seconds nor the key has touched the mall.
    EXPECT_NEAR(waitFor("QXPA_Money.png"), 0.5, slack);
    send(cashDesk);
    waitFor("level_complete_use.png");
}

TEST_F(Mall, LeavingFromTheFittingClosesTheMallToo) {
    openLevel(mallArea, 1);
    play->engine().keyReleased(otherKey);
    tapOn("Exit_PopUp_YES.png");
    // The baseline is taken after one ordinary visit to the mall, on the same screen the test ends
    // on. A mall left alive beneath the closed fitting would raise the second count.
    const int nodesOfLevelSelection = Node::liveCount();

    enterShoeFitting();
    play->engine().keyReleased(otherKey);
    tapOn("Exit_PopUp_YES.png");
    EXPECT_EQ(play->scene(), "SubLevelScreen");
    EXPECT_EQ(Node::liveCount(), nodesOfLevelSelection);
}

// Puts the fitting straight on top of an opened mall, which avoids the chance in serving and
// leaves a scene to return to when the shoe is done.
class ShoeFitting : public Mall {
protected:
    void SetUp() override {
        openLevel(mallArea, 1);
        play->engine().pushScene(ShoesFixview::createScene());
        play->step();
        forget();
    }

    /// The pictures between the panel and the hand.
    Names picture() {
        Names files;
        for (const Seen& seen : play->look()) {
            // The names are cut before "SVD" and stay in drawing order, so ElementsAre checks the
            // layers too. The panel's own picture has the same ending and is skipped by name.
            if (seen.content.ends_with("SVD.png") && seen.content != "popupSVD.png")
                files.push_back(seen.content.substr(0, seen.content.find("SVD")));
        }
        return files;
    }

    // A hand that is present but fully transparent counts as hidden.
    bool handShows() { return isShown("Hand_Indication.png") && shown("Hand_Indication.png").opacity > 0; }

    Point arrowWithFingerAt(const char* arrow, Point finger) {
        play->engine().touchMove(finger);
        return shown(arrow).at;
    }

    /// The finger is lifted in the frame of the success.
    void pull(Point from, Point to) {
        // No frame passes between the three touches, so the drag has to succeed on the touches
        // alone.
        play->engine().touchDown(from);
        play->engine().touchMove(to);
        play->engine().touchUp(to);
    }
};

TEST_F(ShoeFitting, TwoDragsTakeOffTheSockAndFastenTheStrap) {
    EXPECT_THAT(picture(), ElementsAre("shoes", "socks-leg", "up_bar", "down_aerrow", "lockpatti", "lock"));
    pull({687, 477}, {687, 300});
    EXPECT_THAT(picture(), ElementsAre("shoes", "leg", "up_bar", "down_aerrow", "lockpatti", "lock"));
    play->wait(0.9);
    EXPECT_THAT(events(EventType::Sound), ElementsAre("tapbutton.mp3", "tool_complete.mp3", "amazing.mp3"));
    EXPECT_THAT(shown("shoes_particle.plist").at, IsAt({512, 404}));
    EXPECT_FALSE(handShows());

    // The second arrow comes about 1 second after the first success and the hand is back by 1.4,
    // yet a drag at 1.4 still does nothing. At 1.55 it is accepted.
    EXPECT_NEAR(waitFor(leftArrow), 0.1, slack);
    play->wait(0.4);
    EXPECT_TRUE(handShows());
    pull({623, 262}, {380, 262}); // too early
    EXPECT_THAT(picture(), ElementsAre("shoes", "leg", "horizontal_bar", "left_aerrow", "lockpatti", "lock"));

    play->wait(0.15);
    pull({623, 262}, {380, 262});
    // A further pull after the success must change nothing; the count of two completion sounds at
    // the end confirms it.
    pull({380, 262}, {370, 262}); // too late
    EXPECT_THAT(picture(), ElementsAre("shoes", "leg", "horizontal_bar", "left_aerrow", "up_lockpatti", "lock"));
    EXPECT_NEAR(waitUntil([this] { return !isShown(leftArrow); }), 1, slack);
    EXPECT_THAT(picture(), ElementsAre("shoes", "leg", "up_lockpatti", "lock"));
    // Arrow and bar go after 1 second and the scene half a second later, so the mall is back about
    // 1.5 seconds after the last drag.
    EXPECT_NEAR(waitUntil([this] { return play->scene() == "ShopingMall_View"; }), 0.5, slack);
    EXPECT_EQ(timesHeard("tool_complete.mp3"), 2);
}

TEST_F(ShoeFitting, AnArrowKeepsToItsBarAndGoesBackIfLetGoEarly) {
    // Ends at the point of success but starts 87 points beside the arrow, so no drag begins.
    pull({600, 477}, {687, 300});
    EXPECT_THAT(events(EventType::Sound), IsEmpty());

    play->engine().touchDown({687, 477});
    // The finger's x is ignored. Too high a finger puts the arrow at 473, although 474 is still
    // followed exactly, so the limit and the value set beyond it are two different numbers. The
    // left arrow does likewise with 623 and 624.
    EXPECT_THAT(arrowWithFingerAt(downArrow, {900, 600}), IsAt({687, 473}));
    EXPECT_THAT(arrowWithFingerAt(downArrow, {687, 474}), IsAt({687, 474}));
    EXPECT_THAT(arrowWithFingerAt(downArrow, {100, 330}), IsAt({687, 330}));
    EXPECT_FALSE(handShows());
    play->engine().touchUp({100, 330});
    play->step();
    EXPECT_THAT(shown(downArrow).at, IsAt({687, 477}));
    EXPECT_TRUE(handShows());

    pull({687, 477}, {687, 300});
    // Passes the 1.5 seconds or so in which the second arrow does not yet take a drag.
    play->wait(1.6);
    play->engine().touchDown({623, 262});
    EXPECT_THAT(arrowWithFingerAt(leftArrow, {700, 20}), IsAt({623, 262}));
    EXPECT_THAT(arrowWithFingerAt(leftArrow, {624, 262}), IsAt({624, 262}));
    EXPECT_THAT(arrowWithFingerAt(leftArrow, {420, 500}), IsAt({420, 262}));
    play->engine().touchUp({420, 500});
    play->step();
    EXPECT_THAT(shown(leftArrow).at, IsAt({623, 262}));
    EXPECT_THAT(shown("Hand_Indication.png").at, IsAt({620, 263}, 5));
}

TEST_F(ShoeFitting, APauseOrTheBackgroundEndsADragAsLettingGoDoes) {
    const std::function<void()> interruptions[]{
        [this] {
            play->engine().keyReleased(otherKey);
            EXPECT_THAT(shown(downArrow).at, IsAt({687, 477}));
            tapOn("Exit_PopUp_NO.png");
        },
        [this] {
            play->application().onBackground();
            play->application().onForeground();
        },
    };
    for (const auto& interrupt : interruptions) {
        play->engine().touchDown({687, 477});
        EXPECT_THAT(arrowWithFingerAt(downArrow, {687, 400}), IsAt({687, 400}));
        interrupt();
        play->step();
        // The finger was never lifted and now reaches the point of success, but the arrow stays at
        // its start: the interruption has ended the drag, and it takes a new touch to begin
        // another.
        EXPECT_THAT(arrowWithFingerAt(downArrow, {687, 300}), IsAt({687, 477}));
        EXPECT_TRUE(handShows());
    }
    pull({687, 477}, {687, 300});
    // Matches the whole name, so "socks-leg" would not do: the sock is really off.
    EXPECT_THAT(picture(), Contains("leg"));
}

} // namespace
} // namespace lumora
