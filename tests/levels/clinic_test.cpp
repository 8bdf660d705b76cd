// What is the clinic's own: the doctor's ways, the patients' places and the beds.
#include "support/game_fixture.h"

#include <map>
#include <set>

namespace lumora {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

constexpr const char* click = "product_clicked.mp3";
constexpr const char* throwSound = "food_thrown_into_the_air_(towards_tray).mp3";
// The extra tenth lets a difference of exactly two frames pass in spite of rounding.
constexpr Seconds twoFrames = 2.1 * frameInterval;

struct Place {
    Point bubble;
    Point rest;
    Seconds walkIn;
    Seconds walkOut; ///< from the departure, with the second for which the patient stays put
};

// Slots are numbered from 1, so slot n is entry n - 1. In the first seven the patient sits, in the
// last two the patient lies.
constexpr std::array<Place, 9> places{{
    {{366, 718}, {368, 510}, 2.141, 5.244},
    {{451, 718}, {453, 510}, 2.456, 4.93},
    {{536, 718}, {538, 510}, 2.770, 4.615},
    {{780, 718}, {781, 488}, 3.404, 4.719},
    {{966, 718}, {974, 488}, 4.119, 5.433},
    {{943, 487}, {947, 258}, 4.885, 2.122},
    {{795, 487}, {796, 258}, 4.326, 2.681},
    {{194, 404}, {250, 291}, 3.833, 5.848},
    {{194, 221}, {250, 128}, 4.437, 6.452},
}};

Point bubbleOf(int slot) {
    // at() throws for slot 0 or 10 instead of reading beside the table.
    return places.at(slot - 1).bubble;
}

class Clinic : public GameTest {
protected:
    /// Opens a first level that brings this many patients, and starts it.
    void startLevelOf(int patients) {
        openLevel(clinicArea, 1);
        // Set before the start button is tapped, so the number holds from the first patient on.
        game.TotalCharatcer = game.TotalCustmerEnter = patients;
        waitFor("target_start_btn.png");
        tapOn("target_start_btn.png");
    }

    /// Starts levels of one patient until that patient takes this slot, and returns how long the walk in took.
    Seconds admitOnlyPatient(int slot) {
        // Which slot the patient takes differs from level to level, so levels are started until it
        // is the right one. After 200 of them the throw fails the test.
        for (int attempt = 0; attempt < 200; ++attempt) {
            startLevelOf(1);
            // The order sound is counted from the start of this level. Tests that wait for its
            // second time rely on that.
            forget();
            const Seconds walkIn = waitUntil([this] { return timesHeard("customer_orders.mp3") > 0; });
            // The wish needs this half second to show. `fetchWish` reads it without waiting.
            play->wait(0.5);
            if (view().bubbles.at(0).at == bubbleOf(slot))
                return walkIn;
        }
        throw std::runtime_error("nobody comes to this slot");
    }

    // The first bubble is taken, so this is clear only while a single patient is there and the
    // wish is shown.
    void fetchWish() { send(view().sourceOf(view().bubbles.at(0).wish.value())); }

    // Returns the first skeleton that fits. With several patients on screen `patient` may give any
    // of them.
    Seen figure(bool isDoctor) {
        for (const Seen& seen : play->look()) {
            if (seen.kind == "skeleton" && (seen.content.find("doctor") != std::string::npos) == isDoctor)
                return seen;
        }
        throw std::runtime_error("nobody is there");
    }

    Seen doctor() { return figure(true); }
    Seen patient() { return figure(false); }

    /// Taps `first`, then `next` in every frame, and returns how long it took until that tap counted.
    Seconds lockAfter(Point first, Point next) {
        play->tap(first);
        // This drops the click of the first tap. The next click heard must then come from `next`,
        // which is tapped inside the condition, once for each time it is checked. A result of 0
        // means that the second tap counted at once.
        forget();
        return waitUntil([&] {
            play->tap(next);
            return timesHeard(click) > 0;
        });
    }
};

TEST_F(Clinic, TheDoctorWalksInAlongTheWalkwayAndDownTheAisleIn3Seconds) {
    openLevel(clinicArea, 1);
    // The looks at 1 s and 2.5 s catch him on one leg each, and the remaining 0.5 s makes up the 3
    // seconds.
    play->wait(1);
    EXPECT_EQ(doctor().animation, "Side_walk_ani");
    EXPECT_THAT(doctor().at, IsAt({278.5, 416}, 7));
    play->wait(1.5);
    EXPECT_EQ(doctor().animation, "Front_walk_ani");
    EXPECT_THAT(doctor().at, IsAt({648.5, 253}, 7));
    EXPECT_NEAR(waitFor("target_start_btn.png"), 0.5, twoFrames);
    EXPECT_THAT(*view().idleAt, IsAt({640, 90}));
}

TEST_F(Clinic, EachPatientWalksInRestsAndWalksOutInTheTimeOfTheirPlace) {
    for (int slot = 1; const Place& place : places) {
        SCOPED_TRACE(slot);
        EXPECT_NEAR(admitOnlyPatient(slot), place.walkIn, twoFrames);
        EXPECT_EQ(patient().animation, slot < 8 ? "Front_sit_ani" : "sleep_ani");
        EXPECT_THAT(patient().at, IsAt(place.rest));

        // The sound comes once for the order and again when patience runs out, so the second time
        // marks the departure.
        waitUntil([this] { return timesHeard("customer_orders.mp3") == 2; });
        // The level fails one second after the patient has gone. For the first place that is 1 +
        // 5.244 = 6.244 s.
        EXPECT_NEAR(waitUntil([this] { return timesHeard("level fail.mp3") > 0; }), 1 + place.walkOut, twoFrames);
        ++slot;
    }
}

TEST_F(Clinic, PatientsInAllPlacesWishAnyOfTheEightToolsAsOftenAsAnother) {
    startLevelOf(1000);

    std::map<int, int> patientsByWish;
    std::set<float> placesThatWished;
    std::vector<LevelView::Bubble> before;
    for (int look = 0; look < 2400; ++look) {
        play->step(15);
        const std::vector<LevelView::Bubble> now = view().bubbles;
        for (const LevelView::Bubble& bubble : now) {
            // A bubble stays open for several looks. It counts in the one where its place was not
            // yet taken in the look before, so a patient is not counted twice.
            const auto isSame = [&](const LevelView::Bubble& earlier) { return earlier.at == bubble.at; };
            if (bubble.wish && std::ranges::none_of(before, isSame)) {
                ++patientsByWish[*bubble.wish];
                // Place and height are packed into one number, because a set needs an order and
                // some places share their x. The two beds become 194.404 and 194.221.
                placesThatWished.insert(bubble.at.x + bubble.at.y / 1000);
            }
        }
        before = now;
    }

    EXPECT_EQ(placesThatWished.size(), places.size());
    EXPECT_EQ(patientsByWish.size(), 8);
    EXPECT_EQ(patientsByWish.begin()->first, 1);
    int patients = 0;
    for (const auto& [wish, count] : patientsByWish)
        patients += count;
    // An even share would be an eighth. With 400 patients that is 50 each, and anything from 26 to
    // 79 passes.
    for (const auto& [wish, count] : patientsByWish) {
        EXPECT_GT(count, patients / 16) << wish;
        EXPECT_LT(count, patients / 5) << wish;
    }
}

TEST_F(Clinic, ALeavingPatientPassesInFrontOfThoseWhoSitButBehindTheDoctor) {
    const auto isPatient = [](const Seen& seen) {
        return seen.kind == "skeleton" && seen.content.find("doctor") == std::string::npos;
    };
    // Sitting and sleeping both count as resting. Only an animation that ends in "walk_ani" means
    // that the patient is on the way.
    const auto isResting = [](const Seen& seen) { return !seen.animation.ends_with("walk_ani"); };
    for (int attempt = 0; attempt < 20; ++attempt) {
        startLevelOf(2);
        forget();
        // Both have ordered, and only the first has run out of patience and got up.
        const auto oneLeavesOneRests = [&] {
            const std::vector<Seen> screen = play->look();
            // Three sounds are two orders and one departure. The figures are checked as well,
            // since the one who leaves does not get up at once.
            return timesHeard("customer_orders.mp3") == 3 && std::ranges::count_if(screen, isPatient) == 2 &&
                   std::ranges::count_if(screen,
                                         [&](const Seen& seen) { return isPatient(seen) && isResting(seen); }) == 1;
        };
        // A fourth sound means that the second patient is leaving too and the moment has passed,
        // so another level is tried.
        waitUntil([&] { return oneLeavesOneRests() || timesHeard("customer_orders.mp3") > 3; });
        if (!oneLeavesOneRests())
            continue;

        std::vector<std::string> drawn;
        // The figures are listed from back to front, so the order of the list is what this test is
        // about.
        for (const Seen& seen : play->look()) {
            if (seen.kind == "skeleton")
                drawn.push_back(!isPatient(seen) ? "doctor" : isResting(seen) ? "resting" : "leaving");
        }
        EXPECT_THAT(drawn, ElementsAre("resting", "leaving", "doctor"));
        return;
    }
    FAIL() << "the two patients never left far enough apart";
}

TEST_F(Clinic, ASleeperGetsUpBesideTheBed) {
    admitOnlyPatient(8);
    // The patient lies at (250, 291), and the first frame of walking must already be at the side
    // of the bed.
    waitUntil([this] { return patient().animation != "sleep_ani"; });
    EXPECT_EQ(patient().animation, "Side_walk_ani");
    EXPECT_THAT(patient().at, IsAt({250, 166}, 5));
}

TEST_F(Clinic, TapsWaitForTheWalkAndTheGrab) {
    constexpr Point syrup{665, 686};
    constexpr Point stethoscope{571, 244};
    constexpr Point plasters{757, 27};
    constexpr Point cashDesk{984, 99};
    // `lock` is the time until another tap counts, and without `from` he starts at (640, 90). He
    // covers 700 points a second: syrup to stethoscope is 54 + 287 = 341 points or 0.487 s, plus
    // 0.5 s for the grab. Tapping the syrup again where he stands costs the grab alone.
    const struct {
        int patientAt;
        std::optional<Point> from;
        Point to;
        Seconds lock;
        Point end;
    } walks[]{
        {1, {}, syrup, 1.043, {694, 470}},
        {1, {}, cashDesk, 0.379, {905, 83}},
        {1, {}, bubbleOf(1), 1.364, {371, 426}}, // half a second longer than the walk
        {1, syrup, bubbleOf(1), 0.461, {371, 470}},
        {1, syrup, stethoscope, 0.987, {640, 183}},
        {1, syrup, syrup, 0.5, {694, 470}},
        {2, bubbleOf(2), bubbleOf(2), 0, {456, 426}},
        {8, bubbleOf(8), cashDesk, 1.906, {905, 83}},
        {8, bubbleOf(8), plasters, 2.191, {755, 83}},
        {8, bubbleOf(8), bubbleOf(8), 0.5, {260, 168}},
    };
    for (int row = 0; const auto& walk : walks) {
        SCOPED_TRACE(row++);
        admitOnlyPatient(walk.patientAt);
        if (walk.from) {
            send(*walk.from);
            // The grab at the first station has to be over, or its rest would be added to the
            // measured lock.
            play->wait(0.6);
        }
        EXPECT_NEAR(lockAfter(walk.to, cashDesk), walk.lock, twoFrames);
        // The tap on the desk has only just been accepted, so he still stands where the measured
        // walk ended.
        EXPECT_THAT(doctor().at, IsAt(walk.end));
    }
}

TEST_F(Clinic, HeReachesTowardsEachToolAndItLandsOnTheTray) {
    const struct {
        int tool;
        const char* animation;
        bool isMirrored;
    } grabs[]{{3, "Back_walk_ani", false}, {5, "Side_hand_ani", true}, {6, "Front_hand_ani", false}};

    startLevel(clinicArea, 1);
    for (const auto& grab : grabs) {
        SCOPED_TRACE(grab.tool);
        // The grab sound of the tool before would otherwise end the wait below at once.
        forget();
        play->tap(view().sourceOf(grab.tool));
        waitUntil([this] { return timesHeard("Grab Newspaper.mp3") > 0; });
        EXPECT_EQ(doctor().animation, grab.animation);
        EXPECT_EQ(doctor().isMirrored, grab.isMirrored);
        EXPECT_NEAR(waitUntil([&] { return view().carries(grab.tool); }), 0.5, twoFrames);
    }
}

// From the shelves either chair is reached in less than the half second that the tool takes to land on the tray.
TEST_F(Clinic, BothPatientChairsAreServedButOnlyTheFirstPraises) {
    for (const int slot : {4, 5}) {
        SCOPED_TRACE(slot);
        // Wishes 1 to 3 are the ones fetched from the shelves. With another tool the way to the
        // chair could be longer and the tool would already be on the tray.
        do
            admitOnlyPatient(slot);
        while (view().bubbles.at(0).wish > 3);
        fetchWish();
        forget();
        // He arrives before the tool has landed, so this also checks that the hand-over waits for
        // it and still takes place.
        EXPECT_LT(send(bubbleOf(slot)), 0.5);
        if (slot == 4)
            EXPECT_THAT(events(EventType::Sound), ElementsAre(click, "amazing.mp3", throwSound));
        else
            EXPECT_THAT(events(EventType::Sound), ElementsAre(click, throwSound));
        EXPECT_NEAR(waitFor("QXPA_Money.png"), 0.5, twoFrames);
    }
}

TEST_F(Clinic, ASleeperTakesTapsFromHeadToFootButNotOnTheTray) {
    for (const int slot : {8, 9}) {
        SCOPED_TRACE(slot);
        admitOnlyPatient(slot);
        // The box spans the tray from its first panel to its third. The taps climb its right edge
        // in steps of 10 points and must not cause a single sound.
        const Rect tray = shown("Panel_Dammy_1.png").box.united(shown("Panel_Dammy_3.png").box);
        forget();
        for (float y = tray.bottom; y <= tray.top; y += 10)
            play->tap({tray.right, y});
        EXPECT_THAT(events(EventType::Sound), IsEmpty());

        const Rect body = patient().box;
        // Both taps lie 5 points inside the ends of the body, so the whole length of the sleeper
        // is covered.
        send({body.left + 5, body.centre().y});
        send({body.right - 5, body.centre().y});
        EXPECT_EQ(timesHeard(click), 2);
        EXPECT_THAT(*view().idleAt, IsAt({260, slot == 8 ? 168.0f : 8.0f}));
    }
}

TEST_F(Clinic, ABubbleWinsOverTheBodyOfTheNeighbourBeneathIt) {
    // `end` is his place at `slot`. In the first case the neighbour's would be (260, 168) instead
    // of (260, 8), so the end tells which of the two took the tap.
    const struct {
        int slot;
        int beneath;
        Point overlap;
        Point end;
    } cases[]{{9, 8, {194, 250}, {260, 8}}, {7, 4, {790, 525}, {850, 198}}, {6, 5, {960, 525}, {920, 198}}};

    for (const auto& [slot, beneath, overlap, end] : cases) {
        SCOPED_TRACE(slot);
        // A bubble may be yellow or red while the patient waits, so either picture at this place
        // counts.
        const auto isWaiting = [this](int number) {
            const auto isOpen = [&](const Seen& seen) { return seen.at == bubbleOf(number); };
            return std::ranges::any_of(allShown("item_popup_square_yellow.png"), isOpen) ||
                   std::ranges::any_of(allShown("item_popup_square_red.png"), isOpen);
        };
        const auto bothWait = [&] { return isWaiting(slot) && isWaiting(beneath); };
        do {
            startLevel(clinicArea, 10);
            // The wait also ends when no more patients are to come, since the pair can then no
            // longer form, and a new level is started.
            waitUntil([&] { return bothWait() || game.TotalCustmerEnter == 0; }, 600);
        } while (!bothWait());
        send(overlap);
        EXPECT_THAT(*view().idleAt, IsAt(end));
    }
}

} // namespace
} // namespace lumora
