/*
 * Keeps the tree, places its nodes and collects their actions and timers. Removing a node or
 * stopping its actions only sets flags here and erases nothing from the lists, so a callback can
 * do either to its own node.
 */
#include "engine/node.h"

#include <algorithm>

namespace lumora {
namespace {
int nodesAlive = 0;
} // namespace

Node::Node() {
    ++nodesAlive;
}

Node::~Node() {
    --nodesAlive;
}

int Node::liveCount() {
    return nodesAlive;
}

Node& Node::adopt(std::unique_ptr<Node> child, Placement placement) {
    child->parent_ = this;
    child->position_ = placement.at;
    child->order_ = placement.order;
    child->birth_ = births_++;
    // The child may have started actions in its constructor, before it had a parent to wake.
    if (child->awake_)
        wake();
    // Goes behind siblings of equal order: a new 0 among 0, 0, 1 lands at index 2.
    const auto above = std::ranges::upper_bound(children_, placement.order, {}, &Node::order_);
    return **children_.insert(above, std::move(child));
}

void Node::wake() {
    // May stop at the first awake node, because the ancestors of an awake node are awake too.
    for (Node* node = this; node && !node->awake_; node = node->parent_)
        node->awake_ = true;
}

void Node::remove() {
    wake();
    removed_ = true;
    visible_ = false;
    stopActions();
    removeChildren();
}

void Node::removeChildren() {
    for (const auto& child : children_)
        child->remove();
}

void Node::setOrder(int order) {
    if (order == order_)
        return;
    order_ = order;
    // This sort is not stable, so birth_ settles equal orders.
    if (parent_)
        std::ranges::sort(parent_->children_, {},
                          [](const auto& node) { return std::pair(node->order_, node->birth_); });
}

void Node::setOpacity(int opacity) {
    color_.alpha = static_cast<std::uint8_t>(std::clamp(opacity, 0, 255));
}

bool Node::isShown() const {
    return visible_ && (!parent_ || parent_->isShown());
}

Transform Node::toParent() const {
    // Moves the anchor to the origin first, so that scaling and turning leave it at position_.
    return Transform::of(position_, rotation_, scale_.x, scale_.y) * Transform::of(anchorInPoints() * -1);
}

Transform Node::toScreen() const {
    return parent_ ? parent_->toScreen() * toParent() : toParent();
}

void Node::run(Action action) {
    wake();
    actions_.push_back(std::make_unique<RunningAction>(std::move(action), Step::Target{*this}));
}

void Node::after(Seconds wait, std::function<void()> callback) {
    run(sequence(delay(wait), call(std::move(callback))));
}

void Node::stopActions() {
    // A new action gets its own target, so one run after this call is not stopped by it.
    for (const auto& running : actions_)
        running->target.stopped = true;
}

bool Node::isBusy() const {
    return std::ranges::any_of(actions_, [](const auto& running) { return !running->target.stopped; });
}

Timer& Node::addTimer(std::function<void()> callback) {
    wake();
    return *timers_.emplace_back(std::make_unique<Timer>(std::move(callback)));
}

void Node::eachFrame(std::function<void(Seconds)> callback) {
    wake();
    frameTimers_.push_back(std::make_unique<std::function<void(Seconds)>>(std::move(callback)));
}

Transform Layer::toParent() const {
    // Shifts by the anchor again: with the anchor at (512, 384) and scale 1, the bottom left
    // corner lands on the position.
    return Transform::of(anchorInPoints()) * Node::toParent();
}

} // namespace lumora
