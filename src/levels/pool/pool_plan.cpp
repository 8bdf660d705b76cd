/*
 * Describes the pool deck as data: the pictures of the room, the places of the goods, and for each
 * customer slot its wishes and its walks in and out. Small builders turn a few coordinates into a
 * full SlotPlan, and plan() gathers the results into one table that is built on the first call and
 * shared afterwards. Goods and slots are known by their position in the lists, so the order of
 * entries matters as much as their values.
 */
#include "levels/pool/pool_plan.h"

#include "engine/text.h"

namespace lumora::pool {
namespace {

enum Item { Tables = 1, WaterRides };

// Left of x = 0. Customers and the main character enter here, and customers leave by it.
constexpr Point gangway{-100, 633};
constexpr double topLane = 570.800415;

std::vector<Piece> room() {
    std::vector<Piece> pieces{{"QXPA_bg.png", canvasCentre}};
    for (const float x : {631.802856f, 895.0f}) {
        // The layer number goes in now, while %%d comes out as a plain %d and stays open for a
        // later fill: layer 3 gives "FoodTable_%d_03.png".
        for (int layer = 1; layer <= 9; ++layer)
            pieces.push_back(
                {.image = formatted("FoodTable_%%d_0%d.png", layer), .at = {x, 538.800354}, .item = Tables});
    }
    const std::vector<Piece> furniture{
        {"QXPA_table-2.png", {697.763184, 139.264191}, 5},
        {"QXPA_table.png", canvasCentre, 9},
        {"QXPA_Book_table-.png", {997.133606, 321.536285}, 1},
        {.image = "QXPA_WaterMachine_0%d.png", .at = {316.257782, 249}, .order = 1, .item = WaterRides},
        {.image = "QXPA_WaterMachine_0%d.png", .at = {316.257782, 83.968193}, .order = 1, .item = WaterRides},
        {.image = "QXPA_WaterMachine_Seat_0%d.png", .at = {315.490204, 225.280273}, .order = 1, .item = WaterRides},
        {.image = "QXPA_WaterMachine_Seat_0%d.png", .at = {315.490204, 81.920151}, .order = 1, .item = WaterRides},
        {"QX_Stair_up-bg.png", canvasCentre, 18},
    };
    // The list holds 1 background, 2 x 9 table layers and 8 pieces of furniture, 27 in all.
    pieces.insert(pieces.end(), furniture.begin(), furniture.end());
    return pieces;
}

std::vector<GoodPlan> goodSources() {
    // Entries follow the enum Good, which counts from 1, so a new good needs its row at the same
    // position in both.
    return {
        {{987.042419, 210.000259}, 10, Facing::Side},       // Coconut
        {{988.845276, 142.800186}, 10, Facing::Side},       // Cookies
        {{998.668823, 371.712341}, 10, Facing::Side},       // GreenBook
        {{1000.971741, 320.512268}, 10, Facing::Side},      // RedBook
        {{993, 67}, 10, Facing::Side},                      // PurpleJuice
        {{948.168152, 26.624222}, 10, Facing::Front},       // PurpleRed
        {{875.082581, 26.624222}, 10, Facing::Front, 0.9f}, // Coin
        {{793.715271, 27.648174}, 10, Facing::Front},       // GreenLeaf
        {{717.721252, 27.648174}, 10, Facing::Front},       // Tikki
        {{648.635742, 35.840187}, 10, Facing::Front},       // Burger
        {{492.169006, 32.400124}, 10, Facing::Front},       // Cupcake
        {{563.38031, 30.000183}, 10, Facing::Front},        // Candy
    };
}

/// Only the customers on a water ride have a use for a coin; the others wish something else in its place.
std::vector<int> wishes(Good coinOrOther) {
    // Tikki fills the place of Burger as well, because a burger never lies on the tray and so
    // could not be handed over.
    return {Coconut,     Cookies,   GreenBook, RedBook, PurpleJuice, PurpleRed,
            coinOrOther, GreenLeaf, Tikki,     Tikki,   Cupcake,     Candy};
}

// The first leg differs by slot; from x = 414 the way up to the top lane and out to the gangway is
// shared.
Legs wayOut(Leg toTheStairs) {
    return {toTheStairs, back(414, topLane), mirrored(gangway.x, gangway.y)};
}

// No rest is given, so the customer stands where the walk ends. Slot 1 walks from (-100, 633) to
// (412, 570.8), down to (412, 170) and across to (618, 129).
SlotPlan standingPlace(Point bubble, Point body, Good notCoin, int order, double stairsX, double x, Seconds lingers) {
    return {
        .bubble = bubble,
        .bubbleOrder = 4,
        .touchArea = {"Front_walk_boy_1", "Front_normal_ch_001", body, -1},
        .wishes = wishes(notCoin),
        .depth = {order},
        .seats = {{
            .entrance = gangway,
            .walkIn = {side(stairsX, topLane), front(stairsX, 170), side(x, 129)},
            .walkOut = wayOut(mirrored(414, 170)),
        }},
        .lingers = lingers,
    };
}

// The walk ends beside the seat, and the rest then places the rider on it: slot 3 stops at (320,
// 159) and sits at (297.5, 153.6). The first leg out is timed by the distance from that stop, here
// 414 - 320 = 94, though it starts from the seat. lingers is 0 because PlayArea::onPaid() sets the
// length of the ride itself.
SlotPlan waterRide(Point bubble, Point seat, double laneY, Point beside) {
    return {
        .bubble = bubble,
        .bubbleOrder = 4,
        .touchArea = {"Side_Sit_boy_1", "Front_normal_ch_001", seat, -1},
        .wishes = wishes(Coin),
        .depth = {1},
        .seats = {{
            .entrance = gangway,
            .walkIn = {side(414, topLane), front(414, laneY), mirrored(beside.x, beside.y)},
            .rest = {.posture = Posture::SideSeated, .at = seat, .isMirrored = true, .order = 2},
            .walkOut = wayOut(side(414, keepY).timedAs(414 - beside.x)),
        }},
        .lingers = 0,
    };
}

struct Chair {
    double standX; ///< where the walk to it ends
    Point picture;
};

SlotPlan groupTable(Point bubble, Point area, Good notCoin, double aisleX, const std::vector<Chair>& chairs) {
    SlotPlan table{.bubble = bubble,
                   .bubbleOrder = 4,
                   .touchArea = tableArea(area),
                   .wishes = wishes(notCoin),
                   .depth = {1},
                   .usedOnce = true};
    for (const Chair& chair : chairs) {
        // Read before the push, so the size is the index of this chair: 0 and 2 are on the left, 1
        // and 3 on the right. The chairs must therefore be passed in left, right pairs.
        const bool isOnTheRight = table.seats.size() % 2 == 1;
        table.seats.push_back({
            .entrance = gangway,
            .walkIn = {side(414, topLane), front(414, 294), side(aisleX, 294), back(aisleX, 417),
                       back(chair.standX, 484.800354)},
            .rest = {.posture = Posture::SeatPicture, .at = chair.picture, .isMirrored = isOnTheRight, .order = 0},
            .walkOut = {front(aisleX, 417), front(aisleX, 294), mirrored(414, 294), back(414, 570),
                        mirrored(gangway.x, gangway.y)},
        });
    }
    return table;
}

std::vector<SlotPlan> customerSlots() {
    constexpr float rearY = 604.800476;
    constexpr float frontY = 548.40033;
    // The position gives the slot number, from 1. PlayArea keys its rides by 3 and 4, so moving
    // the two water rides in this list means changing those keys as well.
    return {
        standingPlace({619, 362}, {617.464844, 130}, Cookies, 3, 412, 618, 1),
        standingPlace({722, 362}, {712, 130}, Coconut, 4, 414, 718, 0),
        waterRide({306, 345}, {297.464722, 153.600204}, 187, {320, 159}),
        waterRide({302, 194.400192}, {298.366119, 7.200172}, 13, {330, 13}),
        groupTable({631.887329, 556.800415}, {641.802856, 538.800354}, GreenBook, 630,
                   {{533, {548.38031, rearY}}, {704, {713, rearY}}, {553, {548.38031, frontY}}, {704, {713, frontY}}}),
        groupTable({892, 556.800415}, {905.915649, 538.800354}, RedBook, 905,
                   {{805, {810, rearY}}, {1005, {975, rearY}}, {805, {810, frontY}}, {1005, {975, frontY}}}),
    };
}

} // namespace

const LevelPlan& plan() {
    // The intro fits the tap delay: she enters after 1 second and walks three legs of 1 second
    // each, which makes the 4 of tapsTakenAfter. Change these together, or taps may come in while
    // she is still on her way.
    static const LevelPlan deck{
        .room = room(),
        .deskAt = {805.229492, 206.848267},
        .deskOrder = 5,
        .sourceImage = "QXPA_ThumbObject_%d.png",
        .iconImage = "QXPA_Think_Object_%d.png",
        .goods = goodSources(),
        .mainCharacter =
            {
                .views = {"Front_walk_main_girl_Making", "Back_walk_main_girl_1", "Side_walk_main_girl_Making1"},
                // In the lane behind the front counter she is drawn behind it.
                .depth = {.order = 7, .band = Depth::Band{.from = 234, .to = 356, .order = 2}},
                .entrance = gangway,
                .entersAfter = 1,
                .intro = {side(404, 570).lasting(1), front(404, 333).lasting(1), side(633, 333).lasting(1)},
            },
        .slots = customerSlots(),
        .routes = routes(),
        .tapOrder = {desk, goods(12, 11), slots(2, 1), slots(3, 6), goods(1, 4), goods(10, 5)},
        .tapsTakenAfter = 4,
    };
    return deck;
}

} // namespace lumora::pool
