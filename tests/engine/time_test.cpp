// The frame loop, timers and actions. A frame lasts 0.1 s unless a test says otherwise.
#include "engine/engine_fixture.h"
#include "engine/sprite.h"

#include <thread>

namespace lumora {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

using Frames = EngineTest;

// The timer is registered first and still comes last, so the order follows from the kind of
// callback and not from when it was added.
TEST_F(Frames, RunActionsThenPerFrameTimersThenTheOtherTimers) {
    scene.addTimer(note("timer")).once(0);
    scene.add<Node>({}).eachFrame(note("frame"));
    scene.add<Node>({}).run(call(note("action")));
    step();
    EXPECT_THAT(notes, ElementsAre("action", "frame", "timer"));
}

// The two actions share a node. The first one pauses, and the second must already be held back in
// that same pass. After the tap resumes, one frame of 0.1 s runs the action and the timer due at
// 0.1. If the 50 paused frames had counted, "later" at 0.3 would fire as well.
TEST_F(Frames, APauseFromACallbackStopsTimeAtOnceButNotInput) {
    writePicture("button.tga", 10, 10);
    scene.add<Button>({5, 5}, "button.tga", [this](TouchPhase) { host.resume(); });
    scene.run(call([this] { host.pause(); }));
    scene.run(call(note("action")));
    scene.addTimer(note("due")).once(0.1);
    scene.addTimer(note("later")).once(0.3);
    step(50);
    EXPECT_THAT(notes, IsEmpty());

    tap({5, 5});
    step();
    EXPECT_THAT(notes, ElementsAre("action", "due"));
}

// `passed` adds up over the whole test, so the last check also covers what came before it. The ten
// frames with the loop stopped must add nothing, a frame of 30 s must add less than 0.02, and
// restarting the loop must not lift the pause.
TEST_F(Frames, NeitherTheBackgroundNorAStallMakesTimeJumpOrEndsAPause) {
    Seconds passed = 0;
    scene.eachFrame([&](Seconds elapsed) { passed += elapsed; });
    host.stopFrameLoop();
    step(10);
    host.startFrameLoop();
    EXPECT_EQ(passed, 0);
    step(1, 30);
    EXPECT_LT(passed, 0.02);

    host.pause();
    host.stopFrameLoop();
    host.startFrameLoop();
    step();
    EXPECT_LT(passed, 0.02);
}

TEST_F(Frames, ATaskFromAnotherThreadRunsOnceInTheNextFrameEvenInAPause) {
    host.pause();
    // The thread is joined before the check, so the empty notes prove that the task was queued and
    // not run on the calling thread.
    std::thread([this] { runOnMainThread(note("task")); }).join();
    EXPECT_THAT(notes, IsEmpty());
    step(2);
    EXPECT_THAT(notes, ElementsAre("task"));
}

class Timers : public EngineTest {
protected:
    /// The frames, of the next `count`, in which the timer fires.
    std::vector<int> firings(int count, Seconds frameTime = 0.1) {
        // Firings from steps taken outside this call are dropped, and the frame numbers start
        // again at 1.
        fired.clear();
        for (frame = 1; frame <= count; ++frame)
            step(1, frameTime);
        return fired;
    }

    int frame = 0;
    std::vector<int> fired;
    // It holds an empty lambda because calling a std::function without a target throws.
    std::function<void()> onFire = [] {};
    Timer& timer = scene.addTimer([this] {
        fired.push_back(frame);
        onFire();
    });
};

// The new delay counts from the second call. The first one would have fired in frame 1, but the
// list holds frame 3 alone.
TEST_F(Timers, ArmingAPendingOneShotReplacesIt) {
    timer.once(0.2);
    step();
    timer.once(0.3);
    EXPECT_THAT(firings(10), ElementsAre(3));
}

TEST_F(Timers, AOneShotCanArmItselfAndWithNoDelayWaitsForTheNextPass) {
    // The firing is recorded before this runs, so size() includes it. Firings 1 and 2 arm with 0
    // and lead to frames 2 and 3. From the third on the delay is 0.2, which gives frames 5 and 7.
    onFire = [this] { timer.once(fired.size() < 3 ? 0 : 0.2); };
    timer.once(0);
    EXPECT_THAT(firings(7), ElementsAre(1, 2, 3, 5, 7));
}

TEST_F(Timers, ARepeaterKeepsItsPaceWhenArmedAgainAndThroughLongFrames) {
    timer.every(0.15);
    step();
    timer.every(1);
    EXPECT_THAT(firings(6), ElementsAre(1, 2, 4, 5));

    // Without this the running repeater would keep its old pace. With 0.1 s in frames of 0.2 s it
    // then fires twice a frame.
    timer.cancel();
    timer.every(0.1);
    EXPECT_THAT(firings(2, 0.2), ElementsAre(1, 1, 2, 2));
}

// All three timers fall due in the same frame. The fixture's timer was added first, and its
// callback cancels one and removes the parent of the other's node.
TEST_F(Timers, OneThatIsCancelledOrRemovedInMidFrameDoesNotFire) {
    Timer& cancelled = scene.addTimer(note("cancelled"));
    Node& parent = scene.add<Node>({});
    parent.add<Node>({}).addTimer(note("removed")).once(0.1);
    cancelled.once(0.1);
    onFire = [&] {
        cancelled.cancel();
        parent.remove();
    };
    timer.once(0.1);
    EXPECT_THAT(firings(3), ElementsAre(1));
    EXPECT_THAT(notes, IsEmpty());
}

class Actions : public EngineTest {
protected:
    Node& node = scene.add<Node>({});
};

// The first move uses 0.04 s of the 0.1 s frame and the steps of no length use nothing. The last
// move gets 0.06 s, which is 60 of its 100 points.
TEST_F(Actions, ASequenceCarriesLeftoverTimeThroughStepsOfNoLengthEvenOnAHiddenNode) {
    node.run(sequence(hide(), moveTo(0.04, {40, 0}), call(note("first")), delay(0), moveTo(0, {100, 0}),
                      call(note("second")), moveBy(0.1, {0, 100})));
    step();
    EXPECT_THAT(notes, ElementsAre("first", "second"));
    EXPECT_THAT(node.position(), IsAt({100, 60}));
}

TEST_F(Actions, EndValuesAreExactAndComeInTheFrameTheyAreDue) {
    // A start this far away makes rounding errors show if the end were reached by adding up steps.
    // That is why the end is compared with EXPECT_EQ and not with IsAt.
    node.setPosition({1e6, -0.3});
    node.run(together(jumpTo(0.5, {55.718147, 99.600189}, 100), scaleTo(0.3, 0.9f), rotateTo(0.5, 33.3f)));
    step(29, frameInterval);
    EXPECT_TRUE(node.isBusy());
    step(1, frameInterval);
    EXPECT_FALSE(node.isBusy());
    EXPECT_EQ(node.position(), (Point{55.718147, 99.600189}));
    EXPECT_EQ(node.scale(), (Point{0.9, 0.9}));
    EXPECT_EQ(node.rotation(), 33.3f);
}

TEST_F(Actions, EasedMovesOvershootAtTheirOwnEnds) {
    for (const auto& [ease, backsUp, overshoots] :
         {std::tuple(Ease::BackIn, true, false), {Ease::BackOut, false, true}, {Ease::BackInOut, true, true}}) {
        node.setPosition({});
        node.run(moveTo(1, {100, 0}, ease));
        // Checked after 0.2 s, where a curve that backs up is below 0, and after 0.8 s, where one
        // that overshoots is above 100.
        step(2);
        EXPECT_EQ(node.position().x < 0, backsUp);
        step(6);
        EXPECT_EQ(node.position().x > 100, overshoots);
        step(2);
        EXPECT_EQ(node.position().x, 100);
    }
}

TEST_F(Actions, AFadeReachesItsTargetOnlyAtItsEnd) {
    // The second round fades from the 253 that the first one left. After 99 of 100 steps the exact
    // value is 254.98, and rounding it would already show 255.
    for (const int target : {253, 255}) {
        node.run(fadeTo(1, target));
        step(99, 0.01);
        EXPECT_EQ(node.opacity(), 254);
        step(1, 0.01);
        EXPECT_EQ(node.opacity(), target);
    }
}

// Both moves set x and y from their own start. After 0.2 s the later one has its way. A frame
// later it is over, and the first puts the node at 30 of its 100 points, with y back at 0.
TEST_F(Actions, OfTwoOnOneNodeTheLaterWins) {
    node.run(moveTo(1, {100, 0}));
    node.run(moveTo(0.2, {0, 20}));
    step(2);
    EXPECT_THAT(node.position(), IsAt({0, 20}));
    step();
    EXPECT_THAT(node.position(), IsAt({30, 0}));
}

TEST_F(Actions, ACallbackMayRemoveItsOwnNodeOrReplaceItsOwnAction) {
    Node& other = scene.add<Node>({});
    node.add<Node>({}).run(call(note("child")));
    // Counted with the child in place, so the removal must take away two nodes, the parent and its
    // child.
    const int nodes = Node::liveCount();
    node.run(sequence(call([this] { node.remove(); }), call(note("after removal"))));
    // Stopping drops the rest of the running sequence, while an action started afterwards in the
    // same callback survives.
    other.run(sequence(call([&] {
                           other.stopActions();
                           other.run(call(note("replacement")));
                       }),
                       call(note("after stop"))));
    step(2);
    EXPECT_THAT(notes, ElementsAre("replacement"));
    EXPECT_EQ(Node::liveCount(), nodes - 2);
}

TEST_F(Actions, RepeatsCountTheirRoundsOrNeverEnd) {
    Node& endless = scene.add<Node>({});
    // A round lasts as long as its longest part, 0.15 s, so three take 0.45 s. The note is missing
    // after four frames and there after the fifth.
    node.run(sequence(repeat(3, together(moveBy(0.15, {10, 0}), delay(0.05))), call(note("done"))));
    endless.run(repeat(-1, moveBy(0.04, {4, 0})));
    scene.run(forever(show())); // takes no time, and must still let each frame end
    step(4);
    EXPECT_THAT(notes, IsEmpty());
    // That makes 100 frames or 10 s, in which the endless move completes 250 rounds of 4 points. A
    // frame holds two and a half of them, so leftover time must pass from round to round.
    step(96);
    EXPECT_THAT(notes, ElementsAre("done"));
    EXPECT_THAT(node.position(), IsAt({30, 0}));
    EXPECT_THAT(endless.position(), IsAt({1000, 0}));
}

} // namespace
} // namespace lumora
