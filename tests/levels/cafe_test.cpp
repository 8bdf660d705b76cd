// What is the café's own: its drinks, its walks, its seats and couple tables, and its stars.
#include "support/game_fixture.h"

#include <algorithm>

namespace lumora {
namespace {

using testing::ElementsAre;

// These are points to tap, not places where she stands. The cupcake is tapped here and taken from
// (603, 380).
constexpr Point cupcake{677, 450};
constexpr Point burger{676, 512};
constexpr Point napkins{673, 569};
constexpr Point coffee{881, 614};
constexpr Point tea{984, 614};
constexpr Point jug{466, 353};
constexpr Point vanillaIce{669, 62};
constexpr Point pinkIce{750, 61};
constexpr Point cashDesk{950, 94};

// The slots, by their bubbles
constexpr Point lowerTable{288, 100};
constexpr Point upperTable{285, 295};
constexpr Point firstStool{244, 618};
constexpr Point secondStool{315, 690};
constexpr Point leftChair{642, 400};
constexpr Point rightChair{826, 390};
// `visit` looks a point up here to tell a slot from a good or the desk, so a slot missing from the
// list would be visited without waiting for an order.
constexpr std::array bubbles{lowerTable, upperTable, firstStool, secondStool, leftChair, rightChair};

constexpr Seconds aFrame = 0.02;

// Any skeleton that is not hers counts as a customer. Hers is known by the start of its content.
bool isCustomer(const Seen& seen) {
    return seen.kind == "skeleton" && !seen.content.starts_with("FVD_");
}

class Cafe : public GameTest {
protected:
    Seen waitress() {
        const std::vector<Seen> screen = play->look();
        const auto isHer = [](const Seen& seen) { return seen.content.starts_with("FVD_"); };
        // If she is not on screen, the index equals the size, and at() throws instead of reading
        // past the end.
        return screen.at(std::ranges::find_if(screen, isHer) - screen.begin());
    }

    // `at` is where the figure is, not where its bubble is. The match allows the tolerance of
    // IsAt, and the first customer that fits is returned.
    std::optional<Seen> customerAt(Point at) {
        for (const Seen& seen : play->look()) {
            if (isCustomer(seen) && testing::Value(seen.at, IsAt(at)))
                return seen;
        }
        return std::nullopt;
    }

    bool isOpen(Point bubble) { return std::ranges::count(view().bubbles, bubble, &LevelView::Bubble::at) > 0; }

    /// Starts a level whose customers never stop coming, so that every slot is sure to have its turn.
    void openForEver() {
        startLevel(cafeArea, 1);
        game.TotalCharatcer = game.TotalCustmerEnter = 10000;
    }

    /// Waits until a new order is fully shown in this bubble, and returns the wish.
    int waitForOrder(Point bubble) {
        // An order that is already open has used up part of its patience, so it is left to close
        // first. Timings that start from the return value then start from a fresh order.
        waitUntil([&] { return !isOpen(bubble); });
        waitUntil([&] { return isOpen(bubble); }, 600);
        play->wait(0.5);
        const LevelView now = view();
        return std::ranges::find(now.bubbles, bubble, &LevelView::Bubble::at)->wish.value();
    }

    /// Sends her to a good, the desk or, once someone has ordered there, a slot. Returns how long she was busy.
    Seconds visit(Point station) {
        // The wait for an order happens before the tap and is not part of the returned time.
        if (std::ranges::count(bubbles, station) > 0)
            waitForOrder(station);
        const Seconds busy = send(station);
        play->step();
        return busy;
    }
};

TEST_F(Cafe, SheWalksInFromTheGalleyAndPlayBeginsHalfASecondAfterStart) {
    openLevel(cafeArea, 1);
    // She is looked at halfway along, 2 s after opening. The button follows 1.5 s later, so the
    // walk in takes 3.5 s.
    play->wait(2);
    EXPECT_THAT(waitress().at, IsAt({541, 313}, 5));
    EXPECT_NEAR(waitFor("target_start_btn.png"), 1.5, aFrame);
    EXPECT_THAT(waitress().at, IsAt({667, 34}));

    tapOn("target_start_btn.png");
    // The two taps enclose the half second: the one at 0.45 s must be ignored, and the one at 0.5
    // s must count.
    play->wait(0.45);
    play->tap(burger);
    EXPECT_EQ(timesHeard("product_clicked.mp3"), 0);
    play->wait(0.05);
    play->tap(burger);
    EXPECT_EQ(timesHeard("product_clicked.mp3"), 1);
    // The customer needs a third of a second for the first 90 points, at 270 points a second.
    EXPECT_NEAR(waitUntil([&] { return customerAt({1010, 610}).has_value(); }), 90.0 / 270, aFrame);
}

TEST_F(Cafe, HerWalksTakeTheirTimeAndEndAtTheirStations) {
    struct Walk {
        // Empty if she starts from where she stands when the level begins, at (667, 34).
        std::optional<Point> from;
        Point to;
        Seconds busy; ///< with the half second of a grab
        Point end;
    };
    // She covers 700 points a second, and the legs of a walk add up. Cupcake to napkins is 112
    // points, so 0.16 s and the grab make 0.66. First to second stool is 71 + 74 = 145 points,
    // which is 0.2071 s with no grab. The vanilla ice is taken from her starting place, so there
    // only the grab is left.
    constexpr Walk walks[]{
        {{}, burger, 1.3057, {603, 434}},
        {cashDesk, cupcake, 1.7, {603, 380}},
        {cupcake, napkins, 0.66, {603, 492}},
        {napkins, cashDesk, 1.3686, {984, 33}},
        {{}, cashDesk, 0.4529, {984, 33}},
        {{}, coffee, 1.6714, {847, 446}},
        {cupcake, coffee, 1.2171, {847, 446}},
        {coffee, tea, 0.65, {952, 446}},
        {cashDesk, tea, 1.1357, {952, 446}},
        {firstStool, tea, 2.0114, {952, 446}},
        {{}, jug, 1.0257, {521, 256}},
        {coffee, jug, 1.2371, {521, 256}},
        {{}, vanillaIce, 0.5, {667, 34}},
        {coffee, vanillaIce, 1.6114, {667, 34}},
        {burger, vanillaIce, 1.2943, {667, 34}},
        {cashDesk, pinkIce, 0.8357, {749, 33}},
        {tea, lowerTable, 1.4086, {284, 128}},
        {firstStool, upperTable, 1.2257, {284, 128}},
        {{}, firstStool, 1.2814, {304, 374}},
        {{}, secondStool, 1.0086, {375, 448}},
        {firstStool, secondStool, 0.2071, {375, 448}},
        {firstStool, leftChair, 1.2743, {745, 123}},
        {lowerTable, rightChair, 0.6586, {745, 123}},
        {cashDesk, leftChair, 0.3414, {745, 123}}, // a diagonal, timed by x alone
    };
    for (const Walk& walk : walks) {
        SCOPED_TRACE(&walk - walks);
        // A new level for each row puts her back at her starting place with nothing left over from
        // the row before.
        openForEver();
        if (walk.from)
            visit(*walk.from);
        EXPECT_NEAR(visit(walk.to), walk.busy, aFrame);
        EXPECT_THAT(waitress().at, IsAt(walk.end));
    }
}

TEST_F(Cafe, ADrinkIsPouredWhileSheWalksAndItsCupFillsAndEmpties) {
    // Coffee and tea begin to fill 0.1 s after the tap and take as long as the walk. The water
    // begins when she arrives and takes 0.9 s.
    struct Drink {
        Point source;
        const char* sound;
        const char* stream;
        const char* fill;
        Seconds walk; ///< from the cash desk
        Seconds fillsFrom;
        Seconds fullAt;
        const char* grab;
    };
    constexpr Drink drinks[]{
        {coffee, "make_coffee.mp3", "FV_2_coffeee_lequide.png", "FV2_cofee.png", 0.7857, 0.1, 0.8857, "Back_walk_ani"},
        {tea, "KV_steam machine.mp3", "FV_2_tea_lequide.png", "FV_2_tea.png", 0.6357, 0.1, 0.7357, "Back_walk_ani"},
        {jug, "Pour_Water.mp3", "FV_2_wateranimation.png", "FV_2_water.png", 0.98, 0.98, 1.88, "Side_hand_ani"},
    };

    startLevel(cafeArea, 10);
    for (const Drink& drink : drinks) {
        SCOPED_TRACE(drink.sound);
        // The walk times in the table hold from the desk. The sounds of this visit are then
        // forgotten, so the exact list below starts with the tap.
        visit(cashDesk);
        forget();
        play->tap(drink.source);
        EXPECT_THAT(events(EventType::Sound), ElementsAre("product_clicked.mp3", drink.sound));

        // The first check comes before any step, at the moment of the tap.
        for (Seconds time = 0; time < 2.5; time += frameInterval, play->step()) {
            // `filled` rises to 1 at `fullAt`, and `left` falls from there to 0 within half a
            // second. The smaller of the two, not below 0, is the expected opacity. For coffee,
            // 0.25 s after `fullAt`, `left` is 0.5 and the cup is at about 127.
            const double filled = (time - drink.fillsFrom) / (drink.fullAt - drink.fillsFrom);
            const double left = 1 - (time - drink.fullAt) / 0.5;
            ASSERT_NEAR(shown(drink.fill).opacity, 255 * std::max(0.0, std::min(filled, left)), 2) << time;
            ASSERT_EQ(isShown(drink.stream), time < drink.walk) << time;
            // The limits are strict because the animation changes at the moment of arrival and
            // again when the grab ends.
            if (time > drink.walk && time < drink.walk + 0.5) {
                ASSERT_EQ(waitress().animation, drink.grab) << time;
            }
        }
        EXPECT_EQ(timesHeard("Grab Newspaper.mp3"), 0);
    }
    for (const int good : {4, 5, 6})
        EXPECT_TRUE(view().carries(good)) << good;
}

TEST_F(Cafe, ADrinksSoundIsCutOffAsSheTakesItEvenIfTheTrayIsFull) {
    // Sounds stay in the map until they are stopped and never run out by themselves. A sound that
    // was started and is gone was therefore cut off.
    struct Speaker final : SoundOutput {
        void playEffect(SoundId id, const std::filesystem::path& file, bool) override { playing[id] = file.filename(); }
        void stopEffect(SoundId id) override { playing.erase(id); }
        bool plays(std::string_view file) const {
            return std::ranges::any_of(playing, [file](const auto& sound) { return sound.second == file; });
        }

        std::map<SoundId, std::string> playing;
    };
    auto output = std::make_unique<Speaker>();
    // The reference is taken before the pointer is moved away. The move hands over ownership but
    // leaves the object where it is, so the reference holds for as long as `play` keeps its
    // output.
    const Speaker& speaker = *output;
    play.emplace(options, sdl::openOffscreen(options.surface, options.quality), std::move(output));

    startLevel(cafeArea, 10);
    // Three goods fill the tray, and with tea as the last one she stands next to the coffee.
    for (const Point source : {vanillaIce, pinkIce, tea})
        visit(source);
    EXPECT_FALSE(speaker.plays("KV_steam machine.mp3"));

    play->tap(coffee);
    // From the tea it is 105 points, or 0.15 s, plus the half second of the grab. The sound must
    // stop then, although the coffee is refused.
    EXPECT_NEAR(waitUntil([&] { return !speaker.plays("make_coffee.mp3"); }), 0.65, aFrame);
    EXPECT_EQ(timesHeard("no_Stock.mp3"), 1);
    play->wait(1);
    EXPECT_FALSE(view().carries(4));
    EXPECT_EQ(shown("FV2_cofee.png").opacity, 0);
}

TEST_F(Cafe, CustomersSitOnTheirSeatsAndLeaveFromWhereTheirWalkInEnded) {
    struct Seat {
        Point bubble;
        Point at;
        bool facesLeft;
        Seconds staysFor; ///< once it is time to go
        Point getsUpAt;
    };
    // At both tables the customer who faces left gets up at once and the other a second later,
    // hence two rows for a bubble.
    constexpr Seat seats[]{
        {lowerTable, {214, 38}, false, 1, {209, 120}},  {lowerTable, {360, 39}, true, 0, {370, 120}},
        {upperTable, {220, 190}, false, 1, {209, 120}}, {upperTable, {356, 190}, true, 0, {370, 120}},
        {firstStool, {234, 390}, true, 1, {234, 370}},  {secondStool, {307, 474}, true, 1, {307, 434}},
        {leftChair, {658, 188}, false, 1, {663, 123}},  {rightChair, {818, 183}, true, 1, {823, 123}},
    };

    // All in one level, so each table is also seen to take a second couple.
    openForEver();
    for (const Seat& seat : seats) {
        SCOPED_TRACE(&seat - seats);
        waitForOrder(seat.bubble);
        EXPECT_EQ(customerAt(seat.at).value().animation, "Side_Sit_ani");
        EXPECT_EQ(customerAt(seat.at).value().isMirrored, seat.facesLeft);

        constexpr Seconds patienceAndAfter = 10.2 + 1;
        // Counted from the fresh order. The first row gives 11.2 + 1 = 12.2 s, and its partner in
        // the second row 11.2 s.
        EXPECT_NEAR(waitUntil([&] { return !customerAt(seat.at); }), patienceAndAfter + seat.staysFor, 3 * aFrame);
        // Whoever has just got up must be near the given point and not mirrored, since the way out
        // leads to the right.
        EXPECT_TRUE(std::ranges::any_of(play->look(), [&](const Seen& seen) {
            return isCustomer(seen) && !seen.isMirrored && testing::Value(seen.at, IsAt(seat.getsUpAt, 5));
        }));
    }
}

TEST_F(Cafe, EachSeatIsLeftByItsOwnWayOutInTheTimeOfItsLegs) {
    struct Leaving {
        Point seat;
        Point getsUpAt;
        double legs; ///< the lengths that time the walk out, which ends beyond the right edge at x 1100
    };
    // Where one length is given it is the way to x 1100, such as 1100 - 370 = 730. The stools'
    // ways have corners, so their legs are added up.
    constexpr Leaving leavings[]{
        {{360, 39}, {370, 120}, 730},
        {{214, 38}, {209, 120}, 891},
        {{356, 190}, {370, 120}, 730},
        {{220, 190}, {209, 120}, 891},
        {{234, 390}, {234, 370}, 171 + 104 + 139 + 441 + 556},
        {{307, 474}, {307, 434}, 237 + 401 + 556},
        {{658, 188}, {663, 123}, 437},
        {{818, 183}, {823, 123}, 277},
    };
    // A look is drawn once at a table, so it tells a walker from those around it.
    const auto lookOf = [](const Seen& seen) {
        // find() returns npos, the largest value, for the word that is missing, so min picks the
        // one that is there. With neither word substr() throws.
        return seen.content.substr(std::min(seen.content.find("boy_"), seen.content.find("girl_")));
    };
    // The look keeps apart walkers who pass close to each other, and those who sit are left out.
    // At 270 points a second a walker stays within the 6 points as long as a frame is shorter than
    // 0.022 s.
    const auto walkerNear = [&](Point point, const std::string& look) -> std::optional<Point> {
        for (const Seen& seen : play->look()) {
            if (isCustomer(seen) && seen.animation != "Side_Sit_ani" && lookOf(seen) == look &&
                testing::Value(seen.at, IsAt(point, 6)))
                return seen.at;
        }
        return std::nullopt;
    };

    openForEver();
    for (const Leaving& leaving : leavings) {
        SCOPED_TRACE(&leaving - leavings);
        waitUntil([&] { return customerAt(leaving.seat).has_value(); }, 600);
        const std::string look = lookOf(customerAt(leaving.seat).value());
        waitUntil([&] { return !customerAt(leaving.seat); });
        std::optional<Point> at = walkerNear(leaving.getsUpAt, look);
        ASSERT_TRUE(at.has_value());

        // Followed frame by frame until it is about to leave the screen, 100 points before its walk ends.
        const Seconds walk = waitUntil([&] {
            // The search point moves along with the walker. If he is lost, `at` is empty, the wait
            // ends and the assertion below fails before `at` is used again.
            at = walkerNear(*at, look);
            return !at || at->x >= 1000;
        });
        ASSERT_TRUE(at.has_value());
        // For 730 points the time is 630 / 270, or 2.33 s.
        EXPECT_NEAR(walk, (leaving.legs - 100) / 270, 0.04);
    }
}

TEST_F(Cafe, ACoupleOrdersOnceItsSecondMemberHasCaughtUp) {
    // The second sets off one or two seconds later, and has 161 points less to go.
    for (const auto& [firstChair, bubble, lag] :
         {std::tuple{Point{214, 38}, lowerTable, 0.404}, std::tuple{Point{220, 190}, upperTable, 1.404}}) {
        openForEver();
        // Delays can only lengthen the lag, so the smallest of four couples is compared. The start
        // value merely has to be larger than any real lag.
        Seconds shortest = 60; // a look that has to be drawn again costs a little time
        for (int couple = 0; couple < 4; ++couple) {
            waitUntil([&] { return customerAt(firstChair).has_value(); }, 600);
            shortest = std::min(shortest, waitUntil([&] { return isOpen(bubble); }));
            // Without this the next round would find the same couple still seated.
            waitUntil([&] { return !customerAt(firstChair); });
        }
        EXPECT_NEAR(shortest, lag, 2 * aFrame);
    }
}

TEST_F(Cafe, EveryHandOverIsPraisedButThatAtTheHallTablesLeftChair) {
    for (const Point bubble : bubbles) {
        SCOPED_TRACE(testing::PrintToString(bubble));
        openForEver();
        const int wish = waitForOrder(bubble);
        visit(view().sourceOf(wish));
        // Read after the good has been fetched, so that a change can come from the hand-over
        // alone.
        const int praisesBefore = game.app_cnt;
        // `visit` would wait for a new order here and let the one she has fetched for run out.
        send(bubble);
        waitFor("QXPA_Money.png", 1);
        EXPECT_EQ(game.app_cnt != praisesBefore, bubble != leftChair);
    }
}

TEST_F(Cafe, TheCupcakeTakesOnlyTheCornerOfTheBubbleBesideIt) {
    openForEver();
    // The bubble has to be open, or there would be nothing for the cupcake to compete with.
    waitForOrder(leftChair);
    for (const Point onTheBubble : {Point{650, 445}, Point{680, 422}}) {
        send(onTheBubble);
        EXPECT_THAT(waitress().at, IsAt({745, 123}));
    }
    // It has the x of one point above and the y of the other. Both must lie towards the cupcake
    // before she goes there.
    send({680, 445});
    EXPECT_THAT(waitress().at, IsAt({603, 380}));
}

TEST_F(Cafe, TheSecondStarComesAt66PerCentAndTheThirdAt80) {
    std::map<int, int> perCentAtStar;
    startLevel(cafeArea, 10);
    AutomaticPlayer(*play).playLevel([&] {
        play->step();
        // try_emplace keeps the first value for each number of stars, which is the percentage in
        // the frame in which the star came. Later coins do not change it, and fractions are cut
        // off.
        perCentAtStar.try_emplace(game.StarCount_Ship, (game.Total_Coin - 500) / 21);
    });
    // A star that was never reached is inserted here as 0, so the comparison fails.
    EXPECT_EQ(perCentAtStar[2], 66);
    EXPECT_EQ(perCentAtStar[3], 80);
}

} // namespace
} // namespace lumora
