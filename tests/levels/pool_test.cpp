// What is the pool's own: who comes and what they wish, the burger machine and the water rides.
#include "levels/pool/pool_plan.h"
#include "support/game_fixture.h"

#include <set>

namespace lumora {
namespace {

using namespace pool;
using testing::ElementsAre;

constexpr const char* bun = "ThinkingPopup_Burger.png";
constexpr const char* rideSound = "waterski.mp3";
constexpr const char* spray = "Water_Out.plist";
// The extra millisecond absorbs rounding when a wait is off by exactly two frames.
constexpr Seconds twoFrames = 2 * frameInterval + 0.001;

// A ride takes a chain of steps: wait for a coin wish at the slot, serve it, then collect the
// payment, which starts the ride. awaitWish restarts the level as often as it needs, so set-up
// from before it is lost.
class PoolTest : public GameTest {
protected:
    void pick(std::initializer_list<Good> picks) {
        for (const Good number : picks)
            send(view().sourceOf(number));
    }

    std::vector<int> settledTray() {
        // Outlasts the half second for which a filled burger flies, so the tray is read after the
        // landing.
        play->wait(0.55);
        std::vector<int> numbers;
        for (const LevelView::Good& carried : view().tray)
            numbers.push_back(carried.number);
        return numbers;
    }

    // Slots count from 1 as in the tests, while the plan's list counts from 0.
    static Point bubbleOf(int slot) { return plan().slots[slot - 1].bubble; }

    std::optional<int> wishAt(int slot) {
        // Kept in a variable because the iterator found below points into it.
        const std::vector<LevelView::Bubble> bubbles = view().bubbles;
        const auto bubble = std::ranges::find(bubbles, bubbleOf(slot), &LevelView::Bubble::at);
        return bubble == bubbles.end() ? std::nullopt : bubble->wish;
    }

    /// Plays level 10 without serving, again and again, until a customer early in it shows such a wish at the slot.
    int awaitWish(int slot, const std::function<bool(int)>& suits) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            startLevel(poolArea, 10);
            // The counter falls as customers enter, so an attempt is given up once 6 are left.
            // Looking twice a second finds a wish while its customer still has patience for being
            // served.
            for (; game.TotalCustmerEnter > 6; play->wait(0.5)) {
                if (const auto wish = wishAt(slot); wish && suits(*wish))
                    return *wish;
            }
        }
        throw std::runtime_error("nobody had that wish");
    }

    // The wish must be obtainable with one walk. A filling needs the bun first and so can't be
    // served this way.
    void serve(int slot, int wish) {
        send(view().sourceOf(wish));
        send(bubbleOf(slot));
        waitFor("QXPA_Money.png", 1);
    }

    /// Returns in the frame of the payment.
    void collect() {
        send(*view().desk);
        // Suits the first payment of a level, since the condition already holds after that one.
        waitUntil([] { return game.ShipCustomerServerd > 0; }, 1);
    }

    void startRide(int slot) {
        serve(slot, awaitWish(slot, [](int wish) { return wish == Coin; }));
        // Forgetting between serving and collecting leaves the sounds of the payment and the ride
        // alone for the tests to count.
        forget();
        collect();
    }

    bool someoneSitsAt(Point seat) {
        return std::ranges::any_of(play->look(), [&](const Seen& seen) {
            return seen.animation == "Side_Sit_ani" && testing::Value(seen.at, IsAt(seat));
        });
    }
};

TEST_F(PoolTest, AFillingComesOutOfTheMachineOnlyStraightAfterTheBun) {
    // A filling uses up the bun, and picking another good in between loses it, while picking the
    // bun twice does no harm. For Burger, GreenBook, Tikki the tray ends with GreenBook alone. The
    // bun itself never reaches the tray.
    const std::pair<std::vector<Good>, std::vector<int>> cases[]{
        {{Burger, Tikki}, {Tikki}},
        {{Burger, Burger, GreenLeaf}, {GreenLeaf}},
        {{Tikki, Burger, GreenLeaf}, {GreenLeaf}},
        {{Burger, Tikki, GreenLeaf}, {Tikki}},
        {{Burger, GreenBook, Tikki}, {GreenBook}},
        {{GreenLeaf, Tikki}, {}},
    };
    for (const auto& [picks, tray] : cases) {
        SCOPED_TRACE(testing::PrintToString(picks));
        startLevel(poolArea, 10);
        // The picks are a vector, which cannot turn into the initializer list that pick takes, so
        // they go in one by one.
        for (const Good number : picks)
            pick({number});
        EXPECT_EQ(settledTray(), tray);
        EXPECT_FALSE(isShown(bun));
    }
}

TEST_F(PoolTest, TheMachinesPopUpOpensOnArrivalAndShowsTheBurgerWhileItFlies) {
    startLevel(poolArea, 10);
    play->tap(view().sourceOf(Burger));
    EXPECT_NEAR(waitFor(bun), 0.919, frameInterval);
    play->wait(0.55);

    pick({GreenLeaf});
    EXPECT_THAT(shown("ThinkingPopup_Leaf .png").at, IsAt({651, 219}));
    EXPECT_THAT(allShown("QXPA_Think_Object_8.png").front().at, IsAt({651, 219}));
    // The filled burger's pop-up lasts as long as the flight, half a second.
    EXPECT_NEAR(waitUntil([this] { return !isShown("ThinkingPopup_Leaf .png"); }), 0.5, 0.001);

    pick({Burger, Tikki});
    EXPECT_TRUE(isShown("ThinkingPopup_Tikki.png"));
    // The next bun is fetched while the Tikki burger may still be in the air. A second later that
    // one has landed, and its landing must not close the new pop-up.
    pick({Burger});
    play->wait(1);
    EXPECT_TRUE(isShown(bun)) << "the landing of the last burger has closed the pop-up of the next";

    play->tap(*view().desk);
    EXPECT_FALSE(isShown(bun));
}

TEST_F(PoolTest, ABurgerIsLostOnAFullTray) {
    startLevel(poolArea, 10);
    // Three candies fill the tray, so the filling finds no room: the refusal sounds once and the
    // bun is gone.
    pick({Candy, Candy, Candy, Burger, Tikki});
    EXPECT_EQ(timesHeard("no_Stock.mp3"), 1);
    EXPECT_FALSE(isShown(bun));

    play->tap(view().tray.front().at);
    play->wait(0.25);
    // Room on the tray does not bring the lost bun back, so this filling yields nothing and two
    // candies remain.
    pick({Tikki});
    EXPECT_THAT(settledTray(), ElementsAre(Candy, Candy));
}

TEST_F(PoolTest, APaidCoinBuysSixSecondsOnTheWaterRide) {
    struct Ride {
        int slot;
        Point rider;
        Point nozzle;
    };
    for (const Ride& ride : {Ride{3, {287.465, 153.6}, {317.817, 290}}, Ride{4, {288.366, 7.2}, {317.817, 125}}}) {
        SCOPED_TRACE(ride.slot);
        startRide(ride.slot);
        EXPECT_THAT(events(EventType::Loop), ElementsAre(rideSound));
        EXPECT_TRUE(someoneSitsAt(ride.rider));

        // The water starts 0.7 seconds after the payment and the sound stops 5.3 seconds later,
        // which makes the six seconds.
        EXPECT_NEAR(waitFor(spray), 0.7, twoFrames);
        EXPECT_THAT(shown(spray).at, IsAt(ride.nozzle));
        play->tap(ride.slot == 3 ? Point{297, 280} : Point{297, 60});
        // The one click is the tap on the desk in collect; a tap that counted on the rider would
        // make it two.
        EXPECT_EQ(timesHeard("product_clicked.mp3"), 1) << "a rider takes no taps";

        EXPECT_NEAR(waitUntil([this] { return !events(EventType::Stop).empty(); }), 5.3, twoFrames);
        play->step();
        EXPECT_FALSE(someoneSitsAt(ride.rider));
        EXPECT_EQ(timesHeard("coin1.mp3"), 10);
        play->wait(0.65);
        // Drops drift away once a spray ends, so a box that still reaches the nozzle shows that
        // new ones are coming out.
        EXPECT_TRUE(shown(spray).box.contains(ride.nozzle)) << "the water still runs";
        waitUntil([this] { return !isShown(spray); }, 1.5);
    }
}

TEST_F(PoolTest, TheRideIsNotHeardInTheShopOrAfterTheLevel) {
    startRide(3);
    tapOn("shop-button.png");
    waitUntil([this] { return play->scene() == "PurchseIteamView"; });
    EXPECT_THAT(events(EventType::Stop), ElementsAre(rideSound));

    play->engine().popScene();
    play->step();
    // The second hearing is the loop starting again on return from the shop, as the ride goes on.
    EXPECT_EQ(timesHeard(rideSound), 2);
    openLevel(poolArea, 1);
    EXPECT_THAT(events(EventType::Stop), ElementsAre(rideSound, rideSound));
}

TEST_F(PoolTest, ACoinThatWasNeverPaidForBuysTheNextCustomerNoRide) {
    // Numbers from Coin to Burger are ruled out as second wishes, because serve fetches with a
    // single walk.
    const auto isFetchedInOneWalk = [](int wish) { return wish < Coin || wish > Burger; };
    for (int attempt = 0; attempt < 20 && game.ShipCustomerServerd == 0; ++attempt) {
        serve(3, awaitWish(3, [](int wish) { return wish == Coin; }));
        // The coin was served but its money is left lying. The next wish at the slot comes from a
        // new customer, and if the level fails first, another attempt begins.
        waitUntil([this] { return wishAt(3) || isShown("level_failed.png"); }, 600);
        if (const auto wish = wishAt(3); wish && isFetchedInOneWalk(*wish)) {
            serve(3, *wish);
            collect();
        }
    }
    ASSERT_EQ(game.ShipCustomerServerd, 1);
    // Having paid, this customer is gone from the seat after about a second instead of riding for
    // six.
    EXPECT_NEAR(waitUntil([this] { return !someoneSitsAt({297.465, 153.6}); }), 1, twoFrames);
    EXPECT_EQ(timesHeard(rideSound), 0);
}

TEST_F(PoolTest, OnlyRidersWishCoinsNobodyTheBunAndEachTableTakesOneGroup) {
    std::map<int, std::set<int>> wishes;
    for (int round = 0; round < 12; ++round) {
        startLevel(poolArea, 10);
        std::map<int, int> orders;
        std::map<int, bool> wasOpen;
        for (; game.TotalCharatcer > 0; play->wait(2)) {
            for (int slot = 1; slot <= 6; ++slot) {
                const std::optional<int> wish = wishAt(slot);
                // Counts an order when a bubble appears where the last look saw none, so one that
                // stays open over several looks counts once.
                if (!std::exchange(wasOpen[slot], wish.has_value()) && wish) {
                    wishes[slot].insert(*wish);
                    ++orders[slot];
                }
            }
        }
        EXPECT_LE(std::max(orders[5], orders[6]), 1);
    }
    for (int slot = 1; slot <= 6; ++slot) {
        EXPECT_EQ(wishes[slot].contains(Coin), slot == 3 || slot == 4) << slot;
        EXPECT_FALSE(wishes[slot].contains(Burger)) << slot;
    }
    // The two ride slots share their wishes, so it is enough that both together have shown the 11
    // kinds.
    wishes[3].merge(wishes[4]);
    EXPECT_EQ(wishes[3].size(), 11u);
}

TEST_F(PoolTest, AGroupComesOneByOneAllUnalikeAndTheNextCustomerThreeSecondsAfterItsOrder) {
    // Every newcomer adds nodes, long before the first of them can have gone.
    const auto waitForNewcomer = [this] {
        // The number of nodes is captured anew at each call, so the wait ends at the first rise
        // after that moment.
        return waitUntil([nodes = Node::liveCount()] { return Node::liveCount() > nodes; });
    };
    std::set<std::size_t> sizes;
    for (int round = 0; round < 60 && sizes.size() < 3; ++round) {
        startLevel(poolArea, 10);
        // A single customer lowers the counter at once. A group lowers it by one as well, but only
        // later, which tells the two apart here.
        if (game.TotalCustmerEnter == 25) {
            // Half a second of the three has already passed when startLevel returns, hence 2.5;
            // for a group 0.5 is left of one second in the same way.
            EXPECT_GE(waitForNewcomer(), 2.5 - twoFrames) << "three seconds after a single customer";
            continue;
        }
        EXPECT_GE(waitForNewcomer(), 0.5 - twoFrames) << "a second after the first of a group";
        forget();
        waitUntil([this] { return timesHeard("customer_orders.mp3") > 0; });
        EXPECT_EQ(game.TotalCustmerEnter, 25);

        std::multiset<char> looks;
        for (const Seen& seen : play->look()) {
            if (seen.content.starts_with("side_") && seen.kind == "sprite")
                looks.insert(seen.content[seen.content.size() - 5]);
        }
        EXPECT_EQ(std::ranges::adjacent_find(looks), looks.end());
        sizes.insert(looks.size());
        const Seconds gap = waitForNewcomer();
        EXPECT_TRUE(gap > 3 - twoFrames && gap < 3.5) << gap;
    }
    // Rounds go on until three group sizes have been seen, and these must be 2, 3 and 4.
    EXPECT_THAT(sizes, ElementsAre(2, 3, 4));
}

} // namespace
} // namespace lumora
