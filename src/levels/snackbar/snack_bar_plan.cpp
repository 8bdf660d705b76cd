/*
 * Describes the snack bar as data: layered pictures, places of the goods, and seven customer slots
 * with their seats and walks. Each kind of seating has a builder, and all of them end in place(),
 * which fills in what the slots have in common. Drawing orders tie the tables together: furniture
 * layers, seated guests, walkers, the front background and the bubbles share one scale, on which a
 * higher number is drawn in front. plan() builds the whole once, on its first call, and returns
 * the same object from then on.
 */
#include "levels/snackbar/snack_bar_plan.h"

#include "engine/text.h"

#include <array>

namespace lumora::snackbar {
namespace {

enum Item { SideBar = 1, WaitingChairs, DiningTables, BookStand };

// The x where customers and the main character come in, from the right; customers go out by the
// door instead.
constexpr float entranceX = 1100;
constexpr Point door{820, 666};
constexpr Leg toTheDoor = back(door.x, door.y);
// Above the front background, whose order is 7.
constexpr int bubbleOrder = 8;

/// A table is stacked from layers, so that its guests can sit between them.
void addDiningTable(std::vector<Piece>& pieces, Point at, std::array<int, 5> layerOrders) {
    // The position in layerOrders picks the picture: the first order belongs to layer 1. %%d
    // survives the formatting as %d, to be filled in later.
    for (int layer = 1; const int order : layerOrders) {
        pieces.push_back({.image = formatted("Dianing_table_Purple_use_%%d_%d.png", layer++),
                          .at = at,
                          .order = order,
                          .item = DiningTables});
    }
}

std::vector<Piece> room() {
    // The second background has order 7, so it covers the walkers, whose orders go up to 6.
    std::vector<Piece> pieces{
        {"FVD_bg_1_use.png", canvasCentre},
        {"FVD_bg_2_use.png", canvasCentre, 7},
        {.image = "FVD_Book_stand_use_%d.png", .at = {649, 404}, .item = BookStand},
    };
    // Layers 2 and 3 lie at 0, behind the rear guests at 1. Layers 4 and 5 cover those guests, and
    // layer 1, at 5, also covers the front guests at 3.
    addDiningTable(pieces, {260, 554}, {5, 0, 0, 3, 3});
    addDiningTable(pieces, {548, 554}, {4, 0, 0, 2, 2});
    pieces.push_back({.image = "FVD_Waiting_chiar_use_%d.png", .at = {292, 369}, .item = WaitingChairs});
    pieces.push_back({.image = "FVD_sit_table_use_%d.png", .at = {897, 105}, .item = SideBar});
    return pieces;
}

std::vector<GoodPlan> goodSources() {
    // Rows follow the enum Good, starting at Newspaper = 1. The first two have order 0 and stay
    // behind the front background; the others need 8 to show above it.
    return {
        {{646, 447}, 0, Facing::Mirrored},      // Newspaper
        {{648, 380}, 0, Facing::Mirrored},      // Redbook
        {{186, 188}, 8, Facing::Mirrored},      // Ticket
        {{189.30, 92.40}, 8, Facing::Mirrored}, // PriceTag
        {{300.17, 45.60}, 8, Facing::Front},    // Hotdog
        {{411.04, 63.60}, 8, Facing::Front},    // Frenchfry
        {{520.11, 58.80}, 8, Facing::Front},    // Colddrink
        {{625.58, 60.00}, 8, Facing::Front},    // Beer
    };
}

// Newspaper and Beer are the first and last goods, so the range covers all eight. walkingOrder
// goes into the slot's depth; the order of a seated guest comes from its Rest.
SlotPlan place(Point bubble, TouchArea touchArea, int walkingOrder, std::vector<SeatPlan> seats) {
    return {.bubble = bubble,
            .bubbleOrder = bubbleOrder,
            .touchArea = std::move(touchArea),
            .wishes = anyOf(Newspaper, Beer),
            .depth = {walkingOrder},
            .seats = std::move(seats)};
}

/// The guests of a dining table take its chairs in this order: rear left, rear right, front left, front right.
Rest diningChair(std::size_t guest, Point at) {
    // guest counts from 0. Guest 2, for example, is even and not below 2: not mirrored, order 3,
    // so front left.
    return {.posture = Posture::SideSeated, .at = at, .isMirrored = guest % 2 == 1, .order = guest < 2 ? 1 : 3};
}

SlotPlan leftTable() {
    struct Guest {
        float entranceY;
        float laneY;
        Point chair;
    };
    // Listed in the order that diningChair() expects, since the index alone decides side and
    // depth.
    constexpr Guest guests[]{
        {303, 303, {199, 537}}, {301, 301, {327, 541}}, {301, 303, {196, 488}}, {301, 303, {326, 499}}};
    // The walk in ends here and the walk out starts here, so a guest does not set off from the
    // chair, in the middle of the table.
    constexpr Point beside{405, 522};

    std::vector<SeatPlan> seats;
    for (const Guest& guest : guests) {
        // seats.size() is taken before the new seat is added, so it is the guest's index. The
        // first one goes (1100, 303), (549, 303), (405, 522) and then sits at (199, 537).
        seats.push_back({
            .entrance = {entranceX, guest.entranceY},
            .walkIn = {mirrored(549, guest.laneY), back(beside.x, beside.y)},
            .rest = diningChair(seats.size(), guest.chair),
            .leavesFrom = beside,
            .walkOut = {front(549, 303), side(door.x, 246), toTheDoor},
        });
    }
    return place({261, 645}, tableArea({265.915405, 576.000427}), 6, std::move(seats));
}

SlotPlan rightTable() {
    constexpr Point chairs[]{{484, 537}, {614, 540}, {485, 488}, {618, 496}};
    constexpr Point beside{547, 410};

    std::vector<SeatPlan> seats;
    for (const Point chair : chairs) {
        // The guests share one path and differ only in their chairs. The legs in last 2.5 + 0.5 =
        // 3 seconds, whatever their length.
        seats.push_back({
            .entrance = {entranceX, 333},
            .walkIn = {mirrored(beside.x, 283).lasting(2.5), back(beside.x, beside.y).lasting(0.5)},
            .rest = diningChair(seats.size(), chair),
            .leavesFrom = beside,
            .walkOut = {front(beside.x, 283), side(door.x, 283), toTheDoor},
        });
    }
    return place({550, 645}, tableArea({553.464844, 576.000427}), 4, std::move(seats));
}

// x places both the bubble and the seated guest; beside is where the walk in ends and the walk out
// begins. The chair at 195 is reached in one leg, from (1100, 301) to (182, 247).
SlotPlan waitingChair(float x, Point body, Point beside) {
    return place({x, 530}, {"Front_sit_girl_4", "Side_walk_ani", body, -1}, 3,
                 {{
                     .entrance = {entranceX, 301},
                     .walkIn = {mirrored(beside.x, beside.y)},
                     .rest = {.posture = Posture::FrontSeated, .at = Point{x, 279}, .order = 2},
                     .leavesFrom = beside,
                     .walkOut = {side(door.x, 246), toTheDoor},
                 }});
}

SlotPlan sideSeat(Point bubble, Point body, SeatPlan seat) {
    return place(bubble, {"Side_Sit_girl_5", "Front_normal_ch_001", body}, 3, {std::move(seat)});
}

Rest stool(Point at) {
    return {.posture = Posture::SideSeated, .at = at, .order = 2};
}

// Works on its own copy, so it can wrap the result of a builder without a further parameter there.
SlotPlan withoutPraise(SlotPlan slotPlan) {
    slotPlan.praises = false;
    return slotPlan;
}

std::vector<SlotPlan> customerSlots() {
    // Position gives the slot number, which tapOrder relies on: 1 and 2 are the dining tables, 3
    // to 5 the waiting chairs, 6 and 7 the side seats.
    return {
        leftTable(),
        rightTable(),
        waitingChair(195, {195.605545, 294.000275}, {182, 247}),
        waitingChair(291, {292.957672, 296.400299}, {289, 262}),
        withoutPraise(waitingChair(386, {385.802795, 283.200256}, {396, 292})),
        sideSeat({888, 345}, {905, 153},
                 {.entrance = {entranceX, 300},
                  .walkIn = {mirrored(895, 293), front(895, 222)},
                  .rest = stool({903, 141}),
                  .leavesFrom = Point{895, 232},
                  .walkOut = {mirrored(door.x, 246), toTheDoor}}),
        sideSeat({888, 215}, {905, 14},
                 {.entrance = {entranceX, 332},
                  .walkIn = {mirrored(790, 332), front(790, 14), side(828, 14)},
                  .rest = stool({903, 15}),
                  .leavesFrom = Point{828, 14},
                  .walkOut = {mirrored(790, 14), toTheDoor}}),
    };
}

} // namespace

const LevelPlan& plan() {
    // She enters after 1 second and the intro legs last 2 + 1, so she is in place when taps count,
    // at 4.
    static const LevelPlan bar{
        .room = room(),
        .deskAt = {988, 478},
        .sourceImage = "FVD_ThumbObject_%d.png",
        .iconImage = "FVD_Think_Object_%d.png",
        .goods = goodSources(),
        .mainCharacter =
            {
                .views = {"FVD_Front_walk_main_girl", "FVD_Back_walk_main_girl_1", "FVD_Sidewalk_main_girl_1"},
                .depth = {6},
                .entrance = {entranceX, 306},
                .entersAfter = 1,
                .intro = {mirrored(510, 306).lasting(2), front(510, 34).lasting(1)},
            },
        .slots = customerSlots(),
        .routes = routes(),
        .tapOrder = {desk, goods(1, 8), slots(6, 7), slots(3, 5), slots(1, 2)},
        .tapsTakenAfter = 4,
    };
    return bar;
}

} // namespace lumora::snackbar
