// The serving loop, played on the pool's deck without the pool's own rules, with customers that come when they are
// called and wish what they are told to.
#include "levels/core/area_level.h"
#include "levels/pool/pool_plan.h"
#include "support/game_fixture.h"

namespace lumora {
namespace {

using namespace pool;
using testing::ElementsAre;
using testing::IsEmpty;

constexpr const char* clickSound = "product_clicked.mp3";
constexpr const char* grabSound = "Grab Newspaper.mp3";
constexpr const char* throwSound = "food_thrown_into_the_air_(towards_tray).mp3";
constexpr const char* orderSound = "customer_orders.mp3";
constexpr const char* discardSound = "remove_item_from_tray.mp3";
constexpr const char* money = "QXPA_Money.png";

// A tap here lands on the desk, and she then stands at (816, 63), as the walks table shows. The
// tap point and the standing point are different places.
constexpr Point cashDesk{805, 207};
constexpr Point lowPlace{55.718, 99.6};
constexpr Point middlePlace{55.718, 180};
constexpr Point topPlace{55.718, 242.4};

/// Each step that waits for another may begin up to a frame late.
auto Takes(Seconds time, int framesLate = 2) {
    // The millisecond on both sides absorbs rounding, and framesLate widens only the late side.
    // Takes(0.5, 0) accepts 0.499 to 0.501, so beginning early fails however many frames are
    // allowed.
    return testing::AllOf(testing::Ge(time - 0.001), testing::Le(time + framesLate * frameInterval + 0.001));
}

class StagedLevel final : public AreaLevel {
public:
    // The body runs after the base constructor, so the zero replaces whatever count that
    // constructor left. From then on the tests bring the customers in through bring().
    explicit StagedLevel(const LevelPlan& plan) : AreaLevel(poolArea, plan, {.firstCustomerAfter = 4}) {
        game.TotalCustmerEnter = 0;
    }

    // The slot is reserved for the whole party before its first member is admitted. Members get
    // looks 1 to partySize in order, so a party of three has looks 1, 2 and 3; the group test
    // finds them again by that number.
    void bring(int slot, int partySize) {
        customerSlot(slot).reserve(partySize);
        for (int look = 1; look <= partySize; ++look)
            customerSlot(slot).admit({look, false});
    }
};

class ServingLoop : public GameTest {
protected:
    // Members of this class, deck among them, are destroyed before those of GameTest. Resetting
    // play here ends the scene while the deck it was built from still exists.
    ~ServingLoop() override { play.reset(); }

    // The game is launched once per test. A second call replaces the scene in the running game, so
    // stored values such as TotalGameCoin carry over, and tests that loop must compare against a
    // value read beforehand.
    void open(int levelNumber = 10) {
        if (!play)
            launch();
        game.LevelTypeSelect = poolArea.number;
        game.ShipLevelNo = levelNumber;
        auto scene = std::make_unique<StagedLevel>(deck);
        // The pointer is taken before the move, which leaves scene null. The engine owns the level
        // from then on, so the pointer holds only until the next open().
        level = scene.get();
        play->engine().replaceScene(std::move(scene));
        play->engine().settle();
    }

    // Waits out her four-second entrance, closes the target popup and clears the recorded events,
    // so that a test counts sounds from the moment play starts.
    void begin(int levelNumber = 10) {
        open(levelNumber);
        play->wait(4);
        tapOn("target_start_btn.png");
        play->step();
        forget();
    }

    // Slots count from 1 and the vector from 0. The wish list is cut to one entry before the party
    // comes in, which leaves no choice of wish. It does not wait, so several calls can overlap.
    void call(int slot, Good wish, int partySize = 1) {
        deck.slots[slot - 1].wishes = {wish};
        level->bring(slot, partySize);
    }

    /// Returns in the frame in which the bubble begins to grow.
    void seat(int slot, Good wish, int partySize = 1) {
        call(slot, wish, partySize);
        waitToHear(orderSound);
    }

    /// Has a customer wait at slot 2 while she stands one frame's walk away with the wish on her tray.
    void seatWithinReach() {
        // The pick comes first: the customer's walk of about 4.5 s leaves ample time for the
        // half-second grab and half-second flight, so the good is on the tray when the order is
        // heard.
        send(sourceOf(Tikki));
        seat(2, Tikki);
    }

    Seconds waitToHear(std::string_view file) {
        // The count is captured when the wait begins, so a sound already heard does not end it.
        // Only the next one does.
        return waitUntil([&, before = timesHeard(file)] { return timesHeard(file) > before; });
    }

    /// Taps the point in every frame until a tap is taken.
    Seconds waitForTapsAt(Point point) {
        // A locked tap makes no click, so the returned time is how long the lock lasted. The tap
        // that ends the wait is a real one and is acted on.
        return waitUntil([&, before = timesHeard(clickSound)] {
            play->tap(point);
            return timesHeard(clickSound) > before;
        });
    }

    Point sourceOf(Good number) const { return deck.goods[number - 1].at; }
    Point bubbleOf(int slot) const { return deck.slots[slot - 1].bubble; }

    std::vector<int> tray() {
        std::vector<int> numbers;
        for (const LevelView::Good& carried : view().tray)
            numbers.push_back(carried.number);
        return numbers;
    }

    void fillTray(std::initializer_list<Good> picks) {
        // Picks are made one after another and land in that order, lowest place first. The half
        // second afterwards lets the last good finish its flight.
        for (const Good number : picks)
            send(sourceOf(number));
        play->wait(0.5);
    }

    std::vector<Seen> customers() {
        std::vector<Seen> screen = play->look();
        // Her own skeletons have "girl" in their names and drop out here, so someoneWalks() does
        // not react to her walking. Seated groups are plain pictures, not skeletons, and are left
        // out too.
        std::erase_if(screen, [](const Seen& seen) {
            return seen.kind != "skeleton" || seen.content.find("boy") == std::string::npos;
        });
        return screen;
    }

    bool someoneWalks() {
        return std::ranges::any_of(customers(), [](const Seen& seen) { return seen.animation.ends_with("walk_ani"); });
    }

    // This is a copy, because tests write wishes and positions into it, while plan() returns a
    // const reference.
    LevelPlan deck = plan();
    StagedLevel* level = nullptr;
};

// The main character

TEST_F(ServingLoop, SheWalksInForFourSecondsDuringWhichTapsAreIgnored) {
    open();
    play->wait(2);
    EXPECT_THAT(shown("Front_walk_main_girl_Making.json").at, IsAt({404, 570}));
    play->wait(1);
    EXPECT_THAT(shown("Side_walk_main_girl_Making1.json").at, IsAt({404, 333}));

    // The desk is tapped in every frame of the last leg, from (404, 333) to (633, 333). That no
    // click was ever heard is what shows the taps were ignored.
    const Seconds lastLeg = waitUntil([&] {
        play->tap(cashDesk);
        return isShown("target_start_btn.png");
    });
    EXPECT_THAT(lastLeg, Takes(1, 0));
    EXPECT_THAT(view().idleAt.value(), IsAt({633, 333}));
    EXPECT_TRUE(play->engine().isPaused());
    EXPECT_EQ(timesHeard(clickSound), 0);
}

TEST_F(ServingLoop, TapsAreLockedForTheWalkAndTheGrab) {
    struct Walk {
        std::vector<Point> before;
        Point tap;
        Point end;
        Seconds lock;
    };
    // The times fit a speed of 700 units a second plus half a second for a grab. From Candy at x
    // 564 to the desk at x 816 is 252 / 700 = 0.36; from the desk to GreenLeaf is 30 / 700 + 0.5 =
    // 0.542857. Tapping Candy while standing at it costs just the grab, 0.5.
    const Walk walks[]{
        {{}, cashDesk, {816, 63}, 1.072857},
        {{}, sourceOf(Candy), {564, 0}, 1.302857},
        {{}, sourceOf(PurpleJuice), {909, 0}, 1.37},
        {{}, sourceOf(GreenBook), {936, 317}, 0.932857},
        {{}, bubbleOf(3), {398, 178}, 0.557143},
        {{sourceOf(Candy)}, cashDesk, {816, 63}, 0.36}, // a slanting leg, timed by x alone
        {{sourceOf(Candy)}, sourceOf(Candy), {564, 0}, 0.5},
        {{cashDesk}, sourceOf(Candy), {564, 0}, 0.95},
        {{cashDesk}, sourceOf(GreenLeaf), {786, 0}, 0.542857},
        {{sourceOf(Coconut)}, bubbleOf(3), {398, 178}, 0.993260}, // down to y 0 and back up on the way
        {{bubbleOf(3)}, sourceOf(Cookies), {913, 50}, 1.561429},
        {{cashDesk}, sourceOf(Tikki), {716, 0}, 0.59},                      // slanting, timed by y alone
        {{sourceOf(PurpleRed)}, sourceOf(PurpleJuice), {909, 0}, 0.527143}, // from (921, 19), timed by y
        {{sourceOf(GreenBook)}, sourceOf(GreenBook), {940, 302}, 0.521429}, // a side walk timed by y
        {{sourceOf(Candy)}, bubbleOf(3), {398, 178.400208}, 0.495260},
    };
    for (const Walk& walk : walks) {
        SCOPED_TRACE(walk.lock);
        begin();
        // The customer is there so that bubble 3 takes taps. No row picks Coin, so no visit turns
        // into a serve, and the half second lets the bubble finish growing.
        seat(3, Coin);
        play->wait(0.5);
        for (const Point point : walk.before)
            send(point);
        play->tap(walk.tap);
        EXPECT_THAT(waitForTapsAt(sourceOf(RedBook)), Takes(walk.lock, 1));
        // The tap on RedBook has just been taken, but idleAt still gives the place where the
        // measured walk ended.
        EXPECT_THAT(view().idleAt.value(), IsAt(walk.end));
    }
}

TEST_F(ServingLoop, APickIsAGrabOfHalfASecondAndThenAFlightToTheTray) {
    begin();
    play->tap(sourceOf(GreenBook));
    play->step();
    EXPECT_THAT(shown("Touch_ani_01.png").at, IsAt(sourceOf(GreenBook)));

    waitToHear(grabSound);
    EXPECT_EQ(shown("Side_walk_main_girl_Making1.json").animation, "Side_hand_ani");
    EXPECT_THAT(waitToHear(throwSound), Takes(0.5, 0));
    EXPECT_THAT(events(EventType::Stop), ElementsAre(grabSound));

    // Halfway through the half-second flight there are two pictures of the book: one in the air,
    // and one on the tray at half opacity, 255 / 2 = 127.
    play->wait(0.25);
    const std::vector<Seen> books = allShown("QXPA_Think_Object_3.png");
    ASSERT_EQ(books.size(), 2u);
    EXPECT_THAT(books[0].at, IsAt({527.2, 335.7}, 0.1f));
    EXPECT_THAT(books[1].at, IsAt(lowPlace));
    EXPECT_EQ(books[1].opacity, 127);
    play->wait(0.25);
    EXPECT_THAT(tray(), ElementsAre(GreenBook));
}

TEST_F(ServingLoop, SheIsBehindTheCounterOnlyInTheLaneBehindIt) {
    // Both searches run over one snapshot, since iterators into different vectors cannot be
    // compared. An earlier position in it is taken to mean drawn further back.
    const auto isBehindCounter = [this] {
        const std::vector<Seen> screen = play->look();
        return std::ranges::find(screen, "Front_walk_main_girl_Making.json", &Seen::content) <
               std::ranges::find(screen, "QXPA_table-2.png", &Seen::content);
    };
    begin();
    EXPECT_TRUE(isBehindCounter());
    send(cashDesk);
    EXPECT_FALSE(isBehindCounter());
}

TEST_F(ServingLoop, TappingWithoutAPauseLosesNoPickAndServesNobodyFromAfar) {
    begin();
    seat(6, Cupcake, 2);
    play->wait(0.5);
    // Each point is tapped in the frame in which the lock of the one before lifts. Cupcake must
    // therefore be servable right after two more taps, and Candy and Cookies must still reach the
    // tray.
    for (const Point point : {sourceOf(Candy), sourceOf(Cupcake), sourceOf(Cookies), bubbleOf(6), cashDesk})
        waitForTapsAt(point);
    // The desk tap has only just been taken, so this is where she stood for bubble 6.
    EXPECT_THAT(view().idleAt.value(), IsAt({903.211, 422}));
    play->wait(0.5);
    EXPECT_THAT(tray(), ElementsAre(Candy, Cookies));
    EXPECT_THAT(shown(money).at, IsAt(bubbleOf(6), 6));
}

TEST_F(ServingLoop, ATapOnOverlappingBoxesGoesToTheFirstStationAlone) {
    // This has to come before begin(), which builds the level from the deck.
    deck.goods[Candy - 1].at = deck.deskAt;
    begin();
    send(cashDesk);
    play->wait(2);
    EXPECT_THAT(view().idleAt.value(), IsAt({816, 63}));
    // A pick would add the grab and throw sounds, so a lone click shows that Candy was left alone.
    EXPECT_THAT(events(EventType::Sound), ElementsAre(clickSound));
}

TEST_F(ServingLoop, ABodyTakesTapsWhileItWaitsButNotThroughANeighboursBubble) {
    // The point lies inside bubble 4 and also on the body of the customer at slot 3. With nobody
    // waiting it is dead, with only slot 3 taken it leads to slot 3, and once bubble 4 is open it
    // leads to slot 4.
    const Point underBubbleOf4 = bubbleOf(4) + Point{0, 20};
    begin();
    play->tap(underBubbleOf4);
    EXPECT_EQ(timesHeard(clickSound), 0);

    seat(3, Candy);
    send(underBubbleOf4);
    EXPECT_THAT(view().idleAt.value(), IsAt({398, 178}));

    seat(4, Candy);
    play->wait(0.5);
    send(underBubbleOf4);
    EXPECT_THAT(view().idleAt.value(), IsAt({394, 46}));

    waitUntil([this] { return view().bubbles.empty(); });
    play->tap(underBubbleOf4);
    EXPECT_EQ(timesHeard(clickSound), 2);
}

// The tray

TEST_F(ServingLoop, AFullTrayWarnsAndTakesNothing) {
    begin();
    fillTray({Candy, Cupcake, Candy});
    const std::vector<LevelView::Good> goods = view().tray;
    ASSERT_EQ(goods.size(), 3u);
    EXPECT_THAT(goods[0].at, IsAt(lowPlace));
    EXPECT_THAT(goods[1].at, IsAt(middlePlace));
    EXPECT_THAT(goods[2].at, IsAt(topPlace));

    forget();
    // She still walks there, hence the click, but neither a grab nor a throw follows.
    send(sourceOf(Cupcake));
    EXPECT_THAT(events(EventType::Sound), ElementsAre(clickSound, "no_Stock.mp3"));
    waitFor("Stock_Panel_Animation_02.png", 0.02);
    EXPECT_THAT(waitUntil([this] { return !isShown("Stock_Panel_Animation_02.png"); }), Takes(0.78));
    EXPECT_THAT(tray(), ElementsAre(Candy, Cupcake, Candy));
}

TEST_F(ServingLoop, ADiscardTakesOneGoodClosesTheGapAndLocksTapsBriefly) {
    begin();
    fillTray({Candy, Cupcake, Cookies});
    forget();
    play->tap(lowPlace);
    // This second tap falls in the same frame as the first and must be swallowed by the lock;
    // otherwise two discard sounds would be heard.
    play->tap(middlePlace);
    play->step();
    EXPECT_THAT(events(EventType::Sound), ElementsAre(discardSound));
    EXPECT_THAT(shown("DeleteButton.png").at, IsAt(lowPlace));

    // The lock lasts 0.2 s from the discard, and one frame of it has already passed in the step
    // above.
    EXPECT_THAT(waitForTapsAt(sourceOf(Coconut)), Takes(0.2 - frameInterval, 0));
    EXPECT_FALSE(isShown("DeleteButton.png"));
    // Pictures 11 and 2 are Cupcake and Cookies, each one place lower than before. Coconut,
    // picture 1, later fills the top place that came free.
    EXPECT_THAT(shown("QXPA_Think_Object_11.png").at, IsAt(lowPlace));
    EXPECT_THAT(shown("QXPA_Think_Object_2.png").at, IsAt(middlePlace));
    play->wait(1.5);
    EXPECT_THAT(shown("QXPA_Think_Object_1.png").at, IsAt(topPlace));
}

TEST_F(ServingLoop, AGoodDiscardedAsItFadesInFreesItsPlaceAndLeavesNoNode) {
    begin();
    const int nodes = Node::liveCount();
    send(sourceOf(Candy));
    play->tap(lowPlace);
    // This is shorter than the half-second flight, so the copy in the air has to vanish together
    // with the discarded good for the node count to return to its earlier value.
    play->wait(0.2);
    EXPECT_FALSE(isShown("QXPA_Think_Object_12.png"));
    EXPECT_EQ(Node::liveCount(), nodes);

    fillTray({Cupcake});
    EXPECT_THAT(shown("QXPA_Think_Object_11.png").at, IsAt(lowPlace));
}

TEST_F(ServingLoop, AGoodIsItselfFromItsFirstMomentAndCanBeServedAsItFadesIn) {
    begin();
    call(2, Tikki);
    seat(1, Coconut);
    // Slot 2's walk is 0.37 s longer than slot 1's, and a bubble grows for 0.5 s, so both are open
    // after 0.87 s.
    play->wait(1);
    send(sourceOf(Tikki));
    send(bubbleOf(1));
    send(bubbleOf(2));
    // One throw carries Tikki to the tray and the other to bubble 2. The visit to bubble 1, which
    // wishes Coconut, adds none.
    ASSERT_EQ(timesHeard(throwSound), 2);
    play->step();
    EXPECT_EQ(shown("QXPA_Think_Object_9.png").opacity, 255);

    play->wait(0.5);
    EXPECT_THAT(allShown(money), ElementsAre(testing::Field(&Seen::at, IsAt(bubbleOf(2), 6))));
    EXPECT_FALSE(isShown("QXPA_Think_Object_9.png"));
}

TEST_F(ServingLoop, AGoodServedAsItSlidesFliesToTheBubbleAndFreesItsPlace) {
    begin();
    fillTray({GreenLeaf, Tikki, Candy});
    call(2, Tikki);
    seat(1, GreenLeaf);
    play->wait(1);
    send(bubbleOf(1));
    // This guards the premise: the second serve must follow quickly enough that Tikki is still
    // sliding into the gap GreenLeaf left.
    EXPECT_LT(send(bubbleOf(2)), 0.2);

    play->wait(0.5);
    EXPECT_EQ(allShown(money).size(), 2u);
    EXPECT_THAT(tray(), ElementsAre(Candy));
    EXPECT_THAT(view().tray.at(0).at, IsAt(lowPlace));
}

TEST_F(ServingLoop, AWishTakesOneGoodTheNewestOfItsKind) {
    begin();
    fillTray({Tikki, GreenLeaf, Tikki});
    seat(2, Tikki);
    play->wait(0.5);
    forget();
    for (int visit = 0; visit < 40; ++visit)
        send(bubbleOf(2));

    EXPECT_EQ(timesHeard(clickSound), 40) << "the served good lies on the bubble, but takes no taps";
    EXPECT_EQ(timesHeard(throwSound), 1);
    EXPECT_EQ(timesHeard(discardSound), 0);
    // The Tikki from the top place was served. Taking the oldest instead would leave GreenLeaf and
    // Tikki, in that order.
    EXPECT_THAT(tray(), ElementsAre(Tikki, GreenLeaf));
}

// Patience and money

TEST_F(ServingLoop, PatienceRunsThroughYellowAndRedAtTheLevelsPace) {
    // Patience starts after the half second of growing. Yellow comes at tick 21, red at tick 41,
    // and the customer gives up at tick 51. On level 1 that is 0.5 + 51 * 0.2 = 10.7 s after the
    // order.
    for (const auto& [levelNumber, tick] : {std::pair(1, 0.20), {3, 0.18}, {10, 0.16}}) {
        SCOPED_TRACE(levelNumber);
        begin(levelNumber);
        seat(2, Candy);
        play->wait(0.5 + 20 * tick);
        EXPECT_EQ(shown("item_popup_square_green.png").box.size(), (Size{84, 100}));

        EXPECT_NEAR(waitToHear("customer_becomes_annoyed.mp3"), tick, frameInterval);
        play->wait(0.25);
        EXPECT_NEAR(shown("item_popup_square_yellow.png").box.size().height, 90, 0.1);

        EXPECT_NEAR(waitToHear("customer_becomes_angry.mp3"), 20 * tick - 0.25, frameInterval);
        play->step(10);
        EXPECT_NEAR(shown("item_popup_square_red.png").box.size().height, 90, 1);

        EXPECT_NEAR(waitToHear(orderSound), 10 * tick - 10 * frameInterval, frameInterval);
        EXPECT_TRUE(isShown("item_popup_square_green.png"));
        // The bubble takes 0.2 s to close and the customer sets off 0.8 s later. Together they are
        // the one second that later tests add before a walk out.
        EXPECT_THAT(waitUntil([this] { return view().bubbles.empty(); }), Takes(0.2, 0));
        EXPECT_THAT(waitUntil([this] { return someoneWalks(); }), Takes(0.8));
        EXPECT_THAT(events(EventType::Sound),
                    ElementsAre(orderSound, "customer_becomes_annoyed.mp3", "customer_becomes_angry.mp3", orderSound));
    }
}

TEST_F(ServingLoop, ThePatienceLeftAtTheServeSetsTheCoins) {
    for (const auto& [ticks, coins] : {std::pair(20, 10), {21, 5}, {40, 5}, {41, 3}, {50, 3}, {51, 0}}) {
        SCOPED_TRACE(ticks);
        begin(1);
        const int before = flushed("TotalGameCoin");
        seatWithinReach();
        // The extra 0.05 s puts the serve just after the given tick and well before the next. For
        // 20 ticks that is 4.55 s, with tick 21 due at 4.7 s.
        play->wait(0.5 + 0.2 * ticks + 0.05);
        send(bubbleOf(2));
        play->wait(0.5);
        send(cashDesk);
        play->wait(2.5);
        // A coin is worth ten in the stored total, which runs on from round to round, hence the
        // difference. At 51 ticks the customer has given up and nothing is added.
        EXPECT_EQ(flushed("TotalGameCoin") - before, 10 * coins);
    }
}

TEST_F(ServingLoop, AServeWhileTheBubbleGrowsOpensItAtOnceAndPatienceNeverStarts) {
    begin();
    seatWithinReach();
    forget();
    // The bubble has only begun to grow, so the tap goes to a point by the customer, who stands at
    // (718, 129).
    send({712, 200});
    EXPECT_EQ(shown("item_popup_square_green.png").box.size(), (Size{84, 100}));
    EXPECT_THAT(waitFor(money), Takes(0.5, 0));
    // On level 10 patience would end 0.5 + 51 * 0.16 = 8.66 s after the order, so by now its
    // sounds would have been heard. It is also half a second before unpaid money is lost.
    play->wait(9.5);
    EXPECT_THAT(events(EventType::Sound), ElementsAre(clickSound, testing::_ /* the praise */, throwSound));
}

TEST_F(ServingLoop, AVisitWithoutTheWishLeavesTheCustomerWaiting) {
    begin();
    fillTray({Candy});
    seat(2, Cupcake);
    play->wait(0.5);
    forget();
    send(bubbleOf(2));
    waitToHear("customer_becomes_annoyed.mp3");
    EXPECT_THAT(events(EventType::Sound), ElementsAre(clickSound, "customer_becomes_annoyed.mp3"));
    EXPECT_THAT(tray(), ElementsAre(Candy));
}

TEST_F(ServingLoop, TheDeskCollectsAllTheMoneyThatShowsAlsoWhenSheAlreadyStandsThere) {
    begin();
    fillTray({Candy, Candy, Candy});
    call(1, Candy);
    call(2, Candy);
    seat(3, Candy);
    // Slot 3 orders first. Slot 2 follows 0.84 s later and needs 0.5 s to open its bubble, 1.34 s
    // in all.
    play->wait(1.5);
    for (const int slot : {3, 1, 2})
        send(bubbleOf(slot));
    play->wait(0.15);
    send(cashDesk);
    EXPECT_THAT(waitFor("60"), Takes(0.1, 1)) << "the last good is still in the air";

    play->wait(0.5);
    EXPECT_THAT(allShown(money), ElementsAre(testing::Field(&Seen::at, IsAt(bubbleOf(2), 6))));
    play->tap(cashDesk);
    EXPECT_THAT(waitFor("90"), Takes(0.1));
    EXPECT_THAT(shown("3").at, IsAt({28, 460}));
    play->wait(2.1);
    // The player starts with 500, and each of the three pays 10 coins worth ten: 500 + 3 * 100.
    EXPECT_EQ(flushed("TotalGameCoin"), 800);
}

TEST_F(ServingLoop, TappingTheDeskAgainAndAgainDoesNotPutTheCollectionOff) {
    begin();
    fillTray({Candy});
    seat(2, Candy);
    play->wait(0.5);
    send(bubbleOf(2));
    send(cashDesk); // she is there before the money shows
    waitFor(money);

    const int firstTap = play->frame();
    // Four frames are shorter than the 0.1 s the collection takes. If each tap started that delay
    // anew, the money would never be collected while the tapping goes on.
    for (int tap = 0; tap < 30 && !isShown("30"); ++tap) {
        play->tap(cashDesk);
        for (int frame = 0; frame < 4 && !isShown("30"); ++frame)
            play->step();
    }
    ASSERT_TRUE(isShown("30")) << "30 taps, four frames apart, and nobody paid";
    EXPECT_THAT((play->frame() - firstTap) * frameInterval, Takes(0.1)) << "as after a single tap";
}

TEST_F(ServingLoop, MoneyLeftForTenSecondsIsLost) {
    begin();
    seatWithinReach();
    send({712, 200});
    waitFor(money);
    EXPECT_THAT(waitUntil([this] { return someoneWalks(); }), Takes(10));

    send(cashDesk);
    play->wait(3);
    EXPECT_THAT(view().bubbles, IsEmpty());
    EXPECT_EQ(game.ShipCustomerServerd, 0);
    EXPECT_EQ(flushed("TotalGameCoin"), 500);
}

TEST_F(ServingLoop, TheTimeOfPaidMoneyDoesNotRunOutOnTheNextCustomer) {
    begin(1);
    fillTray({Candy});
    // The Candy on the tray accounts for two nodes, which must be gone once it has been served and
    // paid for.
    const int nodesWithoutTheGood = Node::liveCount() - 2;
    seat(3, Candy);
    play->wait(0.5);
    send(bubbleOf(3));
    waitFor(money);
    send(cashDesk);
    waitUntil([] { return game.TotalCharatcer == 2; });
    EXPECT_EQ(Node::liveCount(), nodesWithoutTheGood);

    seat(3, Cupcake); // 9.3 s after the money showed
    // A timer left from the money would run out about 0.7 s into this customer's wait. The full
    // 10.7 s shows that it was stopped.
    EXPECT_THAT(waitToHear(orderSound), Takes(10.7));
}

// Coming and going

TEST_F(ServingLoop, CustomersWalkInAndOutInTheTimesOfTheirSlots) {
    struct Visit {
        int slot;
        Seconds walkIn;
        Point waitsAt;
        const char* pose;
        Seconds walkOut;
    };
    const Visit visits[]{
        {1, 4.1437, {618, 129}, "Front_normal_ani", 1 + 4.1437},
        {2, 4.5141, {718, 129}, "Front_normal_ani", 4.5141},
        {3, 3.6733, {297.465, 153.6}, "Side_Sit_ani", 3.7970},
        {4, 4.2807, {298.366, 7.2}, "Side_Sit_ani", 4.3022},
    };
    begin();
    for (const Visit& visit : visits) {
        SCOPED_TRACE(visit.slot);
        call(visit.slot, Candy);
        EXPECT_THAT(waitToHear(orderSound), Takes(visit.walkIn, 1));
        EXPECT_THAT(customers().at(0).at, IsAt(visit.waitsAt));
        EXPECT_EQ(customers().at(0).animation, visit.pose);
        // The second order sound marks the customer giving up, so the way out is timed from there.
        // The total drops only when the walk out is over.
        waitToHear(orderSound);
        EXPECT_THAT(waitUntil([left = game.TotalCharatcer] { return game.TotalCharatcer < left; }),
                    Takes(1 + visit.walkOut));
    }
}

TEST_F(ServingLoop, AGroupGetsUpLastComerFirstAndCountsAsOneCustomer) {
    // Each entry is how long a member stays seated after the last comer gets up. In a party of
    // three, the third rises at once, the second after 2 s and the first after 3 s.
    const std::vector<Seconds> waitsByMember[]{{1, 0}, {3, 2, 0}, {3, 2, 1, 0}};
    for (const std::vector<Seconds>& waits : waitsByMember) {
        const int size = static_cast<int>(waits.size());
        SCOPED_TRACE(size);
        begin();
        seat(5, Candy, size);
        EXPECT_THAT(customers(), IsEmpty());
        EXPECT_THAT(shown("side_boy_2.png").at, IsAt({713, 604.8}));
        EXPECT_TRUE(shown("side_boy_2.png").isMirrored);

        waitToHear(orderSound);
        Seconds passed = 0;
        for (int member = size; member >= 1; --member) {
            // Each wait starts where the previous one ended, so the times are summed before they
            // are compared with the schedule.
            passed += waitUntil([&] { return !isShown(formatted("side_boy_%d.png", member)); });
            EXPECT_THAT(passed, Takes(1 + waits[member - 1]));
        }
        EXPECT_THAT(waitUntil([] { return game.TotalCharatcer < 26; }), Takes(4.41));
        // The extra seconds would reveal the other members being counted too. The total may fall
        // by one for the whole party, from 26 to 25.
        play->wait(5);
        EXPECT_EQ(game.TotalCharatcer, 25);
    }
}

TEST_F(ServingLoop, TheCoinsEarnedSetTheStarsOnceTheTargetIsMet) {
    struct Result {
        std::vector<int> coins;
        int stars;
    };
    // On level 2, two of five must pay, and each coin is five per cent of the meter.
    const Result results[]{{{10}, 0},         {{3, 3}, 1},     {{10, 3}, 1},
                           {{5, 3, 3, 3}, 2}, {{10, 5, 3}, 2}, {{10, 3, 3, 3}, 3}};
    // A single payer with 10 coins misses the target and gets no star. Once it is met, 13 coins
    // are 65 per cent and give one star, 14 are 70 and give two, 18 are 90 and still two, and 19
    // are 95 and give three.
    for (const auto& [coins, stars] : results) {
        SCOPED_TRACE(testing::PrintToString(coins));
        begin(2);
        for (std::size_t customer = 0; customer < 5; ++customer) {
            EXPECT_FALSE(isShown("LF_retry.png"));
            if (customer < coins.size()) {
                seatWithinReach();
                // These waits fall in the ranges for 10, 5 and 3 coins. At 0.2 s a tick, 6 s is
                // 5.5 / 0.2 = 27 full ticks and 9 s is 42.
                play->wait(coins[customer] == 10 ? 1 : coins[customer] == 5 ? 6 : 9);
                send(bubbleOf(2));
                waitFor(money);
                send(cashDesk);
            } else {
                seat(2, Candy);
            }
            waitUntil([left = game.TotalCharatcer] { return game.TotalCharatcer < left; });
        }
        EXPECT_TRUE(isShown(stars > 0 ? "level_complete_use.png" : "level_failed.png"));
        EXPECT_EQ(flushed("ShipTotalStar2"), stars);
    }
}

// Leaving the level

TEST_F(ServingLoop, AnyKeyPausesPatienceUntilThePlayerComesBack) {
    begin(1);
    seat(2, Candy);
    play->engine().keyReleased(otherKey);
    play->engine().keyReleased(backKey);
    // This is far longer than the 10.7 s of patience on level 1, so the customer would be gone if
    // time ran on behind the popup. Two keys must still open only one.
    play->wait(20);
    ASSERT_EQ(allShown("Exit_PopUp_NO.png").size(), 1u);
    play->tap(sourceOf(Candy));
    tapOn("Exit_PopUp_NO.png");
    EXPECT_THAT(waitToHear(orderSound), Takes(10.7));
    EXPECT_EQ(timesHeard(clickSound), 0);
}

TEST_F(ServingLoop, TheGrabIsNotHeardInTheShopOrAfterTheLevel) {
    begin();
    play->tap(sourceOf(Candy));
    waitToHear(grabSound);
    tapOn("shop-button.png");
    waitUntil([this] { return play->scene() == "PurchseIteamView"; });
    EXPECT_THAT(events(EventType::Stop), ElementsAre(grabSound));

    play->engine().popScene();
    play->step();
    // The grab cut short by the shop is heard again on return. Replacing the scene then has to
    // stop it a second time.
    EXPECT_EQ(timesHeard(grabSound), 2);
    open();
    EXPECT_THAT(events(EventType::Stop), ElementsAre(grabSound, grabSound));
}

} // namespace
} // namespace lumora
