// Everything that sets one area's serving loop apart from another's, as tables: its room, goods, main character,
// customer slots and routes. Goods, slots and a table's seats are numbered from 1 in the order they are listed.
#pragma once

#include "levels/core/figure.h"
#include "levels/core/route.h"

#include <optional>
#include <string>
#include <vector>

namespace lumora {

/// A picture of the room.
struct Piece {
    std::string image; ///< for an upgrade, a pattern with %d for the item's level
    Point at;
    int order = 0;
    float scale = 1;
    int item = 0; ///< the shop item that upgrades it, if any
};

/// A hidden figure, or a hidden picture, whose box takes taps.
struct TouchArea {
    std::string file; ///< a skeleton's stem, or a picture if there is no animation
    std::string animation;
    Point at;
    float scaleX = 1;
};

struct GoodPlan {
    Point at;
    int order = 0;
    Facing grab = Facing::Front;
    float scale = 1;
    bool hasOwnSound = false; ///< no grab sound: the area plays something else
};

struct MainCharacterPlan {
    Views views;
    Depth depth;
    Point entrance;
    Seconds entersAfter = 0;
    Legs intro;
};

/// How a customer waits. `SeatPicture` is a still picture in place of the figure.
enum class Posture { Standing, SideSeated, FrontSeated, Lying, SeatPicture };

struct Rest {
    Posture posture = Posture::Standing;
    std::optional<Point> at; ///< by default where the walk ended
    bool isMirrored = false;
    std::optional<int> order; ///< by default that of the walk
    float scale = 1;
};

/// How one person comes to a slot, waits there and goes.
struct SeatPlan {
    Point entrance;
    Legs walkIn;
    Rest rest;
    std::optional<Point> leavesFrom; ///< by default where the figure is
    Legs walkOut;
};

struct SlotPlan {
    Point bubble;
    int bubbleOrder = 0;
    TouchArea touchArea;
    std::vector<int> wishes; ///< drawn evenly, so a good listed twice is wished twice as often
    Depth depth;
    std::optional<int> leavingOrder;

    /// With more than one seat the slot is a table for groups of two or more, who order and pay as one customer.
    std::vector<SeatPlan> seats;
    Seconds memberInterval = 1;
    Seconds lingers = 1; ///< how long a single customer stays put once it is time to go

    bool girlsOnly = false;
    bool usedOnce = false;
    bool praises = true;

    bool isTable() const { return seats.size() > 1; }
};

/// Every good from `first` to `last`, as wishes.
std::vector<int> anyOf(int first, int last);

/// A group table's touch area.
inline TouchArea tableArea(Point at) {
    return {.file = "Couple_Table_01.png", .at = at};
}

struct LevelPlan {
    std::vector<Piece> room;
    Point deskAt;
    int deskOrder = 0;
    std::optional<TouchArea> deskArea; ///< takes taps as well as the desk's picture

    const char* sourceImage; ///< patterns with %d for the good
    const char* iconImage;
    std::vector<GoodPlan> goods;
    bool picksOnArrival = false; ///< the good flies as the grab begins, not as it ends

    MainCharacterPlan mainCharacter;
    std::vector<SlotPlan> slots;
    Routes routes;
    Stations tapOrder;      ///< the first one hit gets the tap
    Seconds tapsTakenAfter; ///< from the start of the scene

    int hintOrder = 20;
    int rippleFrames = 5;
};

} // namespace lumora
