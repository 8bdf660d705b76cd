/*
 * Gives the café level its contents as data: plan() puts the floor together from the helpers here
 * and from routes(), and drinks() lists what the dispensers pour. The lists are tied by position:
 * sources stand in the order of Good, slots are counted from 1, and the routes name both by those
 * numbers. Drawing orders depend on each other across the lists, so furniture, sitters and walkers
 * have to be changed together.
 */
#include "levels/cafe/cafe_plan.h"

namespace lumora::cafe {
namespace {

enum Item { Boat = 1, Stools, CottageSets, HallSet };

constexpr Point entrance{1100, 610};
// Customers come in along x 562, and those from the stools leave along x 544, so the two streams
// keep 18 apart.
constexpr double aisleIn = 562;
constexpr double aisleOut = 544;
constexpr double exitX = 1100;

// The cottage set at y 80 has parts of order 10, 8 and 8, and its sitters have 9, which puts them
// between the parts. The set at y 230 has 4, 1 and 1, so the waitress at 6 is drawn in front of it
// and behind the nearer one. Check a new order against customerSlots() and plan().
std::vector<Piece> room() {
    return {
        {"FV_2_bg.png", canvasCentre},
        {"FV_2_wall.png", canvasCentre, 2},
        {.image = "boat_use_update_%d.png", .at = {657, 51}, .order = 8, .item = Boat},
        {"FV_2_plate_bunch.png", {754, 590}, 2},
        {.image = "FV_2_table_chair_cottage_thing%d_1.png", .at = {285, 80}, .order = 10, .item = CottageSets},
        {.image = "FV_2_table_chair_cottage_thing%d_2.png", .at = {285, 80}, .order = 8, .item = CottageSets},
        {.image = "FV_2_table_chair_cottage_thing%d_3.png", .at = {285, 80}, .order = 8, .item = CottageSets},
        {.image = "FV_2_table_chair_cottage_thing%d_1.png", .at = {285, 230}, .order = 4, .item = CottageSets},
        {.image = "FV_2_table_chair_cottage_thing%d_2.png", .at = {285, 230}, .order = 1, .item = CottageSets},
        {.image = "FV_2_table_chair_cottage_thing%d_3.png", .at = {285, 230}, .order = 1, .item = CottageSets},
        {.image = "FV_2_stool_%d.png", .at = {240, 418}, .item = Stools},
        {.image = "FV_2_stool_%d.png", .at = {319, 496}, .item = Stools},
        {.image = "FV_2_table_chair_hall_things_%d_1.png", .at = {735, 225}, .order = 2, .item = HallSet},
        {.image = "FV_2_table_chair_hall_things_%d_2.png", .at = {735, 225}, .order = 2, .item = HallSet},
        {.image = "FV_2_table_chair_hall_things_%d_3.png", .at = {735, 225}, .order = 3, .item = HallSet},
        {"FV_2_Computer_table.png", {951.844238, 59.392235}, 8},
        {"FV_2_plate_burger.png", {680, 498}, 1, 0.9f},
        {"FV_2_plate_cupcake.png", {679.340393, 430.080322}, 1, 0.9f},
    };
}

// A row's place, counted from 1, is its good's number, so rows cannot be reordered without Good.
// The three with a sound of their own are the three that drinks() lists.
std::vector<GoodPlan> goodSources() {
    return {
        {{677, 450}, 1, Facing::Side},                                                           // Cupcake
        {{676.056396, 512.400391}, 2, Facing::Side},                                             // Burger
        {{673.352173, 568.800415}, 3, Facing::Side},                                             // Nepkin
        {.at = {880.676208, 614.400452}, .order = 2, .grab = Facing::Back, .hasOwnSound = true}, // Coffee
        {.at = {984.338196, 614.400452}, .order = 2, .grab = Facing::Back, .hasOwnSound = true}, // Tea
        {.at = {466.028168, 352.800293}, .grab = Facing::Mirrored, .hasOwnSound = true},         // Juice
        {{668.845154, 62.400146}, 8, Facing::Front},                                             // IceCreamVanila
        {{749.971863, 61.200218}, 8, Facing::Front},                                             // IceCreamPink
    };
}

/// Customers come in behind the counters, and are drawn behind them until they have turned into the room.
Depth inTheRoom(int order) {
    // The entrance at y 610 lies above the band, so a customer starts with order 1 and takes the
    // given one on coming down to y 580.
    return {.order = 1, .band = Depth::Band{.from = 0, .to = 580, .order = order}};
}

Rest sitting(Point at, Facing facing, int order) {
    return {.posture = Posture::SideSeated, .at = at, .isMirrored = facing == Facing::Mirrored, .order = order};
}

/// Whoever walks in by these legs gets up again where they end.
SeatPlan seat(Legs fromTheAisle, const Rest& rest, Legs walkOut) {
    // Every way in begins with this leg, which keeps the entrance's y of 610 as far as the aisle,
    // so callers give only the legs after it.
    Legs walkIn{mirrored(aisleIn, keepY)};
    walkIn.insert(walkIn.end(), fromTheAisle.begin(), fromTheAisle.end());
    // The seat itself is off the path, so the way out starts where the legs end. With a lane at x
    // 209, chair() leads from 1100, 610 to 562, 610, then 562, 120 and 209, 120: leavesFrom is
    // 209, 120, while the sitter rests at 214, 38.
    return {.entrance = entrance,
            .walkIn = walkIn,
            .rest = rest,
            .leavesFrom = movesOf(walkIn, entrance, 1).back().to,
            .walkOut = std::move(walkOut)};
}

/// Both tables are reached from the lane between them.
SeatPlan chair(double laneX, const Rest& rest) {
    // The cottage chairs are left of the aisle, hence the mirrored leg; hallChair() goes right
    // from it instead.
    return seat({front(aisleIn, 120), mirrored(laneX, 120)}, rest, {side(exitX, 120)});
}

SeatPlan hallChair(double laneX, const Rest& rest) {
    return seat({front(aisleIn, 123), side(laneX, 123)}, rest, {side(exitX, 123)});
}

TouchArea sitterArea(const char* figure, Point at, float scaleX) {
    return {figure, "Front_normal_ch_001", at, scaleX};
}

// The routes count these rows from 1: slots 1 and 2 are the cottage tables with two seats each, 3
// and 4 the stools, 5 and 6 the hall chairs. Moving a row means renumbering its routes.
std::vector<SlotPlan> customerSlots() {
    using enum Facing;
    const std::vector<int> anything = anyOf(Cupcake, IceCreamPink);
    return {
        {.bubble = {288, 100},
         .bubbleOrder = 10,
         .touchArea = tableArea({292, 64}),
         .wishes = anything,
         .depth = inTheRoom(4),
         .seats = {chair(209, sitting({214, 38}, Side, 9)), chair(370, sitting({360, 39}, Mirrored, 9))}},
        {.bubble = {285, 295},
         .bubbleOrder = 4,
         .touchArea = tableArea({288, 214}),
         .wishes = anything,
         .depth = inTheRoom(4),
         .seats = {chair(209, sitting({220, 190}, Side, 1)), chair(370, sitting({356, 190}, Mirrored, 1))},
         .memberInterval = 2},
        {.bubble = {244, 618},
         .bubbleOrder = 8,
         .touchArea = sitterArea("Side_Sit_boy_1", {241, 402}, -1),
         .wishes = anything,
         .depth = inTheRoom(4),
         .seats = {seat({front(aisleIn, 444), mirrored(392, 444), front(392, 370), mirrored(234, 370)},
                        sitting({234, 390}, Mirrored, 4),
                        {side(405, 370), back(405, 474), side(aisleOut, 474), front(aisleOut, 33), side(exitX, 33)})}},
        {.bubble = {315, 690},
         .bubbleOrder = 8,
         .touchArea = sitterArea("Side_Sit_boy_1", {308, 483}, -1),
         .wishes = anything,
         .depth = inTheRoom(3),
         .seats = {seat({front(aisleIn, 434), mirrored(307, 434)}, sitting({307, 474}, Mirrored, 3),
                        {side(aisleOut, 434), front(aisleOut, 33), side(exitX, 33)})}},
        {.bubble = {642, 400},
         .bubbleOrder = 8,
         .touchArea = sitterArea("Side_Sit_girl_5", {658, 194}, 1),
         .wishes = anything,
         .depth = inTheRoom(3),
         .seats = {hallChair(663, sitting({658, 188}, Side, 2))},
         .praises = false},
        {.bubble = {826, 390},
         .bubbleOrder = 8,
         .touchArea = sitterArea("Side_Sit_girl_5", {823, 190}, -1),
         .wishes = anything,
         .depth = inTheRoom(3),
         .seats = {hallChair(823, sitting({818, 183}, Mirrored, 2))}},
    };
}

} // namespace

const LevelPlan& plan() {
    // Built on the first call and kept for later ones. The intro is over at 1 + 2 + 0.5 = 3.5,
    // before taps are taken at 4, and leaves her at 667, 34. The routes from start count on that
    // spot, so the two have to agree.
    static const LevelPlan floor{
        .room = room(),
        .deskAt = {950, 94},
        .deskOrder = 8,
        .sourceImage = "FV_2_ThumbObjecttem_%d.png",
        .iconImage = "FV_2_Think_Object_%d.png",
        .goods = goodSources(),
        .mainCharacter =
            {
                .views = {"FVD_Front_walk_main_girl", "FVD_Back_walk_main_girl_1", "FVD_Sidewalk_main_girl_1"},
                // In the lane behind the hall table she is drawn behind it.
                .depth = {.order = 6, .band = Depth::Band{.from = 255, .to = 321, .order = 1}},
                .entrance = {541, 592},
                .entersAfter = 1,
                .intro = {front(541, 34).lasting(2), side(667, 34).lasting(0.5)},
            },
        .slots = customerSlots(),
        .routes = routes(),
        .tapOrder = {goods(1, 5), goods(7, 8), good(6), slots(1, 6), desk},
        .tapsTakenAfter = 4,
    };
    return floor;
}

std::span<const DrinkPlan> drinks() {
    // Static, so the span stays valid after the return. The order of the entries does not matter
    // to the level, which files them by good.
    static constexpr DrinkPlan all[]{
        {.good = Tea,
         .sound = "KV_steam machine.mp3",
         .cup = {"FV_2_tea_cup_empty.png", {982, 585}},
         .fill = {"FV_2_tea.png", {16.119724, 34.816154}},
         .stream = {"FV_2_tea_lequide.png", {982, 602}}},
        {.good = Coffee,
         .sound = "make_coffee.mp3",
         .cup = {"FV_2_Coffee_cup.png", {884, 586}},
         .fill = {"FV2_cofee.png", {25.331131, 29.696157}},
         .stream = {"FV_2_coffeee_lequide.png", {880, 605}}},
        {.good = Juice,
         .sound = "Pour_Water.mp3",
         .cup = {"FV_2_empty_water_glass.png", {460, 306}},
         .fill = {"FV_2_water.png", {13.816872, 28.672165}},
         .stream = {"FV_2_wateranimation.png", {459, 319}, 0.8f},
         .fills = DrinkPlan::Fills::AfterPouring},
    };
    return all;
}

} // namespace lumora::cafe
