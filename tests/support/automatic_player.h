// Plays any area as a quick but ordinary person would: it knows only what is on the screen, acts only by touches, and
// takes 0.3 s to react.
#pragma once

#include "support/headless_game.h"

#include <functional>
#include <optional>
#include <vector>

namespace lumora {

/// What a player makes of a level's screen.
struct LevelView {
    struct Bubble {
        Point at;
        std::optional<int> wish; ///< none while it shows money
    };

    struct Good {
        Point at;
        int number;
    };

    explicit LevelView(const std::vector<Seen>& screen);

    Point sourceOf(int good) const;
    bool carries(int good) const;

    std::vector<Bubble> bubbles;
    std::vector<Good> sources;
    std::vector<Good> tray; ///< from the bottom up
    std::optional<Point> desk;
    std::optional<Point> idleAt; ///< where the main character stands, if she has nothing to do
    bool hasBurgerMachine = false;
    bool burgerStarted = false;
};

/// Where the tutorial asks for a tap: in the ring, on Yes or on Continue.
std::optional<Point> invitationOn(const std::vector<Seen>& screen);

class AutomaticPlayer {
public:
    enum class Outcome { Won, Lost, Unfinished };

    explicit AutomaticPlayer(HeadlessGame& game) : game_(game) {}

    /// Plays from wherever the level is until its result shows, or ten minutes have passed. `eachFrame` stands in for
    /// HeadlessGame::step, for a caller that wants to draw, time or watch the frames.
    Outcome playLevel(const std::function<void()>& eachFrame = {});

    /// Takes the tutorial, tapping only where the ring or a button invites. Returns true once area selection shows, and
    /// false if it has not after five minutes.
    bool takeTutorial(const std::function<void()>& eachFrame = {});

    /// Looks at the screen once, and touches it if there is something to do. Meant to be called every frame.
    std::optional<Outcome> takeTurn();

private:
    /// A bubble, and since when it has looked as it does.
    struct Order {
        LevelView::Bubble bubble;
        int since;
        bool isServed = false;
    };

    struct Drag {
        Point finger;
        Point step;
        int framesLeft;
    };

    void noteOrders(const LevelView& view);
    std::optional<Point> chooseTap(const LevelView& view);
    static Point fetch(const LevelView& view, int good);
    void fitShoe(const std::vector<Seen>& screen);
    void beginDrag(Point from, Point step);
    void continueDrag();
    Seconds ageOf(const Order& order) const { return (game_.frame() - order.since) * frameInterval; }

    HeadlessGame& game_;
    std::vector<Order> orders_; ///< the oldest first
    std::optional<Drag> drag_;
    int idleFrames_ = 0;
};

} // namespace lumora
