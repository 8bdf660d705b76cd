/*
 * Carries time, touches, keys and drawing through the tree of nodes whose root is the scene. Each
 * pass first gathers bare pointers into a list and then works through it, so that handlers may
 * change the tree meanwhile. Timers, touches and key releases pass over nodes marked removed_,
 * which stay in being until tidy() destroys them between callbacks.
 */
#include "engine/scene.h"

#include <algorithm>
#include <utility>

namespace lumora {

void Scene::update(Seconds elapsed) {
    if (paused_)
        return;
    dueActions_.clear();
    dueFrameTimers_.clear();
    dueTimers_.clear();
    // Nothing has run yet, so every timer counts the same frame, and work that a callback adds
    // waits for the next update.
    gatherWork(*this, elapsed);

    for (RunningAction* running : dueActions_) {
        if (!paused_ && !running->target.stopped && running->action->advance(running->target, elapsed))
            running->target.stopped = true;
    }
    for (const auto& [node, callback] : dueFrameTimers_) {
        if (mayRun(*node))
            (*callback)(elapsed);
    }
    fireTimers();
}

void Scene::gatherWork(Node& node, Seconds elapsed) {
    if (!node.awake_)
        return;
    for (const auto& running : node.actions_)
        dueActions_.push_back(running.get());
    for (const auto& callback : node.frameTimers_)
        dueFrameTimers_.push_back({&node, callback.get()});
    for (const auto& timer : node.timers_) {
        timer->count(elapsed);
        dueTimers_.push_back({&node, timer.get()});
    }
    for (const auto& child : node.children_)
        gatherWork(*child, elapsed);
}

void Scene::fireTimers() {
    // Judged before any timer fires, so one that a callback makes due meanwhile waits for the next
    // update.
    std::erase_if(dueTimers_, [](const auto& owned) { return !owned.work->isDue(); });
    for (const auto& [node, timer] : dueTimers_) {
        // A repeater makes up for every interval of a long frame; a one-shot that arms itself waits for the next pass.
        while (mayRun(*node) && timer->isDue()) {
            timer->fire();
            if (timer->interval_ <= 0)
                break;
        }
    }
}

std::vector<Scene::Shown> Scene::shown() const {
    std::vector<Shown> list;
    gatherShown(*this, {}, list);
    // Stable, so nodes of equal order stay in tree order, parents before children: A, B and C with
    // orders 0, 1 and 0 are drawn as A, C, B.
    std::ranges::stable_sort(list, {}, [](const Shown& entry) { return entry.node->globalOrder_; });
    return list;
}

void Scene::gatherShown(const Node& node, const Transform& parentToScreen, std::vector<Shown>& list) {
    if (!node.visible_)
        return;
    const Transform toScreen = parentToScreen * node.toParent();
    // Only the node's own entry is left out here, since its children may lie on the canvas where
    // it does not. An invisible node hides its whole branch.
    if (toScreen(node.ownBox()).intersects(Rect::of(canvasSize)))
        list.push_back({&node, toScreen});
    for (const auto& child : node.children_)
        gatherShown(*child, toScreen, list);
}

void Scene::render(Graphics& graphics, bool withBackdrop) {
    const std::vector<Shown> list = shown();
    if (!withBackdrop)
        return backdrop_.drawPieceByPiece(graphics, [&](Graphics& each) { drawEach(each, list); });

    backdrop_.draw(graphics, [&](Graphics& recorder) { drawEach(recorder, list); });
}

void Scene::drawEach(Graphics& graphics, std::span<const Shown> list) {
    for (const auto& [node, toScreen] : list) {
        if (node->opacity() > 0)
            node->draw(graphics, toScreen);
    }
}

void Scene::beginTouch(Point point) {
    cancelTouch();
    for (Node* node : topmostFirst()) {
        // A transform that cannot be undone, such as a scale of 0, gives no local point, and the
        // node is passed over.
        const auto local = node->toScreen().undo(point);
        const Claim claim = local && !node->removed_ ? node->onTouchBegan(*local) : Claim::Ignore;
        if (claim != Claim::Ignore)
            touchFollowers_.push_back(node);
        if (claim == Claim::Swallow)
            break;
    }
}

// Any handler may pause the game, which cancels the touch and empties the list of its followers.

void Scene::moveTouch(Point point) {
    // Hence the index: the size is read again on each turn, where a range loop would run on over
    // the emptied list.
    for (std::size_t i = 0; i < touchFollowers_.size(); ++i)
        tell(*touchFollowers_[i], &Node::onTouchMoved, point);
}

void Scene::endTouch(Point point) {
    // Taken out first, so that a handler that cancels the touch finds no followers, and none is
    // told of both an end and a cancel.
    for (Node* node : std::exchange(touchFollowers_, {}))
        tell(*node, &Node::onTouchEnded, point);
}

void Scene::cancelTouch() {
    for (Node* node : std::exchange(touchFollowers_, {})) {
        if (!node->removed_)
            node->onTouchCancelled();
    }
}

void Scene::tell(Node& node, void (Node::*handler)(Point), Point point) {
    if (!node.removed_)
        (node.*handler)(node.toScreen().undo(point).value_or(Point{-1, -1}));
}

void Scene::releaseKey(int key) {
    for (Node* node : topmostFirst()) {
        if (!node->removed_)
            node->onKeyReleased(key);
    }
}

std::vector<Node*> Scene::topmostFirst() {
    std::vector<Node*> list;
    gatherAll(*this, list);
    std::ranges::stable_sort(list, {}, &Node::globalOrder_);
    // Reversing gives the exact opposite of the drawing order. A stable sort downwards would put
    // the backmost of equal nodes first.
    std::ranges::reverse(list);
    return list;
}

void Scene::gatherAll(Node& node, std::vector<Node*>& list) {
    list.push_back(&node);
    for (const auto& child : node.children_)
        gatherAll(*child, list);
}

void Scene::cover() {
    cancelTouch();
    for (Node* node : topmostFirst())
        node->onCovered();
}

void Scene::uncover() {
    for (Node* node : topmostFirst())
        node->onUncovered();
}

void Scene::tidy() {
    // This comes while the nodes still exist: tidyBelow() destroys them, which would leave these
    // pointers dangling.
    std::erase_if(touchFollowers_, [](const Node* node) { return node->removed_; });
    tidyBelow(*this);
}

void Scene::tidyBelow(Node& node) {
    // gatherWork() and this both skip a sleeping branch, so whatever adds work or marks a removal
    // has to wake every node up to the root.
    if (!node.awake_)
        return;
    std::erase_if(node.actions_, [](const auto& running) { return running->target.stopped; });
    std::erase_if(node.children_, [](const auto& child) { return child->removed_; });
    node.awake_ = !node.actions_.empty() || !node.timers_.empty() || !node.frameTimers_.empty();
    // Children are settled before their parent's flag is final: one leaf with a timer keeps all
    // its ancestors awake.
    for (const auto& child : node.children_) {
        tidyBelow(*child);
        node.awake_ |= child->awake_;
    }
}

} // namespace lumora
