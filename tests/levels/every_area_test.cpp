// What must hold in every area, whatever its own rules.
#include "levels/cafe/cafe_plan.h"
#include "levels/clinic/clinic_plan.h"
#include "levels/core/plan.h"
#include "levels/mall/mall_plan.h"
#include "levels/pool/pool_plan.h"
#include "levels/snackbar/snack_bar_plan.h"
#include "support/game_fixture.h"

#include <set>

namespace lumora {
namespace {

using Outcome = AutomaticPlayer::Outcome;

// The plan is kept as a function, so that building the table does not call it. Area is a reference
// and must outlive the table.
struct AreaCase {
    const char* name;
    const Area& area;
    const LevelPlan& (*plan)();
};

class EveryArea : public GameTest, public testing::WithParamInterface<AreaCase> {
protected:
    const Area& area = GetParam().area;
    const LevelPlan& plan = GetParam().plan();

    /// Where her routes to a station can end, whichever way she came before.
    std::vector<Point> standingPoints(Station station) const {
        // A search over pairs of station and standing point, beginning where her entrance ends.
        // The point is part of the pair because a route may end elsewhere depending on where she
        // came from: at the pool, GreenBook is reached at (936, 317), and tapping it again moves
        // her to (940, 302).
        std::vector<std::pair<Station, Point>> reached{
            {start, movesOf(plan.mainCharacter.intro, plan.mainCharacter.entrance, 1).back().to}};
        std::vector<Point> points;
        // The loop goes by index because the vector grows inside it, and the pair is copied out
        // below because growing may move the elements. It ends once no new pair turns up.
        for (std::size_t i = 0; i < reached.size(); ++i) {
            for (const Station to : plan.tapOrder) {
                const auto [from, at] = reached[i];
                const Route* route = findRoute(plan.routes, from, to);
                // Without a route, or with one that has no legs, she stays where she is.
                const Point end = route && !route->legs.empty() ? movesOf(route->legs, at, 1).back().to : at;
                if (std::ranges::find(reached, std::pair(to, end)) != reached.end())
                    continue;
                reached.emplace_back(to, end);
                if (to == station)
                    points.push_back(end);
            }
        }
        return points;
    }

    // Whatever is neither a good nor the desk is looked up as a slot, so start must not be passed
    // in.
    Point placeOf(Station station) const {
        if (station.kind == Station::Kind::Good)
            return plan.goods[station.number - 1].at;
        return station == desk ? plan.deskAt : plan.slots[station.number - 1].touchArea.at;
    }
};

TEST_P(EveryArea, AllTenLevelsCanBeWonAndTheirStarsAreStored) {
    for (int level = 1; level <= levelsPerArea; ++level) {
        SCOPED_TRACE(level);
        openLevel(area, level);
        ASSERT_EQ(AutomaticPlayer(*play).playLevel(), Outcome::Won);
        play->wait(1.5);
        EXPECT_EQ(flushed(area.starKey(level)), std::ssize(allShown("FW_star_1.png")));
        EXPECT_GE(flushed(area.starKey(level)), 1);
    }
    // The coin sound is heard once per coin, and the record runs over all ten levels. With 30
    // coins the total would be 500 + 300.
    EXPECT_EQ(flushed("TotalGameCoin"), 500 + 10 * timesHeard("coin1.mp3"));
}

TEST_P(EveryArea, DoingNothingLosesAndLeavesNoNodeBehind) {
    openLevel(area, 10);
    // Counted before the target popup appears, which is why that popup's nodes are added to the
    // expected number below.
    const int nodesOfEmptyRoom = Node::liveCount();
    waitFor("target_start_btn.png");
    tapOn("target_start_btn.png");
    waitFor("level_failed.png", 600);

    constexpr int nodesOfTargetPopup = 6;
    EXPECT_EQ(Node::liveCount(), nodesOfEmptyRoom + nodesOfTargetPopup);
    EXPECT_EQ(timesHeard("level fail.mp3"), 1);
    EXPECT_EQ(timesHeard("customer_becomes_angry.mp3"), 26);
    EXPECT_EQ(flushed(area.starKey(10)), 0);
    EXPECT_EQ(flushed("TotalGameCoin"), 500);
}

TEST_P(EveryArea, TappingTheDeskEveryOtherFrameGetsTheMoneyPaid) {
    startLevel(area, 10);
    AutomaticPlayer player(*play);
    // A bubble without a wish is one that shows money.
    const auto moneyShows = [this] {
        return std::ranges::any_of(view().bubbles, [](const LevelView::Bubble& bubble) { return !bubble.wish; });
    };
    // The comma lets the automatic player take its turn before each check, so it goes on serving
    // until the first money appears and then leaves it uncollected.
    waitUntil([&] { return player.takeTurn(), moneyShows(); });
    forget();

    const Point cashDesk = *view().desk;
    for (int frame = 0; frame < 5 * 60 && timesHeard("coin1.mp3") == 0; frame += 2) {
        play->tap(cashDesk);
        play->step(2);
    }
    EXPECT_GT(timesHeard("coin1.mp3"), 0) << "five seconds of taps on the desk, and no coin";
}

TEST_P(EveryArea, ExactlyOneRouteLeadsFromEachStationToEachOtherAndEndsThere) {
    std::vector<Station> origins(plan.tapOrder.begin(), plan.tapOrder.end());
    // Together with the route checks below, this catches a good or slot that was left out of the
    // tap order.
    EXPECT_EQ(origins.size(), plan.goods.size() + plan.slots.size() + 1);
    // Added after the size check, since start is a place to come from and never one to go to.
    origins.push_back(start);

    for (const Station to : plan.tapOrder) {
        SCOPED_TRACE(testing::Message() << "to kind " << static_cast<int>(to.kind) << " number " << to.number);
        for (const Station from : origins) {
            const auto rows = std::ranges::count_if(
                plan.routes, [&](const Route& route) { return route.to.contains(to) && route.from.contains(from); });
            // Two matching rows would make the route depend on their order, and none would leave
            // her without a way. Only a station reached from itself may do without a row.
            EXPECT_TRUE(rows == 1 || (rows == 0 && from == to))
                << rows << " rows from kind " << static_cast<int>(from.kind) << " number " << from.number;
        }
        // Her feet are on the floor, and what she reaches for may be on a shelf at the height of her head.
        for (const Point end : standingPoints(to))
            EXPECT_THAT(end, IsAt(placeOf(to), 220));
    }
}

TEST_P(EveryArea, TheCentreOfEverySourceOpenBubbleAndTheDeskReachesItsOwnStation) {
    const auto expectTapToReach = [this](Point point, Station station) {
        send(point);
        EXPECT_THAT(standingPoints(station), testing::Contains(IsAt(*view().idleAt)))
            << "kind " << static_cast<int>(station.kind) << " number " << station.number;
        play->wait(0.5); // some routes hold the lock a little longer
    };

    startLevel(area, 10);
    for (int number = 1; number <= std::ssize(plan.goods); ++number) {
        // An empty tray shows which good was picked, where two sources share a standing point.
        while (!view().tray.empty()) {
            play->tap(view().tray.front().at);
            // Longer than the 0.2 s for which a discard locks taps at the pool, so the next tap is
            // not lost.
            play->wait(0.25);
        }
        expectTapToReach(view().sourceOf(number), good(number));
        for (const LevelView::Good& carried : view().tray)
            EXPECT_EQ(carried.number, number);
    }
    expectTapToReach(*view().desk, desk);

    std::set<int> tapped;
    // One run of the level may not bring a customer to every slot, so it is played up to five
    // times until each bubble has been tapped once.
    for (int round = 0; round < 5 && tapped.size() < plan.slots.size(); ++round) {
        startLevel(area, 10);
        while (!isShown("level_failed.png")) {
            for (int number = 1; number <= std::ssize(plan.slots); ++number) {
                const Point bubble = plan.slots[number - 1].bubble;
                // Bubbles are sought in their yellow phase, which comes well after they have
                // grown. The width rules out one that is just closing.
                const auto isOpen = [&](const Seen& seen) { return seen.at == bubble && seen.box.size().width > 70; };
                if (std::ranges::any_of(allShown("item_popup_square_yellow.png"), isOpen)) {
                    expectTapToReach(bubble, slot(number));
                    tapped.insert(number);
                }
            }
            play->wait(0.5);
        }
    }
    EXPECT_EQ(tapped.size(), plan.slots.size());
}

TEST_P(EveryArea, EveryUpgradeLevelHasItsPicturesInTheRoomAndTheShop) {
    for (int itemLevel = 1; itemLevel <= 3; ++itemLevel) {
        // The upgrades are stored before the launch, so that the game starts with them. Every item
        // has the same level, and the room's picture names take that level as their number.
        Stored stored;
        for (int item = 1; item <= area.items; ++item)
            stored[area.itemKey(item)] = itemLevel;
        launch(stored);
        startLevel(area, 1);
        for (const Piece& piece : plan.room) {
            if (piece.item) {
                EXPECT_TRUE(isShown(formatted(piece.image.c_str(), itemLevel))) << piece.image;
            }
        }
        tapOn("shop-button.png");
        waitFor(area.itemImage(area.items, itemLevel));
    }
}

const AreaCase everyArea[]{
    {"Pool", poolArea, pool::plan},       {"SnackBar", snackBarArea, snackbar::plan},
    {"Clinic", clinicArea, clinic::plan}, {"Mall", mallArea, mall::plan},
    {"Cafe", cafeArea, cafe::plan},
};

// The prefix is empty and the area's name is the suffix, so a single area can be picked by a
// filter such as *Pool.
INSTANTIATE_TEST_SUITE_P(, EveryArea, testing::ValuesIn(everyArea), [](const auto& info) { return info.param.name; });

} // namespace
} // namespace lumora
