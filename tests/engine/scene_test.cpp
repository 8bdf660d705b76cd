// The stack of scenes, the places and boxes of nodes, and the way of a touch.
#include "engine/engine_fixture.h"
#include "engine/skeleton.h"
#include "engine/sprite.h"

namespace lumora {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Leaves its name in the test's shared notes when a touch begins, so the order of the notes is the
// order in which the layers were asked.
class Listener final : public Layer {
public:
    Listener(Words& notes, std::string name) : notes_(notes), name_(std::move(name)) {}

    // The point as this layer received it, in its own space; a layer that no touch has reached
    // keeps the default.
    Point touchedAt;

private:
    Claim onTouchBegan(Point point) override {
        notes_.push_back(name_);
        touchedAt = point;
        // Following lets the touch go on to the listeners below, which is why one tap can leave
        // the names of a whole row of them.
        return Claim::Follow;
    }

    Words& notes_;
    std::string name_;
};

class Touches : public EngineTest {
protected:
    // The button of these tests is 40 wide and centred on x = 100, so it reaches from 80 to 120:
    // 110 is on it and 130 beside it.
    static constexpr Point inside{110, 100};
    static constexpr Point outside{130, 100};

    Touches() { writePicture("button.tga", 40, 40); }

    Button& addButton(
        Node& parent, std::function<void(TouchPhase)> then = [](TouchPhase) {}) {
        return parent.add<Button>({100, 100}, "button.tga", [this, then](TouchPhase phase) {
            // The words stand in the order of the TouchPhase values, since the phase is the index.
            // The note is taken before `then` runs, so it is kept even if `then` removes the
            // button.
            notes.push_back(std::array{"began", "moved", "ended", "cancelled"}[static_cast<int>(phase)]);
            then(phase);
        });
    }
};

// Global order beats local order: "lifted" comes first in spite of its -1. The child's 9 counts
// among its parent's children and does not raise it above "later", which was added after the
// parent at the same order.
TEST_F(Touches, GoToListenersInReverseDrawingOrderAndInTheirOwnSpace) {
    scene.add<Listener>({0, 0, -1}, notes, "lifted").setGlobalOrder(1);
    scene.add<Listener>({0, 0, 2}, notes, "high");
    auto& parent = scene.add<Listener>({}, notes, "parent");
    auto& child = parent.add<Listener>({10, 20, 9}, notes, "child");
    scene.add<Listener>({}, notes, "later");
    parent.setScale(1, 0.5);
    tap({100, 484});
    EXPECT_THAT(notes, ElementsAre("lifted", "high", "later", "child", "parent"));
    // The parent's scale pivots at y = 384, so 484 becomes 384 + 100 / 0.5 = 584 in its space. The
    // child at (10, 20) then sees (100 - 10, 584 - 20).
    EXPECT_THAT(child.touchedAt, IsAt({90, 564}));
}

TEST_F(Touches, AShownButtonSwallowsThoseOnItAndReportsTheirPhases) {
    Node& parent = scene.add<Listener>({}, notes, "beneath");
    addButton(parent);
    tap(inside);
    EXPECT_THAT(takeNotes(), ElementsAre("began", "ended"));

    host.touchDown(inside);
    host.touchMove(outside);
    host.touchUp(outside);
    EXPECT_THAT(takeNotes(), ElementsAre("began", "moved", "cancelled"));

    host.touchDown(outside);
    host.touchUp(inside);
    // Hiding the parent takes the button out of the way of touches, while the hidden listener
    // itself still hears them. The first "beneath" is from the touch that began beside the button,
    // the second from this tap.
    parent.setVisible(false);
    tap(inside);
    EXPECT_THAT(takeNotes(), ElementsAre("beneath", "beneath"));
}

TEST_F(Touches, AButtonMayRemoveItselfWhileItIsHeld) {
    Node& popup = scene.add<Node>({});
    // The callback uses `popup`, which must not be touched once it is removed. The rest of the
    // first tap and the whole second one must therefore not reach the button.
    addButton(popup, [&](TouchPhase) { popup.remove(); });
    tap(inside);
    tap(inside);
    EXPECT_THAT(notes, ElementsAre("began"));
}

TEST_F(Touches, AButtonThatPausesTheGameHearsOneEndOfItsTouch) {
    addButton(scene, [this](TouchPhase) { host.pause(); });
    tap(inside);
    EXPECT_THAT(takeNotes(), ElementsAre("began", "ended"));

    host.touchDown(inside);
    host.touchMove(inside);
    host.touchUp(inside);
    EXPECT_THAT(takeNotes(), ElementsAre("began", "moved", "cancelled"));
}

using Scenes = Touches;

// Nothing here settles the engine by hand. The first tap's release already finds the new scene, so
// the old button hears no "ended", and the second tap begins on the new listener.
TEST_F(Scenes, AChangeWaitsForItsCallerToReturnButNotForTheNextInput) {
    addButton(scene, [this](TouchPhase) {
        auto next = std::make_unique<Scene>();
        next->add<Listener>({}, notes, "next scene");
        host.replaceScene(std::move(next));
        EXPECT_EQ(host.runningScene(), &scene);
    });
    tap(inside);
    tap(inside);
    EXPECT_THAT(notes, ElementsAre("began", "next scene"));
}

TEST_F(Scenes, ACoveredSceneStandsStillAndKeepsNoTouch) {
    addButton(scene);
    scene.after(0.2, note("action"));
    scene.addTimer(note("timer")).once(0.2);
    step();
    host.touchDown(inside);
    open(&Engine::pushScene);
    step(10);
    EXPECT_THAT(takeNotes(), ElementsAre("began", "cancelled"));

    host.popScene();
    host.touchUp(inside);
    step(1, 0.05);
    EXPECT_THAT(notes, IsEmpty());
    step(1, 0.05);
    EXPECT_THAT(notes, ElementsAre("action", "timer"));
}

TEST_F(Scenes, ReplacingTakesTheTopSceneOrTheWholeStackAndAnyPauseWithIt) {
    // Counted while the fixture's scene is the one on the stack. Replacing the top of two scenes
    // leaves two, hence one more; replacing all of them leaves one again.
    const int nodes = Node::liveCount();
    open(&Engine::pushScene);
    open(&Engine::replaceScene);
    EXPECT_EQ(Node::liveCount(), nodes + 1);
    host.pause();
    open(&Engine::replaceAllScenes);
    EXPECT_EQ(Node::liveCount(), nodes);
    EXPECT_FALSE(host.isPaused());
}

using Nodes = EngineTest;

TEST_F(Nodes, ChildrenArePlacedFromTheParentsBottomLeftAndTurnClockwise) {
    writePicture("wide.tga", 80, 40);
    Sprite& parent = scene.add<Sprite>({200, 100}, "wide.tga");
    const Node& child = parent.add<Node>({80, 20});
    // The sprite's middle is at (200, 100), so its bottom left is at (160, 80), and (80, 20) from
    // there is (240, 100).
    EXPECT_THAT(child.positionOnScreen(), IsAt({240, 100}));
    parent.setRotation(90);
    parent.setScale(2);
    // The child is 40 to the right of the middle. A clockwise quarter turn puts it 40 below, and
    // the scale makes that 80: (200, 20).
    EXPECT_THAT(child.positionOnScreen(), IsAt({200, 20}));
    EXPECT_THAT(parent.box(), Spans({160, 20, 240, 180}));
}

TEST_F(Nodes, EqualOrdersKeepTheOrderOfAddingAndGlobalOrderComesFirst) {
    const auto drawn = [this] {
        std::vector<const Node*> nodes;
        for (const Scene::Shown& entry : scene.shown())
            nodes.push_back(entry.node);
        return nodes;
    };
    Node& first = scene.add<Layer>({0, 0, 1});
    Node& second = scene.add<Layer>({0, 0, 1});
    Node& low = scene.add<Layer>({});
    Node& child = low.add<Layer>({0, 0, 5});
    first.setOrder(2);
    EXPECT_THAT(drawn(), ElementsAre(&scene, &low, &child, &second, &first));
    // Back at an equal order, `first` is drawn before `second` again: the order of adding decides,
    // not that of the last change.
    first.setOrder(1);
    child.setGlobalOrder(1);
    EXPECT_THAT(drawn(), ElementsAre(&scene, &low, &first, &second, &child));
}

TEST_F(Nodes, AHiddenMirroredSpriteHasTheBoxOfItsImageAndAtScaleZeroNone) {
    writePicture("wide.tga", 80, 40);
    writePicture("tall.tga", 10, 60);
    Sprite& sprite = scene.add<Sprite>({200, 100}, "wide.tga");
    sprite.setVisible(false);
    sprite.setScale(-1, 1);
    sprite.setImage("tall.tga");
    EXPECT_THAT(sprite.box(), Spans({195, 70, 205, 130}));
    sprite.setScale(0);
    EXPECT_FALSE(sprite.box().contains({200, 100}));
}

TEST_F(Nodes, AHiddenSkeletonsBoxFollowsItsPoseAndBothScales) {
    writeFigure();
    Skeleton& figure = scene.add<Skeleton>({200, 100}, 0.5f);
    figure.play("figure", "wave");
    figure.setVisible(false);
    figure.setScale(-1, 2);
    // The post spans 10 to either side and the arm 60 to one. The scales multiply to -0.5 across
    // and 1 upwards, so the post reaches 195 to 205 and the mirrored arm 170.
    EXPECT_THAT(figure.box(), Spans({170, 100, 205, 200}));
    step(5);
    EXPECT_THAT(figure.box(), Spans({195, 100, 205, 200}));

    // A loop later and half way between two keys, the arm is at 45 degrees.
    step(15, 0.05);
    // The arm's far corner is (60 + 10) x cos 45° = 49.5 from the shoulder, which is 24.75 at half
    // scale: 200 - 24.75 = 175.25.
    EXPECT_THAT(figure.box(), Spans({175.25, 100, 205, 200}));
}

} // namespace
} // namespace lumora
