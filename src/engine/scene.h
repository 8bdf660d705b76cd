// The root of a scene graph: one screen of the game. It carries time, input and drawing down to its nodes.
#pragma once

#include "engine/backdrop.h"
#include "engine/node.h"

#include <memory>
#include <span>
#include <vector>

namespace lumora {

class Scene : public Layer {
public:
    struct Shown {
        const Node* node;
        Transform toScreen;
    };

    /// The visible nodes whose box meets the screen, in drawing order.
    std::vector<Shown> shown() const;

private:
    friend class Engine;

    template <class Work>
    struct Owned {
        Node* node;
        Work* work;
    };

    void update(Seconds elapsed);
    void gatherWork(Node& node, Seconds elapsed);
    void fireTimers();
    bool mayRun(const Node& node) const { return !paused_ && !node.removed_; }

    /// Leaving out the backdrop draws every node on its own, for a surface other than the frame's.
    void render(Graphics& graphics, bool withBackdrop);
    static void drawEach(Graphics& graphics, std::span<const Shown> list);
    static void gatherShown(const Node& node, const Transform& parentToScreen, std::vector<Shown>& list);

    void beginTouch(Point point);
    void moveTouch(Point point);
    void endTouch(Point point);
    void cancelTouch();
    void releaseKey(int key);
    static void tell(Node& node, void (Node::*handler)(Point), Point point);
    std::vector<Node*> topmostFirst();
    static void gatherAll(Node& node, std::vector<Node*>& list);

    void cover();
    void uncover();

    /// Destroys removed nodes and ended actions. Runs only while no callback does.
    void tidy();
    static void tidyBelow(Node& node);

    void draw(Graphics&, const Transform&) const final {}

    bool paused_ = false;
    Backdrop backdrop_;
    std::vector<Node*> touchFollowers_;

    // This frame's work, gathered before any of it runs. Members only so that their storage is reused.
    std::vector<Node::RunningAction*> dueActions_;
    std::vector<Owned<std::function<void(Seconds)>>> dueFrameTimers_;
    std::vector<Owned<Timer>> dueTimers_;
};

using ScenePtr = std::unique_ptr<Scene>;

} // namespace lumora
