// The scene graph. A node has a place in its parent, owns its children, and runs actions, timers and input handlers
// that end when it does, so their callbacks may capture `this`.
#pragma once

#include "engine/action.h"
#include "engine/geometry.h"
#include "engine/timer.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lumora {

class Graphics;

/// Where a new child goes: its position and its drawing order among its siblings.
struct Placement {
    constexpr Placement() = default;
    constexpr Placement(Point position, int drawingOrder = 0) : at(position), order(drawingOrder) {}
    constexpr Placement(float x, float y, int drawingOrder = 0) : at{x, y}, order(drawingOrder) {}

    Point at;
    int order = 0;
};

/// What a node shows, for tools and tests that look at the screen.
struct Appearance {
    std::string_view kind;
    std::string content; ///< its file, or a label's text
    std::string animation;
};

/// What a node does with a touch that begins. Nodes drawn beneath it see the touch unless it is swallowed.
enum class Claim { Ignore, Follow, Swallow };

inline constexpr int backKey = 6;
inline constexpr int otherKey = 0;

class Node {
public:
    Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;
    virtual ~Node();

    /// How many nodes exist in the process.
    static int liveCount();

    // The tree

    template <class Child, class... Arguments>
    Child& add(Placement placement, Arguments&&... arguments) {
        return static_cast<Child&>(adopt(std::make_unique<Child>(std::forward<Arguments>(arguments)...), placement));
    }

    /// Takes the node and all below it out of play at once. It is destroyed when the frame or the input event is
    /// over, so it may be removed by its own callback.
    void remove();
    void removeChildren();

    int order() const { return order_; }

    /// Siblings of equal order are drawn in the order they were added.
    void setOrder(int order);

    /// Lifts this node, but not its children, over every node of the scene with a lower global order.
    void setGlobalOrder(int order) { globalOrder_ = order; }

    // Place and look

    /// Where the anchor lies, measured from the parent's bottom left.
    Point position() const { return position_; }
    void setPosition(Point position) { position_ = position; }

    /// The point the node turns and scales about, in shares of its size.
    void setAnchor(Point anchor) { anchor_ = anchor; }

    Point scale() const { return scale_; }
    void setScale(float scale) { scale_ = {scale, scale}; }
    void setScale(float x, float y) { scale_ = {x, y}; }

    float rotation() const { return rotation_; }
    void setRotation(float degrees) { rotation_ = degrees; }

    /// From 0 to 255; children keep their own.
    int opacity() const { return color_.alpha; }
    void setOpacity(int opacity);
    void setTint(Color tint) { color_ = {tint.red, tint.green, tint.blue, color_.alpha}; }

    bool isVisible() const { return visible_; }
    void setVisible(bool visible) { visible_ = visible; }

    /// Visible, and so are all its ancestors.
    bool isShown() const;

    Size size() const { return size_; }

    /// The bounding box in the parent's space, whether or not the node is shown.
    Rect box() const { return toParent()(ownBox()); }
    virtual Rect ownBox() const { return Rect::of(size_); }
    virtual Transform toParent() const;
    Transform toScreen() const;
    Point positionOnScreen() const { return parent_ ? parent_->toScreen()(position_) : position_; }

    virtual std::optional<Appearance> appearance() const { return std::nullopt; }

    // Time

    /// The action takes its first step in the next frame.
    void run(Action action);
    void after(Seconds wait, std::function<void()> callback);
    void stopActions();
    bool isBusy() const;

    Timer& addTimer(std::function<void()> callback);
    void eachFrame(std::function<void(Seconds elapsed)> callback);

protected:
    void setSize(Size size) { size_ = size; }
    Color color() const { return color_; }
    Point anchorInPoints() const { return {anchor_.x * size_.width, anchor_.y * size_.height}; }

    virtual void draw(Graphics&, const Transform& /*toScreen*/) const {}

    // Input is offered to every node, the topmost first. Points are in the node's own space, and only a node that
    // claimed a touch hears the rest of it.
    virtual Claim onTouchBegan(Point) { return Claim::Ignore; }
    virtual void onTouchMoved(Point) {}
    virtual void onTouchEnded(Point) {}
    virtual void onTouchCancelled() {}
    virtual void onKeyReleased(int /*key*/) {}

    /// Another scene has been pushed over this node's scene, or popped off it.
    virtual void onCovered() {}
    virtual void onUncovered() {}

private:
    friend class Scene;

    struct RunningAction {
        Action action;
        Step::Target target;
    };

    Node& adopt(std::unique_ptr<Node> child, Placement placement);
    void wake();

    Node* parent_ = nullptr;
    std::vector<std::unique_ptr<Node>> children_; ///< in drawing order
    int order_ = 0;
    int globalOrder_ = 0;
    int birth_ = 0; ///< its number among all the children its parent has had
    int births_ = 0;
    bool removed_ = false;
    bool awake_ = false; ///< it, or something below it, runs or has been removed; a frame skips all other branches

    Point position_;
    Point anchor_{0.5, 0.5};
    Point scale_{1, 1};
    float rotation_ = 0;
    Size size_;
    Color color_;
    bool visible_ = true;

    // Held by pointer, because a running callback may add to these lists.
    std::vector<std::unique_ptr<RunningAction>> actions_;
    std::vector<std::unique_ptr<Timer>> timers_;
    std::vector<std::unique_ptr<std::function<void(Seconds)>>> frameTimers_;
};

/// A canvas-sized container. It scales about its anchor, but its position is that of its bottom left corner.
class Layer : public Node {
public:
    Layer() { setSize(canvasSize); }

    Transform toParent() const override;
};

} // namespace lumora
