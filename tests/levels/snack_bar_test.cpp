// What is the snack bar's own: its walks, its seats and tables, and its few departures from the common rules.
#include "support/game_fixture.h"

#include <algorithm>

namespace lumora {
namespace {

using testing::IsEmpty;

constexpr Point cashDesk{988, 478};
constexpr Point door{820, 666};

bool isWaitress(const Seen& seen) {
    return seen.content.find("main_girl") != std::string::npos;
}

// Whatever skeleton is not the waitress is taken for a customer.
bool isCustomer(const Seen& seen) {
    return seen.kind == "skeleton" && !isWaitress(seen);
}

bool isSeated(const Seen& seen) {
    return seen.animation == "Side_Sit_ani" || seen.animation == "Front_sit_ani";
}

// Customers choose seats by chance, so tests wait for a seat or bubble by replaying the last level
// through watchUntil. On return the level is still running at the frame in which the condition
// held.
class SnackBar : public GameTest {
protected:
    std::vector<Seen> figures(bool (*which)(const Seen&)) {
        std::vector<Seen> screen = play->look();
        // Erasing keeps the order of look(), so the result still runs from back to front.
        std::erase_if(screen, std::not_fn(which));
        return screen;
    }

    Seen waitress() { return figures(isWaitress).at(0); }

    /// Plays the last level over and over, doing nothing, until the condition holds.
    void watchUntil(const std::function<bool()>& condition) {
        for (int round = 0; round < 20; ++round) {
            startLevel(snackBarArea, 10);
            bool holds = false;
            // The condition is tried before the failure, so it wins if both come in the same
            // frame. As nobody is served, an unlucky round ends by failing.
            waitUntil([&] { return (holds = condition()) || isShown("level_failed.png"); }, 600);
            if (holds)
                return;
        }
        throw std::runtime_error("watched in vain");
    }

    /// Waits for a new order in the bubble at this point, and returns the wish.
    int waitForOrder(Point bubble) {
        watchUntil([&] { return std::ranges::count(view().bubbles, bubble, &LevelView::Bubble::at) > 0; });
        // Held in a variable so that the iterator found below does not outlive the list.
        const LevelView now = view();
        return std::ranges::find(now.bubbles, bubble, &LevelView::Bubble::at)->wish.value();
    }
};

TEST_F(SnackBar, SheWalksInFromTheRightAndTheFirstCustomerFollowsBeforeThePopup) {
    openLevel(snackBarArea, 1);
    play->wait(2);
    // She is still moving, so her position gets 5 points of tolerance; at the end, standing still,
    // she gets the default.
    EXPECT_THAT(waitress().at, IsAt({805, 306}, 5));
    EXPECT_EQ(waitress().animation, "Side_walk_ani");
    EXPECT_TRUE(waitress().isMirrored);

    play->wait(1);
    // Nobody is there at 3 seconds, but one customer is by the time the pop-up comes at about 4.
    EXPECT_THAT(figures(isCustomer), IsEmpty());
    EXPECT_NEAR(waitFor("target_start_btn.png"), 1, 0.04);
    EXPECT_THAT(waitress().at, IsAt({510, 34}));
    EXPECT_EQ(figures(isCustomer).size(), 1);
}

TEST_F(SnackBar, EachLegOfHerWalksIsTimedByOneCoordinate) {
    struct Walk {
        Point tap;
        Point end;
        double distance;
        const char* grab;
    };
    // Each walk starts from the end of the one before, so the order matters. The first goes from
    // {510, 34} to {719, 343}: 209 across and 309 up, 518 / 700 or about 0.74 seconds. To the desk
    // she goes 41 across, 42 up and 160 across. The later tap on {648, 380} moves her from x = 683
    // to 719 and yet takes no walking time.
    constexpr Walk walks[]{
        {{646, 447}, {719, 343}, 209 + 309, "Side_hand_ani"}, {{648, 380}, {719, 343}, 0, "Side_hand_ani"},
        {cashDesk, {920, 385}, 41 + 42 + 160, nullptr},       {{646, 447}, {683, 343}, 42 + 237, "Side_hand_ani"},
        {{648, 380}, {719, 343}, 0, "Side_hand_ani"},         {{189, 92}, {281, 47}, 296 + 438, "Side_hand_ani"},
        {{626, 60}, {623, 33}, 14 + 342, "Front_hand_ani"},   {{300, 46}, {307, 33}, 316, "Front_hand_ani"},
        {{186, 188}, {281, 147}, 26 + 114, "Side_hand_ani"},
    };

    startLevel(snackBarArea, 10);
    for (const Walk& walk : walks) {
        SCOPED_TRACE(&walk - walks);
        play->tap(walk.tap);
        play->step();
        const std::string arrival = walk.grab ? walk.grab : "Front_normal_ani";
        EXPECT_NEAR(waitUntil([&] { return waitress().animation == arrival; }), walk.distance / 700, 0.02);
        EXPECT_THAT(waitress().at, IsAt(walk.end));
        // She stays mirrored at the side shelves and at the desk; only the grab from the front is
        // not mirrored.
        EXPECT_EQ(waitress().isMirrored, arrival != "Front_hand_ani");
        play->wait(0.6);
    }
}

TEST_F(SnackBar, TheWalkToEachSlotTakesItsOwnTime) {
    struct Arrival {
        Point seat;
        Seconds walk;
    };
    // Arrivals still to be seen. A round removes at most one, and the test ends early when none is
    // left.
    std::vector<Arrival> toSee{{{199, 537}, 2.85}, {{484, 537}, 3.0},  {{195, 279}, 3.4}, {{291, 279}, 3.0},
                               {{386, 279}, 2.61}, {{903, 141}, 1.02}, {{903, 15}, 2.47}};

    for (int round = 0; round < 100 && !toSee.empty(); ++round) {
        openLevel(snackBarArea, 1);
        waitFor("target_start_btn.png");
        tapOn("target_start_btn.png");
        constexpr Seconds beforeThePopup = 1;
        // The first customer sets out a second before the pop-up, and that second belongs to the
        // walk. For the seat at {903, 141} with 1.02 seconds, just 0.02 are left to wait after
        // start.
        const Seconds walk = beforeThePopup + waitUntil([this] { return !figures(isSeated).empty(); });
        // A seat already ticked off is simply passed over, and the next round tries again.
        if (const auto arrival = std::ranges::find(toSee, figures(isSeated)[0].at, &Arrival::seat);
            arrival != toSee.end()) {
            EXPECT_NEAR(walk, arrival->walk, 0.04);
            toSee.erase(arrival);
        }
    }
    EXPECT_THAT(toSee, IsEmpty());
}

TEST_F(SnackBar, CustomersSitOnEverySeatFacingTheirTableAndBetweenItsLayers) {
    struct Seat {
        Point at;
        const char* animation;
        bool isMirrored = false;
        Point table = {};
        // Counts the pictures at the table's own position that are drawn after the sitter and so
        // cover them. Seats without a table keep the defaults and expect none.
        int layersInFront = 0;
    };
    constexpr Point left{260, 554};
    constexpr Point right{548, 554};
    constexpr Seat seats[]{
        {{199, 537}, "Side_Sit_ani", false, left, 3},
        {{327, 541}, "Side_Sit_ani", true, left, 3},
        {{196, 488}, "Side_Sit_ani", false, left, 1},
        {{326, 499}, "Side_Sit_ani", true, left, 1},
        {{484, 537}, "Side_Sit_ani", false, right, 3},
        {{614, 540}, "Side_Sit_ani", true, right, 3},
        {{485, 488}, "Side_Sit_ani", false, right, 1},
        {{618, 496}, "Side_Sit_ani", true, right, 1},
        {{195, 279}, "Front_sit_ani"},
        {{291, 279}, "Front_sit_ani"},
        {{386, 279}, "Front_sit_ani"},
        {{903, 141}, "Side_Sit_ani"},
        {{903, 15}, "Side_Sit_ani"},
    };

    for (const Seat& seat : seats) {
        SCOPED_TRACE(&seat - seats);
        watchUntil([&] { return std::ranges::count(figures(isSeated), seat.at, &Seen::at) > 0; });
        play->step();

        const std::vector<Seen> screen = play->look();
        const auto sitter = std::ranges::find(screen, seat.at, &Seen::at);
        EXPECT_EQ(sitter->animation, seat.animation);
        EXPECT_EQ(sitter->isMirrored, seat.isMirrored);
        // Counts from the sitter to the end of the drawing order, leaving out the layers behind. A
        // seat at y = 537 has three in front, one at 488 has one.
        EXPECT_EQ(std::ranges::count(sitter, screen.end(), seat.table, &Seen::at), seat.layersInFront);
    }
}

TEST_F(SnackBar, ATapOnACustomerSendsHerThereAndAllButTheThirdWaitingChairPraiseHer) {
    struct Place {
        Point bubble;
        Point body;
        Point standsAt;
        int praises;
    };
    constexpr Place places[]{
        {{261, 645}, {199, 560}, {411, 520.8}, 1}, {{550, 645}, {614, 560}, {552, 415}, 1},
        {{195, 530}, {195, 360}, {220, 258}, 1},   {{291, 530}, {291, 360}, {336, 258}, 1},
        {{386, 530}, {386, 360}, {439, 258}, 0},   {{888, 345}, {903, 280}, {804, 165}, 1},
        {{888, 215}, {903, 80}, {784, 33}, 1},
    };

    for (const Place& place : places) {
        SCOPED_TRACE(&place - places);
        // A fresh launch for each place, so that the praise counted at the end belongs to this one
        // serve.
        launch();
        const int wish = waitForOrder(place.bubble);
        send(view().sourceOf(wish));
        play->step();
        // The tap goes to the customer's body rather than the bubble and must be accepted just the
        // same.
        send(place.body);
        EXPECT_THAT(view().idleAt.value(), IsAt(place.standsAt));
        EXPECT_NEAR(waitFor("QXPA_Money.png", 1), 0.5, 0.04);
        EXPECT_EQ(timesHeard("amazing.mp3"), place.praises);
    }
}

TEST_F(SnackBar, EachSeatIsLeftFromItsOwnPointAndTheDoorReachedInTheTimeOfItsLegs) {
    struct Leaving {
        Point seat;
        Point getsUpAt;
        double legs; ///< the lengths that time the walk out
    };
    // The chairs at the left table share one way out: 219 + 271 + 420 = 910 points, at 270 a
    // second about 3.37 seconds.
    constexpr double byTheLeftTable = 219 + 271 + 420;
    constexpr Leaving leavings[]{
        {{327, 541}, {405, 522}, byTheLeftTable}, {{326, 499}, {405, 522}, byTheLeftTable},
        {{199, 537}, {405, 522}, byTheLeftTable}, {{614, 540}, {547, 410}, 127 + 273 + 383},
        {{195, 279}, {182, 247}, 638 + 420},      {{291, 279}, {289, 262}, 531 + 420},
        {{386, 279}, {396, 292}, 424 + 420},      {{903, 141}, {895, 232}, 75 + 420},
        {{903, 15}, {828, 14}, 38 + 652},
    };
    const auto sitterAt = [this](Point seat) -> std::optional<Seen> {
        for (const Seen& seen : figures(isSeated)) {
            if (seen.at == seat)
                return seen;
        }
        return std::nullopt;
    };
    // A look is drawn once in a group, so it tells a walker from those around it.
    const auto lookOf = [](const Seen& seen) {
        // Whichever word is absent gives npos, the largest value, so min picks the one found. The
        // name is cut from there on, and what stands before it plays no part in the comparison.
        const std::size_t gender = std::min(seen.content.find("boy_"), seen.content.find("girl_"));
        return seen.content.substr(gender);
    };
    const auto walkerNear = [&](Point point, const std::string& look) -> std::optional<Point> {
        for (const Seen& seen : figures(isCustomer)) {
            // Six points exceed the 4.5 a customer walks in a frame, so the next position is found
            // from the last, while the look rules out others passing close by.
            if (!isSeated(seen) && lookOf(seen) == look && testing::Value(seen.at, IsAt(point, 6)))
                return seen.at;
        }
        return std::nullopt;
    };

    for (const Leaving& leaving : leavings) {
        SCOPED_TRACE(&leaving - leavings);
        watchUntil([&] { return sitterAt(leaving.seat).has_value(); });
        const std::string look = lookOf(sitterAt(leaving.seat).value());
        // Ends in the frame in which the seat falls empty, so the customer must now stand within 6
        // points of where they get up.
        waitUntil([&] { return !sitterAt(leaving.seat); });
        std::optional<Point> at = walkerNear(leaving.getsUpAt, look);
        ASSERT_TRUE(at.has_value());

        // Followed frame by frame until it is gone.
        const Seconds walk = waitUntil([&] {
            const std::optional<Point> next = walkerNear(*at, look);
            // When the walker has vanished, the last known position is kept, to be compared with
            // the door afterwards.
            at = next.value_or(*at);
            return !next;
        });
        EXPECT_THAT(*at, IsAt(door, 4.5));
        EXPECT_NEAR(walk, leaving.legs / 270, 0.04);
    }
}

TEST_F(SnackBar, EveryoneLeavesByTheDoorAndATableTakesGroupAfterGroup) {
    constexpr Point firstChair{199, 537};
    std::vector<Seen> before;
    int sitters = 0;
    int leavers = 0;
    int groups = 0;

    startLevel(snackBarArea, 10);
    while (!isShown("level_failed.png")) {
        const std::vector<Seen> now = figures(isCustomer);
        for (const Seen& seen : now) {
            // Someone is newly seated if the frame before had no customer at that exact point, so
            // a sitter is counted once however long they stay.
            if (isSeated(seen) && std::ranges::count(before, seen.at, &Seen::at) == 0) {
                ++sitters;
                // The first chair of the left table stands for its group: each new sitter there
                // adds one.
                groups += seen.at == firstChair;
            }
        }
        // A customer covers 4.5 points a frame, so each is seen exactly once in the last 4.5.
        leavers += static_cast<int>(std::ranges::count_if(now, [](const Seen& seen) {
            return seen.animation == "Back_walk_ani" && testing::Value(seen.at, IsAt(door, 4.5));
        }));
        before = now;
        play->step();
    }
    EXPECT_GE(groups, 2);
    EXPECT_GT(sitters, 26);
    // Holds only if each customer who sat down has walked out through the door before the failure
    // is shown.
    EXPECT_EQ(leavers, sitters);
}

TEST_F(SnackBar, EachShopItemUpgradesItsOwnFurniture) {
    // Listed in the order of the shop items, as the loop below takes item 1 to be the first name.
    const Names upgraded{"FVD_sit_table_use_2.png", "FVD_Waiting_chiar_use_2.png", "Dianing_table_Purple_use_2_1.png",
                         "FVD_Book_stand_use_2.png"};
    for (int item = 1; item <= 4; ++item) {
        // Sets one item per launch and relies on the earlier ones having been kept: in the second
        // round the first two upgrades show and the last two do not.
        launch({{"Food1purchaseIteam" + std::to_string(item), 2}});
        openLevel(snackBarArea, 1);
        for (int other = 1; other <= 4; ++other)
            EXPECT_EQ(isShown(upgraded[other - 1]), other <= item) << upgraded[other - 1];
    }
}

TEST_F(SnackBar, OnlyTheBackKeyPauses) {
    startLevel(snackBarArea, 1);
    // In the mall this other key opens the exit pop-up as well; here it must do nothing.
    play->engine().keyReleased(otherKey);
    EXPECT_FALSE(isShown("Exit_panel.png"));
    play->engine().keyReleased(backKey);
    EXPECT_TRUE(isShown("Exit_panel.png"));
}

} // namespace
} // namespace lumora
