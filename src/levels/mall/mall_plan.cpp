/*
 * Builds the tables that describe the mall: the pieces of the room, the sources of goods, the
 * customer slots with their walks, and the main character's intro. plan() joins them with the
 * routes into one LevelPlan. Place in a list carries meaning: goods and slots are numbered from 1
 * in list order, and the curtains are found by their index from 0. Inserting or moving an entry
 * therefore also means changing the enums, ranges and routes that use those numbers.
 */
#include "levels/mall/mall_plan.h"

namespace lumora::mall {
namespace {

enum Item { ShopTable = 1, Seats, Curtains, DressTable };

constexpr Point door{247, 900};
constexpr double wayOutX = 1200;

/// The counters along the bottom, and what lies on them, hide the feet of whoever stands behind.
constexpr int counterOrder = 10;

// The open front curtain must stay at index 3 and the closed one at index 4, so a new piece
// belongs after them. The closed curtain's order of 4 puts it over the customers at 2 and over the
// open front even when that is raised to 3.
std::vector<Piece> room() {
    constexpr Point fittingRoom{956, 657};
    return {
        {"shopingview_bg_2_use.png", canvasCentre},
        {.image = "cirtain_front_full_%d.png", .at = {823, 657}, .item = Curtains},
        {.image = "curtain_open_%d_backSVD.png", .at = fittingRoom, .item = Curtains},
        // The next two are found by their index: see Curtain.
        {.image = "curtain_open_%d_frontSVD.png", .at = fittingRoom, .order = underCustomers, .item = Curtains},
        {.image = "cirtain_front_full_%d.png", .at = fittingRoom, .order = 4, .item = Curtains},
        {.image = "1_0002_%d.png", .at = {307, 324}, .item = Seats},
        {.image = "1_0002_%d.png", .at = {412, 324}, .item = Seats},
        {.image = "1_0002_%d.png", .at = {517, 324}, .item = Seats},
        {.image = "tabel_purchse_sv_%d.png", .at = {173, 151}, .item = ShopTable},
        {"cup_board-31_0002_cup_board-1.png", {403, 634}},
        {"svd_shoes_table.png", {951, 352}},
        {.image = "purchse_Sv_dress_tabel_%d.png", .at = {606, 625}, .item = DressTable},
        {"svd_table_part.png", {778, 133}, overCustomers},
        {"svd_table_lshape.png", {742, 98}, counterOrder},
        {"svdnew_table_1.png", {334, 34}, counterOrder},
        {"tabelbooknumber_1.png", {167, 439}, 10},
        {"tabelbooknumber_2.png", {222, 439}, 10},
        {"tabelbooknumber_3.png", {191, 402}, 10},
        {"tabelbooknumber_4.png", {166, 361}, 10},
        {"tabelbooknumber_5.png", {222, 362}, 10},
    };
}

// The entry at index n is good n + 1, so the last two, at indexes 15 and 16, are Shoes (16) and
// Dress (17).
std::vector<GoodPlan> goodSources() {
    return {
        {{373, 687}, 1, Facing::Back}, // 1 to 4: in the cupboard
        {{434, 690}, 1, Facing::Back},
        {{370, 637}, 1, Facing::Back},
        {{430, 633}, 1, Facing::Back},
        {{981, 143}, counterOrder, Facing::Side}, // 5 and 6: along the right wall
        {{981, 67}, counterOrder, Facing::Side},
        {{897, 54}, counterOrder, Facing::Front}, // 7 to 15: along the bottom, from right to left
        {{827, 56}, counterOrder, Facing::Front},
        {{759, 56}, counterOrder, Facing::Front},
        {{663, 40}, counterOrder, Facing::Front},
        {{584, 39}, counterOrder, Facing::Front},
        {{503, 37}, counterOrder, Facing::Front},
        {{411, 46}, counterOrder, Facing::Front},
        {{348, 54}, counterOrder, Facing::Front},
        {{284, 46}, counterOrder, Facing::Front},
        {{964, 409}, 1, Facing::Side}, // Shoes
        {{600, 640}, 1, Facing::Back}, // Dress
    };
}

TouchArea bodyAt(Point at, float scaleX = 1) {
    return {"Side_Sit_boy_1", "Front_normal_ch_001", at, scaleX};
}

/// Everyone comes down from the door to the row that crosses the floor, and goes on from there by `onward`.
SlotPlan place(Point bubble, Point body, std::vector<int> wishes, const Legs& onward, Rest rest, Legs walkOut) {
    // For the fitting room the whole way in is (247, 900), (247, 488), (247, 398), then the onward
    // legs to (904, 398), (904, 521) and (954, 570).
    Legs walkIn{front(door.x, 488), front(door.x, 398)};
    walkIn.insert(walkIn.end(), onward.begin(), onward.end());
    return {
        .bubble = bubble,
        .bubbleOrder = 10,
        .touchArea = bodyAt(body),
        .wishes = std::move(wishes),
        .depth = {customerOrder},
        .seats = {{.entrance = door, .walkIn = std::move(walkIn), .rest = rest, .walkOut = std::move(walkOut)}},
    };
}

// The last leg in is a diagonal one, 50 across and 49 up. The way out first steps back down to the
// left, then goes below the row the others come in by and off to the right at y 255.
SlotPlan fittingRoom() {
    return place({961, 627}, {957, 575}, {Dress}, {side(904, 398), back(904, 521), back(954, 570).timedByX()},
                 {.scale = 0.8f}, {front(895, 515), front(895, 255), side(wayOutX, 255)});
}

// The first leg out keeps the seat's y: from (186, 87) to (610, 87), up the aisle to (610, 255),
// then out to the right.
SlotPlan shoeSeat() {
    return place({172, 266}, {178, 95}, {Shoes}, {side(aisle, 398), front(aisle, 102), mirrored(186, 87)},
                 {Posture::SideSeated}, {side(aisle, keepY), back(aisle, 255), side(wayOutX, 255)});
}

// The customer passes below the seats and then steps up into one. For x 310 the legs after (247,
// 398) lead to (610, 398), (610, 176), (310, 176) and (310, 253); the way out goes down to 173
// before it turns to the aisle. The wishes come from goods 1 to 6.
SlotPlan frontSeat(Point bubble, Point body, double x) {
    return place(bubble, body, anyOf(1, 6), {side(aisle, 398), front(aisle, 176), mirrored(x, 176), back(x, 253)},
                 {Posture::FrontSeated}, {front(keepX, 173), side(aisle, 173), back(aisle, 255), side(wayOutX, 255)});
}

// The last leg in also drops from y 148 to 142, and the way out is a single leg at that y. The
// wishes come from goods 7 to 15.
SlotPlan standingPlace(Point bubble, Point body, double x) {
    return place(bubble, body, anyOf(7, 15), {side(aisle, 398), front(aisle, 148), side(x, 142)}, {Posture::Standing},
                 {side(wayOutX, keepY)});
}

// The order here is what gives FittingRoom number 1 and ShoeSeat number 2, the front seats 3 to 5
// and the standing places 6 and 7, as the routes expect.
std::vector<SlotPlan> customerSlots() {
    std::vector<SlotPlan> places{
        fittingRoom(),
        shoeSeat(),
        frontSeat({307, 449}, {309, 263}, 310),
        frontSeat({415, 449}, {414, 264}, 415),
        frontSeat({520, 449}, {518, 262}, 525),
        standingPlace({680, 350}, {680, 155}, 685),
        standingPlace({785, 350}, {760, 157}, 770),
    };
    // Turns a slot number, from 1, into an index, from 0, and returns a reference so that the
    // edits below change the list itself. at() throws on a number outside 1 to 7.
    const auto numbered = [&places](int number) -> SlotPlan& { return places.at(number - 1); };
    numbered(FittingRoom).girlsOnly = true;
    numbered(ShoeSeat).girlsOnly = true;
    numbered(5).praises = false;
    return places;
}

} // namespace

// The plan is built on the first call and kept for the rest of the program, so the reference stays
// valid. The intro's three legs of 1 each add up to 3, less than the 3.5 after which taps are
// taken, and they end on the aisle at (610, 69), where the routes from `start` begin.
const LevelPlan& plan() {
    static const LevelPlan shop{
        .room = room(),
        .deskAt = {888, 179},
        .deskOrder = overCustomers,
        .deskArea = bodyAt({880, 107}, 0.7f),
        .sourceImage = "SVD_ThumbObject_%d.png",
        .iconImage = "shp_think_popu_item_%d.png",
        .goods = goodSources(),
        .picksOnArrival = true,
        .mainCharacter =
            {
                .views = {"shoping_Front_walk_main_girl", "shoping_Back_walk_main_girl_1",
                          "shoping_side_walk_main_girl"},
                .depth = {6},
                .entrance = door,
                .intro = {front(247, 488).lasting(1), side(611, 476).lasting(1), front(610, 69).lasting(1)},
            },
        .slots = customerSlots(),
        .routes = routes(),
        .tapOrder = {goods(1, 17), slots(3, 7), desk, slots(2, 1)},
        .tapsTakenAfter = 3.5,
    };
    return shop;
}

} // namespace lumora::mall
