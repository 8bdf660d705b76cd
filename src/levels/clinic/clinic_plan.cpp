/*
 * Builds the clinic's tables on the first call of plan() and hands out the same object from then
 * on. Small functions turn a few coordinates into a whole slot, with its walk in, rest and walk
 * out, so that places of one kind share one pattern. Goods and slots are known by their position
 * in the lists, counted from 1, and the routes and the tap order use those numbers. In the walks y
 * grows upwards: a back leg raises it, a front leg lowers it.
 */
#include "levels/clinic/clinic_plan.h"

namespace lumora::clinic {
namespace {

// Starts at 1, the first index that AreaLevel::loadUpgrades() fills in purchasePass.
enum Item { WaitingChairs = 1, LongChair, PatientChairs, Beds };

constexpr Point door{-100, 400};

std::vector<Piece> room() {
    return {
        {"Treatmentview_bg_2_use.png", canvasCentre},
        {.image = "Long_chair_use_%dTDV.png", .at = {859, 358}, .item = LongChair},
        {.image = "Patient chair_use_%dTDV.png", .at = {877, 580}, .item = PatientChairs},
        {.image = "wait_chair_use_%dTDV.png", .at = {452, 590}, .item = WaitingChairs},
        {.image = "Stretcher_bed_use_%dTDV.png", .at = {256, 253}, .item = Beds},
        {.image = "Stretcher_bed_use_%dTDV.png", .at = {256, 87}, .item = Beds},
        {"FDVExtra_obj.png", {582, 556}},
        {"FDVExtra_obj.png", {321, 556}},
    };
}

// The order is that of the enum Good: the first entry is good 1, sirup, and the eighth is
// thermometer. Moving a line gives its good another number, and with it another good's routes.
std::vector<GoodPlan> goodSources() {
    return {
        {{665, 686}, 1, Facing::Back},     // sirup
        {{668, 607}, 1, Facing::Back},     // maginifire
        {{667, 541}, 1, Facing::Back},     // injection
        {{571, 244}, 1, Facing::Mirrored}, // stetoscope
        {{571, 136}, 1, Facing::Mirrored}, // oxymeter
        {{645, 33}, 1, Facing::Front},     // tablate
        {{757, 27}, 1, Facing::Front},     // banded
        {{861, 27}, 1, Facing::Front},     // thermometer
    };
}

/// Continues a walk that has reached the middle aisle: down it, and out to the right.
Legs outByTheAisle(Legs toTheAisle) {
    // The legs passed in should end at x 645, or the way down to y 175 runs at a slant.
    toTheAisle.insert(toTheAisle.end(), {front(645, 175), side(1200, 175)});
    return toTheAisle;
}

// What all nine places have in common. The leaving order of 5 lies between the patients' depth of
// 3 and the doctor's 6.
SlotPlan patientPlace(Point bubble, Point body, SeatPlan seat) {
    return {
        .bubble = bubble,
        .bubbleOrder = 10,
        .touchArea = {"Side_Sit_boy_1", "Front_normal_ch_001", body},
        .wishes = anyOf(sirup, thermometer),
        .depth = {3},
        .leavingOrder = 5,
        .seats = {std::move(seat)},
    };
}

// No resting point is given, so the patient sits where the walk in ends. For x 368 that is (368,
// 510); the way out then runs over (371, 415), (645, 397) and (645, 175) to (1200, 175).
SlotPlan waitingChair(Point bubble, Point body, double x) {
    return patientPlace(bubble, body,
                        {
                            .entrance = door,
                            .walkIn = {side(x, 400), back(x, 510)},
                            .rest = {Posture::FrontSeated},
                            .walkOut = outByTheAisle({front(x + 3, 415), side(645, 397)}),
                        });
}

// The entrance is moved up to y 450, the height of the first leg, so that the patient comes in on
// a level line.
SlotPlan patientChair(Point bubble, Point body, double x) {
    return patientPlace(bubble, body,
                        {
                            .entrance = {door.x, 450},
                            .walkIn = {side(x, 450), back(x, 488)},
                            .rest = {Posture::FrontSeated},
                            .walkOut = outByTheAisle({front(x, 450), mirrored(645, 450)}),
                        });
}

// These chairs lie to the right of the aisle, so the patient leaves straight along y 208 and does
// not need outByTheAisle().
SlotPlan longChair(Point bubble, Point body, double x) {
    return patientPlace(bubble, body,
                        {
                            .entrance = door,
                            .walkIn = {side(640, 400), front(640, 193), side(x, 193), back(x, 258)},
                            .rest = {Posture::FrontSeated},
                            .walkOut = {front(x, 208), side(1200, 208)},
                        });
}

// The patient walks to the bedside and is then placed 125 higher, on the bed. With a lane at 166
// he stops at (250, 166) and lies at (250, 291). leavesFrom puts him back at the bedside, without
// which his way out would start from the bed.
SlotPlan bed(Point bubble, Point body, float laneY) {
    const Point bedside{250, laneY};
    SlotPlan place = patientPlace(bubble, body,
                                  {
                                      .entrance = door,
                                      .walkIn = {side(470, 411), front(470, laneY), mirrored(bedside.x, laneY)},
                                      .rest = {.posture = Posture::Lying, .at = bedside + Point{0, 125}},
                                      .leavesFrom = bedside,
                                      .walkOut = outByTheAisle({side(444, laneY), back(444, 350), side(645, 350)}),
                                  });
    place.touchArea.scaleX = 4; // a sitter's box, stretched to the length of the bed
    return place;
}

SlotPlan withoutPraise(SlotPlan place) {
    place.praises = false;
    return place;
}

// The position in this list is the slot number that routes() and tapOrder use, so the order must
// stay: three waiting chairs, two patient chairs, two long chair places, two beds.
std::vector<SlotPlan> customerSlots() {
    return {
        waitingChair({366, 718}, {370, 524}, 368),
        waitingChair({451, 718}, {453, 519}, 453),
        waitingChair({536, 718}, {533, 520}, 538),
        patientChair({780, 718}, {777, 508}, 781),
        withoutPraise(patientChair({966, 718}, {970, 510}, 974)),
        longChair({943, 487}, {942, 288}, 947),
        longChair({795, 487}, {799, 288}, 796),
        bed({194, 404}, {247, 223}, 166),
        bed({194, 221}, {254, 42}, 3),
    };
}

} // namespace

// The doctor's intro ends at (640, 90). The routes from `start` are drawn for that point, so the
// two must be changed together.
const LevelPlan& plan() {
    static const LevelPlan ward{
        .room = room(),
        .deskAt = {984, 99},
        .sourceImage = "TVD_ThumbObject_%d.png",
        .iconImage = "bg_2_Process_hint_new_%d.png",
        .goods = goodSources(),
        .mainCharacter =
            {
                .views = {"Front_walk_main_doctor", "Back_walk_main_doctor_1", "side_main_doctor"},
                .depth = {6},
                .entrance = {-100, 416},
                .intro = {side(657, 416).lasting(2), front(640, 90).lasting(1)},
            },
        .slots = customerSlots(),
        .routes = routes(),
        .tapOrder = {goods(1, 8), slots(1, 9), desk},
        .tapsTakenAfter = 3,
    };
    return ward;
}

} // namespace lumora::clinic
